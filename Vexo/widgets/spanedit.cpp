/*
 * Keeps a list of byte ranges in step with the text and makes the edit treat each range as one
 * unit. Keys are handled by replaying the base Edit's own key until a whole span is crossed or
 * removed, while OnTextEdited drops or shifts the ranges as bytes change. The mouse handlers let
 * the Edit place the caret first and then push it to a span's edge. The list is in order of
 * adding, not of offset.
 */
#include "Vexo/widgets/spanedit.h"

#include <algorithm>
#include <limits>

namespace {

enum Key { kBackspace = 8, kEnter = 13, kLeft = 37, kRight = 39, kDelete = 46 };

}  // namespace

SpanEdit::SpanEdit() = default;

SpanEdit::~SpanEdit() = default;

bool SpanEdit::AddSpan(int32_t id, int32_t first, int32_t last)
{
    if (first < 0 || last < first) return false;
    const int64_t length = static_cast<int64_t>(last) - first + 1;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Also refuses when a shifted span would end past the largest int32. All spans are checked
    // before one is moved, so a refusal leaves the list as it was.
    for (const TextSpan& span : spans_) {
        if (span.first >= first && span.last + length > kMax) return false;
    }
    for (TextSpan& span : spans_) {
        if (span.first < first) continue;
        span.first += static_cast<int32_t>(length);
        span.last += static_cast<int32_t>(length);
    }
    spans_.push_back(TextSpan{id, first, last});
    return true;
}

bool SpanEdit::FindSpan(int32_t id, int32_t& first, int32_t& last) const
{
    for (const TextSpan& span : spans_) {
        if (span.id != id) continue;
        first = span.first;
        last = span.last;
        return true;
    }
    first = last = -1;
    return false;
}

// The removal is applied before the insertion, both at the same offset. With a span over [3, 6],
// removing 2 bytes at 0 leaves [1, 4], while removing the byte at 5 drops it.
void SpanEdit::OnTextEdited(int at, int removed, int inserted)
{
    if (removed > 0) {
        const int end = at + removed;
        spans_.erase(std::remove_if(spans_.begin(), spans_.end(),
                                    [&](const TextSpan& s) { return s.first < end && s.last >= at; }),
                     spans_.end());
        for (TextSpan& span : spans_) {
            if (span.first < end) continue;
            span.first -= removed;
            span.last -= removed;
        }
    }
    if (inserted > 0) {
        // Text put between a span's bytes splits the unit.
        spans_.erase(std::remove_if(spans_.begin(), spans_.end(),
                                    [&](const TextSpan& s) { return s.first < at && at <= s.last; }),
                     spans_.end());
        // For a span over [3, 6], 2 bytes inserted at 3 push it to [5, 8], at 4 they drop it, and
        // at 7 they leave it alone.
        for (TextSpan& span : spans_) {
            if (span.first < at) continue;
            span.first += inserted;
            span.last += inserted;
        }
    }
}

template <class Done>
void SpanEdit::RepeatKey(int key, int limit, Done done)
{
    // Progress is judged by caret and text size together: a press the Edit ignores changes
    // neither, and the loop ends.
    for (int i = 0; i < limit; ++i) {
        const int caret = GetCaret();
        const size_t size = Text.size();
        Edit::OnKeyDown(key);
        if (done()) return;
        if (GetCaret() == caret && Text.size() == size) return;
    }
}

void SpanEdit::OnKeyDown(int key)
{
    RefPtr<SpanEdit> keep(this);
    bool handled = false;
    const bool removing = key == kBackspace || key == kDelete;
    const bool spanKey = removing || key == kLeft || key == kRight;
    // A selection is removed as it stands; the spans inside it go with it.
    if (spanKey && !(removing && HasSelection())) {
        const int caret = GetCaret();
        // Every press moves or removes at least one byte.
        const int limit = static_cast<int>(Text.size()) + 1;
        for (size_t i = 0; i < spans_.size() && !handled; ++i) {
            // A copy, because the entry is erased below and the replayed keys can change the list.
            const TextSpan span = spans_[i];
            // Both edges count as touching, and the branches below decide by key. With the caret
            // at 7 between [3, 6] and [7, 9], Backspace takes the first span, and Delete passes
            // over it to the second.
            if (caret < span.first || caret > span.last + 1) continue;
            const size_t length = static_cast<size_t>(span.last) - static_cast<size_t>(span.first) + 1;
            const size_t size = Text.size();
            auto shrunk = [&] { return Text.size() + length <= size; };
            if (key == kBackspace && caret > span.first) {
                // Starting from the span's end lets the repeated Backspace eat exactly its bytes.
                // For "to @Ann now" with a span over [3, 6], the presses stop once the 11 bytes
                // are down to 7. The min covers a span that reaches past a text replaced by its
                // owner.
                SetCaret(std::min(span.last + 1, static_cast<int>(size)));
                spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
                RepeatKey(key, limit, shrunk);
                handled = true;
            } else if (key == kDelete && caret <= span.last) {
                SetCaret(std::max(span.first, 0));
                spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
                RepeatKey(key, limit, shrunk);
                handled = true;
            } else if (key == kLeft && caret > span.first) {
                RepeatKey(key, limit, [&] { return GetCaret() <= span.first; });
                handled = true;
            } else if (key == kRight && caret <= span.last) {
                RepeatKey(key, limit, [&] { return GetCaret() > span.last; });
                handled = true;
            }
        }
    }
    if (!handled) Edit::OnKeyDown(key);
    // Cleared after the Edit has handled Enter, so handlers run by that key can still read the
    // spans.
    if (key == kEnter) spans_.clear();
}

int SpanEdit::SpanAroundCaret() const
{
    const int caret = GetCaret();
    for (size_t i = 0; i < spans_.size(); ++i) {
        // For a span over [3, 6], carets 4 to 6 are inside; 3 and 7 are its edges.
        if (spans_[i].first < caret && caret <= spans_[i].last) return static_cast<int>(i);
    }
    return -1;
}

void SpanEdit::OnMouseDown(int button, int x, int y)
{
    RefPtr<SpanEdit> keep(this);
    Edit::OnMouseDown(button, x, y);
    const int index = SpanAroundCaret();
    if (index < 0) return;
    const TextSpan span = spans_[static_cast<size_t>(index)];
    // A plain press goes to the span's start with an empty selection. An extending press moves
    // away from the anchor to take in the whole span: anchor 0 and a press at 5 in [3, 6] select
    // up to 7.
    if (!IsShiftDown() || !AllowPaste) {
        SetCaret(span.first);
        SetSelection(GetCaret(), GetCaret());
        return;
    }
    if (GetSelEnd() < GetSelAnchor())
        SetCaret(span.first);
    else if (GetSelAnchor() < GetSelEnd())
        SetCaret(span.last + 1);
    else
        return;
    SetSelEnd(GetCaret());
}

void SpanEdit::OnMouseMove(int x, int y)
{
    RefPtr<SpanEdit> keep(this);
    Edit::OnMouseMove(x, y);
    const int index = SpanAroundCaret();
    if (index < 0) return;
    const TextSpan span = spans_[static_cast<size_t>(index)];
    // The drag's direction picks the edge, so the span under the pointer is selected whole: from
    // anchor 9 back to 5 in [3, 6], the selection ends at 3.
    if (GetSelAnchor() < GetSelEnd())
        SetCaret(span.last + 1);
    else if (GetSelEnd() < GetSelAnchor())
        SetCaret(span.first);
    else
        return;
    SetSelEnd(GetCaret());
}

void SpanEdit::OnMouseUp(int button, int x, int y, bool cancelled)
{
    RefPtr<SpanEdit> keep(this);
    Edit::OnMouseUp(button, x, y, cancelled);
    const int index = SpanAroundCaret();
    if (index < 0) return;
    const TextSpan span = spans_[static_cast<size_t>(index)];
    // Only a forward selection ends after the span; a backward or empty one goes to its start.
    SetCaret(GetSelAnchor() < GetSelEnd() ? span.last + 1 : span.first);
}
