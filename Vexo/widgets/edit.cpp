/*
 * Edits a string held as bytes, with caret and selection kept as byte offsets that are snapped to
 * character boundaries. Keys, typed text, clipboard commands and the pointer change Text, caret_
 * and the selection. Edits then rebuild the mask and call OnTextChanged, which recomputes the
 * caret's pixel place and the scroll before firing the change handler. Typing, deleting and
 * pasting also report to OnTextEdited the offset, the bytes removed and the bytes inserted.
 * Painting draws the text, then the caret, then the selection over both.
 */
#include "Vexo/widgets/edit.h"

#include <algorithm>

#include "Vexo/base/textutil.h"
#include "Vexo/ui/clipboard.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"

namespace {

enum Key {
    kBackspace = 8,
    kShift = 16,
    kControl = 17,
    // kEnd to kDown must stay consecutive: the key tests below check them as one range.
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
};

// A blink faster than this cannot be seen, and a tiny interval would make a
// late frame toggle the caret millions of times.
constexpr float kShortestBlink = 0.01f;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keys that drop the selection when Shift is not extending it.
bool IsEditingOrCursorKey(int key)
{
    // Up and Down have no case in OnKeyDown, yet they fall in this range and so drop the
    // selection.
    return key == kBackspace || key == kDelete || (key >= kEnd && key <= kDown);
}

// Keys that play no key-down sound.
bool IsSilentKey(int key)
{
    return key == kBackspace || key == kShift || key == kControl || key == kDelete ||
           (key >= kEnd && key <= kDown);
}

int Size(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

Edit::Edit()
{
    SetFocusable(true);
    RefreshBlinkInterval();
    caretTimer_.Start();
}

Edit::~Edit() = default;

// ---- character stepping -------------------------------------------------

int Edit::CharStep(const std::string& text, int pos)
{
    const int size = Size(text);
    // Zero means the end and stops the loops built on this method. Inside the text the step is at
    // least 1, so those loops advance.
    if (pos < 0 || pos >= size) return 0;
    // c_str() is terminated, so the step never reads past the text; an
    // invalid sequence or an embedded NUL counts as one byte.
    const int n = TextUtil::CharLengthAt(text.c_str() + pos);
    if (n <= 0) return 1;
    // A sequence cut short by the end of the text counts as what is left: a length of 3 with 1
    // byte remaining gives 1.
    return std::min(n, size - pos);
}

int Edit::CharCount(const std::string& text)
{
    int count = 0;
    for (int p = 0, n; (n = CharStep(text, p)) > 0; p += n)
        ++count;
    return count;
}

void Edit::TruncateChars(std::string& text, int n)
{
    int p = 0;
    for (int i = 0; i < n; ++i) {
        const int step = CharStep(text, p);
        // Text with n characters or fewer leaves here or erases nothing, so it stays as it was.
        if (step == 0) return;
        p += step;
    }
    text.erase(static_cast<size_t>(p));
}

int Edit::WordRight(const std::string& text, int pos)
{
    const int size = Size(text);
    for (int p = std::max(pos, 0), n; (n = CharStep(text, p)) > 0; p += n) {
        if (n != 1 || !IsBlank(text[p])) continue;
        // The last blank of a run ends the search, so the result is the start of the next word:
        // with two blanks at offsets 2 and 3, a search from 0 returns 4.
        if (p + 1 >= size || !IsBlank(text[p + 1])) return p + 1;
    }
    return size;
}

int Edit::WordLeft(const std::string& text, int pos)
{
    if (pos < 2) return 0;
    const int size = Size(text);
    int found = 0;
    // Characters are found by walking forward, so the scan starts at 0 and remembers the latest
    // word start. It stops short of pos - 1 to ignore a blank right before the caret: in "ab cd",
    // position 5 gives 3, and position 3 gives 0.
    for (int p = 0, n; p < pos - 1 && (n = CharStep(text, p)) > 0; p += n) {
        if (n == 1 && IsBlank(text[p]) && (p + 1 >= size || !IsBlank(text[p + 1]))) found = p + 1;
    }
    return found;
}

int Edit::SnapToChar(const std::string& text, int pos)
{
    if (pos <= 0) return 0;
    if (pos >= Size(text)) return Size(text);
    int p = 0;
    while (p < pos) {
        const int n = CharStep(text, p);
        // Rounds down to the start of the character that covers pos: for one occupying bytes 2 to
        // 4, offset 4 gives 2.
        if (p + n > pos) return p;
        p += n;
    }
    return p;
}

int Edit::PrevChar(const std::string& text, int pos)
{
    // Yields the start of the last character that begins before pos, or 0 at the start of the
    // text.
    int prev = 0;
    for (int p = 0, n; p < pos && (n = CharStep(text, p)) > 0; p += n)
        prev = p;
    return prev;
}

int Edit::CharsBefore(const std::string& text, int pos)
{
    // Turns a byte offset into a character count, the unit that MaskPrefixWidth takes, since the
    // mask has one symbol per character whatever its size in bytes.
    int count = 0;
    for (int p = 0, n; p < pos && (n = CharStep(text, p)) > 0; p += n)
        ++count;
    return count;
}

// ---- text, caret and selection ------------------------------------------

void Edit::SetText(const std::string& text)
{
    RefPtr<Edit> keep(this);
    ClearSelection();
    // An equal text still loses its selection above, but fires no change.
    if (text == Text) return;
    Text = text;
    RebuildMask();
    OnTextChanged();
}

void Edit::SetCaret(int offset) { caret_ = SnapToChar(Text, offset); }

void Edit::SetCaretFromX(int x) { caret_ = CharIndexAtX(x); }

void Edit::SetSelection(int anchor, int end)
{
    // Must be tested before snapping, which would turn both -1 values into 0.
    if (anchor == -1 && end == -1) {
        selAnchor_ = selEnd_ = -1;
        return;
    }
    selAnchor_ = SnapToChar(Text, anchor);
    selEnd_ = SnapToChar(Text, end);
}

bool Edit::SelectionRange(const std::string& text, int& lo, int& hi) const
{
    if (!HasSelection()) return false;
    const int size = Size(text);
    // The anchor may lie after the end when selecting backwards, hence the min and max. Clamping
    // guards against offsets left over from a longer text; it can make lo equal to hi even though
    // the result is true.
    lo = std::clamp(std::min(selAnchor_, selEnd_), 0, size);
    hi = std::clamp(std::max(selAnchor_, selEnd_), 0, size);
    return true;
}

bool Edit::GetSelectedText(std::string& text) const
{
    int lo = 0, hi = 0;
    if (!SelectionRange(Text, lo, hi)) return false;
    text = Text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    return true;
}

void Edit::DeleteSelection(std::string& work)
{
    int lo = 0, hi = 0;
    if (!SelectionRange(work, lo, hi)) return;
    work.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    // The caret moves to the gap, where an insertion continues. ClearSelection also resets the
    // Shift state.
    caret_ = lo;
    ClearSelection();
}

bool Edit::RemoveSelection(std::string& work)
{
    int lo = 0, hi = 0;
    // The range is read first because DeleteSelection wipes the offsets that the report still
    // needs.
    if (!SelectionRange(work, lo, hi)) return false;
    DeleteSelection(work);
    OnTextEdited(lo, hi - lo, 0);
    return true;
}

bool Edit::RemoveSelectionForInsert()
{
    // Without a selection this is the insertion point; with one, DeleteSelection replaces it with
    // the selection's start. Either way the caller can insert at caret_.
    caret_ = SnapToChar(Text, caret_);
    if (!HasSelection()) return false;
    // Text changes only after the edit is reported.
    std::string work = Text;
    const bool removed = RemoveSelection(work);
    Text = work;
    return removed;
}

std::string Edit::MaskText(const std::string& text) const
{
    std::string masked;
    if (PasswordChar.empty()) return masked;
    const int count = CharCount(text);
    // PasswordChar may take several bytes, so the size is its length times the number of
    // characters.
    masked.reserve(PasswordChar.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        masked += PasswordChar;
    return masked;
}

// ---- measuring ----------------------------------------------------------

int Edit::MeasureBytes(const std::string& text, size_t bytes)
{
    if (bytes == 0 || text.empty()) return 0;
    Canvas& canvas = GetCanvas();
    // Leaves Font set on the canvas, so a caller drawing in another style must finish measuring
    // before it sets that style.
    canvas.SetTextStyle(Font);
    int w = 0, h = 0;
    if (bytes >= text.size())
        canvas.TextExtent(text, w, h);
    else
        canvas.TextExtent(text.substr(0, bytes), w, h);
    return w;
}

void Edit::MeasurePrefix(const std::string& text, int& width, int& offset)
{
    // offset is also an output: the caller gets back the boundary that was actually measured.
    offset = SnapToChar(text, offset);
    width = MeasureBytes(text, static_cast<size_t>(offset));
}

int Edit::MaskPrefixWidth(int chars)
{
    if (chars <= 0) return 0;
    // A symbol of 3 bytes and 4 characters measure the first 12 bytes of maskedText_, which must
    // already match Text.
    return MeasureBytes(maskedText_, PasswordChar.size() * static_cast<size_t>(chars));
}

int Edit::TextOrigin(int textWidth) const
{
    // Gives the left edge of the drawn text. With Width 100, a text of 40 and no scroll, it is 60
    // for right and 30 for centre alignment. Centring halves scrollX_ too, which UpdateCaret makes
    // up for.
    switch (Font.hAlign) {
    case TextStyle::AlignRight:
        return scrollX_ + Width - textWidth;
    case TextStyle::AlignCenter:
        return (Width + scrollX_ - textWidth) / 2;
    default:
        return scrollX_;
    }
}

int Edit::TextPenY() const
{
    // The result is the anchor for the font's vertical alignment, not the top of the text.
    // VAlignNone counts as centred when the text is centred horizontally.
    switch (Font.vAlign) {
    case TextStyle::VAlignBottom:
        return Height + 1;
    case TextStyle::VAlignCenter:
        return Height / 2 + 1;
    case TextStyle::VAlignNone:
        return Font.hAlign == TextStyle::AlignCenter ? Height / 2 + 1 : 1;
    default:
        return 1;
    }
}

void Edit::UpdateCaret()
{
    // Screens may set Text and PasswordChar directly.
    RebuildMask();
    caret_ = SnapToChar(Text, caret_);
    // A Shift anchor outlives the text removed under it; keep it inside.
    selAnchor_ = std::min(selAnchor_, Size(Text));
    selEnd_ = std::min(selEnd_, Size(Text));
    if (caret_ <= 0) {
        caret_ = 0;
        caretTextWidth_ = 0;
    } else {
        // Before a final line feed, unless the feed ends a joined sequence.
        if (caret_ == Size(Text) && Text.back() == '\n' && SnapToChar(Text, caret_ - 1) == caret_ - 1) --caret_;
        caretTextWidth_ = MeasureBytes(Text, static_cast<size_t>(caret_));
    }
    // The scroll is worked out from zero on each call rather than carried over, so it follows from
    // the caret, the text and the width alone.
    scrollX_ = 0;
    const int avail = Width - margin_;
    const int align = Font.hAlign;
    int textOffset = 0;
    // Plain left-aligned text needs no full measurement, as its prefix width already is the
    // caret's place.
    if (!PasswordChar.empty() || align != TextStyle::AlignLeft) {
        // The width of the real characters would put the caret in the wrong spot, so it is
        // replaced by the width of as many mask symbols.
        if (!PasswordChar.empty()) caretTextWidth_ = MaskPrefixWidth(CharsBefore(Text, caret_));
        const std::string& shown = ShownText();
        const int textWidth = MeasureBytes(shown, shown.size());
        if (align == TextStyle::AlignRight)
            textOffset = Width - textWidth;
        else if (align == TextStyle::AlignCenter)
            textOffset = (Width - textWidth) / 2;
        else if (align != TextStyle::AlignLeft)
            return;
    }
    caretX_ = textOffset + caretTextWidth_;
    if (!keepCaretVisible_) return;
    // Centring halves any shift, so it is applied twice over.
    const int factor = align == TextStyle::AlignCenter ? 2 : 1;
    // With avail 90 and the caret at 120, left alignment scrolls by -30 and draws the caret at 90.
    // Centred text gets -60, which TextOrigin halves back to -30.
    if (caretX_ < 0) {
        scrollX_ = -caretX_ * factor;
        caretX_ = 0;
    } else if (caretX_ > avail) {
        scrollX_ = (avail - caretX_) * factor;
        caretX_ = avail;
    }
}

int Edit::CharIndexAtX(int x)
{
    RebuildMask();
    const std::string& shown = ShownText();
    const int textWidth = MeasureBytes(shown, shown.size());
    // Brings x into the frame where the first k characters end at scrollX_ plus their width, as
    // leftOfMiddle expects. With Width 100, a right-aligned text of 40 and no scroll, x 70 becomes
    // 10.
    if (Font.hAlign == TextStyle::AlignRight)
        x += textWidth - Width;
    else if (Font.hAlign == TextStyle::AlignCenter)
        x -= (Width - scrollX_ - textWidth) / 2;
    x = std::clamp(x, 0, std::max(textWidth, 0));

    // widthOf(k) covers the first k characters, so its byte offset is ends[k - 1].
    std::vector<int> ends;  // offset after each character
    for (int p = 0, n; (n = CharStep(Text, p)) > 0;) {
        p += n;
        ends.push_back(p);
    }
    const int count = static_cast<int>(ends.size());
    if (count == 0) return 0;
    // A drag keeps its measurements from move to move.
    std::vector<int> local;
    std::vector<int>* widths = &local;
    if (pointerSelecting_) {
        // Cached widths hold for one shown text and one font; a difference in either discards
        // them. Entries of -1 are not yet measured.
        if (prefixWidths_.size() != ends.size() + 1 || prefixWidthsText_ != shown || prefixWidthsFont_ != Font) {
            prefixWidths_.assign(ends.size() + 1, -1);
            prefixWidthsText_ = shown;
            prefixWidthsFont_ = Font;
        }
        widths = &prefixWidths_;
    } else {
        local.assign(ends.size() + 1, -1);
    }
    auto widthOf = [&](int k) {
        int& width = (*widths)[static_cast<size_t>(k)];
        if (width < 0)
            width = PasswordChar.empty() ? MeasureBytes(Text, static_cast<size_t>(ends[static_cast<size_t>(k) - 1]))
                                         : MaskPrefixWidth(k);
        return width;
    };
    // The boundary before character k is the answer when x lies left of the
    // middle between the boundaries around it. Prefix widths grow with k, so
    // the first such k is found by bisection: a few measurements rather than
    // one per character.
    auto leftOfMiddle = [&](int k) {
        const int before = k == 1 ? 0 : scrollX_ + widthOf(k - 1);
        const int after = scrollX_ + widthOf(k);
        return x <= (before + after) / 2;
    };
    // Settled apart so that lo starts at 2 and ends[lo - 2] stays a valid index. With boundaries
    // at 10, 20 and 30, no scroll and x 16, the middles are 5, 15 and 25: the search ends at k = 3
    // and returns the offset after the second character.
    if (leftOfMiddle(1)) return 0;
    int lo = 2, hi = count + 1;  // the first k in [lo, hi) that is left of its middle, or hi
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (leftOfMiddle(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo > count ? Size(Text) : ends[lo - 2];
}

// ---- per frame ----------------------------------------------------------

void Edit::Update()
{
    if (AutoSize) {
        Canvas& canvas = GetCanvas();
        canvas.SetTextStyle(Font);
        // The negative start values reveal whether TextHeight delivered a measurement; if not,
        // margin_ and Height keep their values.
        int w = -1, h = -1;
        canvas.TextHeight(w, h);
        if (h >= 0) {
            margin_ = w;
            // The height gets a fifth extra and is rounded: h 16 gives 19.2 and so 19.
            Height = static_cast<int32_t>(h * 1.2 + 0.5);
        }
    }
    UpdateCaret();
    ControlManager* manager = GetManager();
    const bool moved = caret_ != lastCaret_;
    // Stored before the callback, so a caret moved by the callback itself is noticed at the next
    // Update. Typing and key deletions set lastCaret_ themselves and are therefore not reported
    // here as caret moves.
    lastCaret_ = caret_;
    if (moved && manager && manager->HasCaretMovedCallback() && manager->GetFocused() == this) {
        RefPtr<Edit> keep(this);
        manager->NotifyCaretMoved(this, caret_);
    }
    Control::Update();
}

void Edit::Paint()
{
    BitPanel::Paint();
    DrawText();
    if (ShowCaret && IsFocused()) {
        caretTimer_.Update();
        if (caretTimer_.IsOn()) DrawCaret();
    }
    // Drawn last because it fills over the text and then writes the selected part again.
    if (HasSelection()) DrawSelection();
}

void Edit::DrawText()
{
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    // This is the pen's anchor for the alignment: the left edge, the right edge or the middle. The
    // canvas places the text around it, so no width is measured here.
    int x = scrollX_ + 1;
    if (Font.hAlign == TextStyle::AlignRight)
        x = scrollX_ + Width + 1;
    else if (Font.hAlign == TextStyle::AlignCenter)
        x = (Width + scrollX_) / 2 + 1;
    const int y = TextPenY();
    canvas.MoveTo(x, y);
    canvas.TextOut(ShownText());
    // The hint shares the pen position of the text and is drawn at half opacity, then Font is set
    // again for whatever follows.
    if (!ShowHintWhenEmpty || !Enabled || !Text.empty()) return;
    TextStyle hint = Font;
    hint.textColor.a = 0.5f;
    canvas.SetTextStyle(hint);
    canvas.MoveTo(x, y);
    canvas.TextOut(Hint);
    canvas.SetTextStyle(Font);
}

void Edit::DrawCaret()
{
    // Picks up a CaretBlinkTime changed since the last drawing.
    RefreshBlinkInterval();
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(CaretColor);
    canvas.MoveTo(caretX_, 0);
    canvas.FillRect(3, Height);
}

void Edit::DrawSelection()
{
    int lo = 0, hi = 0;
    if (!SelectionRange(Text, lo, hi)) return;
    int loWidth = 0, hiWidth = 0;
    if (PasswordChar.empty()) {
        MeasurePrefix(Text, loWidth, lo);
        MeasurePrefix(Text, hiWidth, hi);
    } else {
        // lo and hi are offsets in Text, so they are converted to character counts before
        // measuring the mask.
        loWidth = MaskPrefixWidth(CharsBefore(Text, lo));
        hiWidth = MaskPrefixWidth(CharsBefore(Text, hi));
    }
    if (hiWidth < loWidth) std::swap(loWidth, hiWidth);
    const std::string& shown = ShownText();
    // The 1 matches the pen offset in DrawText, so the redrawn characters land on the originals.
    // Left-aligned with scrollX_ -30 and loWidth 50, x is 21.
    const int x = TextOrigin(MeasureBytes(shown, shown.size())) + 1 + loWidth;

    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(::Color(CaretColor.r + 0.3f, CaretColor.g + 0.3f, CaretColor.b + 0.3f, CaretColor.a));
    canvas.MoveTo(x, 0);
    canvas.FillRect(hiWidth - loWidth, Height);

    std::string selected = Text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    if (!PasswordChar.empty()) selected = MaskText(selected);
    TextStyle style = Font;
    style.hAlign = TextStyle::AlignLeft;
    // Inverts the caret colour to contrast with the fill: a channel of 0.2 becomes 0.8.
    style.textColor.r = 1.0f - CaretColor.r;
    style.textColor.g = 1.0f - CaretColor.g;
    style.textColor.b = 1.0f - CaretColor.b;
    canvas.SetTextStyle(style);
    int y = TextPenY();
    // Drawn left-aligned, the text no longer centres itself vertically.
    if (Font.vAlign == TextStyle::VAlignNone && Font.hAlign == TextStyle::AlignCenter) {
        int w = 0, h = 0;
        canvas.TextExtent(selected, w, h);
        y = (Height - h) / 2 + 1;
    }
    canvas.MoveTo(x, y);
    canvas.TextOut(selected);
    canvas.SetTextStyle(Font);
}

// ---- keys and characters ------------------------------------------------

void Edit::OnKeyDown(int key)
{
    RefPtr<Edit> keep(this);
    caretTimer_.Stop();
    if (ctrlDown_) {
        // The clipboard commands return at once, so they skip the selection handling, the key
        // sounds and the base class call below.
        if (key == 67 || key == 99) return Copy();
        if (key == 86 || key == 118) return Paste();
        if (key == 88 || key == 120) return Cut();
    }
    caret_ = SnapToChar(Text, caret_);
    // Edits go to a copy, and Text keeps its old value while OnTextEdited runs. The copy
    // overwrites Text afterwards, so a change made to Text during that report would be lost.
    std::string work = Text;
    const int size = Size(work);
    bool removed = false;
    switch (key) {
    case kBackspace:
        if (HasSelection()) {
            removed = RemoveSelection(work);
        } else if (caret_ > 0) {
            const int start = PrevChar(work, caret_);
            work.erase(static_cast<size_t>(start), static_cast<size_t>(caret_ - start));
            // Reported before caret_ moves, because the removed length is still derived from it.
            OnTextEdited(start, caret_ - start, 0);
            caret_ = start;
            removed = true;
            PlaySound(BackKeyDownSound);
        }
        break;
    case kShift:
        // Plants an empty selection at the caret for later moves to extend. Testing shiftDown_
        // keeps a repeated key-down from moving the anchor.
        if (!pointerSelecting_ && !shiftDown_ && !HasSelection()) selAnchor_ = selEnd_ = caret_;
        shiftDown_ = 1;
        break;
    case kControl:
        ctrlDown_ = 1;
        break;
    case kEnd:
        caret_ = size;
        break;
    case kHome:
        caret_ = 0;
        break;
    case kLeft:
        if (ctrlDown_)
            caret_ = WordLeft(work, caret_);
        else if (caret_ > 0)
            caret_ = PrevChar(work, caret_);
        break;
    case kRight:
        if (ctrlDown_)
            caret_ = WordRight(work, caret_);
        else if (caret_ < size)
            caret_ += CharStep(work, caret_);
        break;
    case kDelete:
        if (HasSelection()) {
            removed = RemoveSelection(work);
        } else if (caret_ < size) {
            const int n = CharStep(work, caret_);
            work.erase(static_cast<size_t>(caret_), static_cast<size_t>(n));
            OnTextEdited(caret_, n, 0);
            removed = true;
            PlaySound(BackKeyDownSound);
        }
        break;
    default:
        break;
    }

    // The anchor stays and the other end follows the caret: Shift at 3, then Right over a one-byte
    // character, selects 3 to 4. Removing a selection has already cleared shiftDown_, so that case
    // goes to the second branch.
    if (shiftDown_ && AllowPaste)
        selEnd_ = caret_;
    else if (IsEditingOrCursorKey(key))
        selAnchor_ = selEnd_ = 0;

    Text = work;
    RebuildMask();
    if (removed) {
        OnTextChanged();
        // Keeps Update from reporting the caret shift of a deletion as a move.
        lastCaret_ = caret_;
    }
    if (!IsSilentKey(key)) PlaySound(KeyDownSound);
    if (caret_ >= Size(Text)) PlaySound(BufferEndSound);
    caretTimer_.Start();
    Control::OnKeyDown(key);
}

void Edit::OnKeyUp(int key)
{
    RefPtr<Edit> keep(this);
    caretTimer_.Stop();
    if (key == kShift) {
        shiftDown_ = 0;
        // A real selection outlives the Shift key; an equal pair such as 5 and 5 is merely reset.
        if (!HasSelection()) selAnchor_ = selEnd_ = 0;
    } else if (key == kControl) {
        ctrlDown_ = 0;
    }
    caretTimer_.Start();
    Control::OnKeyUp(key);
}

void Edit::OnChar(const std::string& text)
{
    RefPtr<Edit> keep(this);
    // Comes before the length check so that the replaced characters make room for the new ones.
    const bool removed = RemoveSelectionForInsert();
    std::string result = Text;
    result.insert(static_cast<size_t>(caret_), text);
    // MaxLength counts characters, not bytes, and zero or less means no limit. Text that would
    // exceed it is refused whole, whereas Paste cuts the result.
    if (MaxLength > 0 && CharCount(result) > MaxLength) {
        // Refused; a selection it replaced stays removed.
        if (removed) {
            RebuildMask();
            OnTextChanged();
        }
    } else {
        OnTextEdited(caret_, 0, Size(text));
        caret_ += Size(text);
        Text = std::move(result);
        RebuildMask();
        OnTextChanged();
    }
    // With Shift still held the empty selection moves along to the caret, so typing capitals
    // selects nothing and a following arrow key extends from here.
    selAnchor_ = selEnd_ = shiftDown_ && AllowPaste ? caret_ : 0;
    lastCaret_ = caret_;
    Control::OnChar(text);
}

// ---- clipboard ----------------------------------------------------------

void Edit::Copy()
{
    Clipboard* clipboard = Clipboard::Get();
    if (!AllowPaste || !clipboard) return;
    std::string selected;
    // Returning here leaves the clipboard's content alone when nothing is selected.
    if (!GetSelectedText(selected) || selected.empty()) return;
    // A password field hands out its mask, never its text.
    clipboard->SetText(PasswordChar.empty() ? selected : MaskText(selected));
}

void Edit::Cut()
{
    if (!AllowPaste || !Clipboard::Get()) return;
    RefPtr<Edit> keep(this);
    Copy();
    int lo = 0, hi = 0;
    // Read before the offsets are reset below; lo can equal hi once both are clamped to the text.
    const bool selected = SelectionRange(Text, lo, hi) && lo < hi;
    selAnchor_ = selEnd_ = 0;
    if (!selected) return;
    Text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    OnTextEdited(lo, hi - lo, 0);
    caret_ = std::min(caret_, Size(Text));
    RebuildMask();
    OnTextChanged();
}

void Edit::Paste()
{
    Clipboard* clipboard = Clipboard::Get();
    if (!AllowPaste || !clipboard) return;
    RefPtr<Edit> keep(this);
    const bool removed = RemoveSelectionForInsert();
    if (removed) RebuildMask();
    std::string pasted;
    if (!clipboard->GetText(pasted)) pasted.clear();
    const size_t nul = pasted.find('\0');
    // Pasted text ends at its first NUL.
    if (nul != std::string::npos) pasted.resize(nul);
    if (pasted.empty()) {
        selAnchor_ = selEnd_ = 0;
        // Nothing is inserted, but the removed selection is still a change that the handler must
        // hear about.
        if (removed) OnTextChanged();
        return;
    }
    std::string result = Text;
    result.insert(static_cast<size_t>(caret_), pasted);
    OnTextEdited(caret_, 0, Size(pasted));
    if (MaxLength > 0) {
        const int full = Size(result);
        // The limit cuts the end of the combined text, not the pasted part. With MaxLength 5,
        // pasting "xyz" at 2 into "abcd" gives "abxyz", reported as 3 bytes inserted at 2 and then
        // 2 removed at 5.
        TruncateChars(result, MaxLength);
        if (Size(result) < full) OnTextEdited(Size(result), full - Size(result), 0);
    }
    // The cut may have fallen inside the pasted text, so the caret is held to the new length.
    caret_ = std::min(caret_ + Size(pasted), Size(result));
    Text = std::move(result);
    RebuildMask();
    selAnchor_ = selEnd_ = 0;
    OnTextChanged();
}

void Edit::SelectAtCaret()
{
    if (!AllowPaste) return;
    caret_ = SnapToChar(Text, caret_);
    // Acts as if Shift were held, so that later cursor keys extend this selection.
    shiftDown_ = 1;
    const int n = CharStep(Text, caret_);
    if (n > 0) {
        selAnchor_ = caret_;
        selEnd_ = caret_ + n;
    } else {
        // No character follows the caret at the end of the text, so the whole text is selected
        // instead.
        selAnchor_ = 0;
        selEnd_ = caret_;
    }
    SetFocus();
}

void Edit::ClearSelection()
{
    // A Shift key still held down stops extending until its next key-down.
    shiftDown_ = 0;
    selAnchor_ = selEnd_ = -1;
}

// Any equal pair means no selection, which is why callers may reset to 0 and 0 as well as to -1
// and -1. The pointer code additionally treats an anchor of -1 as not yet placed.
bool Edit::HasSelection() const { return selAnchor_ != selEnd_; }

void Edit::OnTextChanged()
{
    // Runs first so that the handler finds the caret, the scroll and the mask matching the new
    // text.
    UpdateCaret();
    Fire(handlers.onChange);
}

void Edit::AskClipboardMenu()
{
    Clipboard* clipboard = Clipboard::Get();
    if (!AllowPaste || !clipboard || !clipboard->GetMenuCallback()) return;
    RefPtr<Edit> keep(this);
    clipboard->GetMenuCallback()(this);
    shiftDown_ = 0;
}

// ---- pointer ------------------------------------------------------------

void Edit::OnMouseDown(int button, int x, int y)
{
    RefPtr<Edit> keep(this);
    // Measured afresh for each press: the display's text scale may have changed.
    ForgetPrefixWidths();
    ControlManager* manager = GetManager();
    if (button == 0) {
        caret_ = CharIndexAtX(x);
        // A press on a field without focus places the caret but starts no selection drag.
        if (manager && manager->GetFocused() == this) {
            pointerSelecting_ = 1;
            if (!shiftDown_) {
                ClearSelection();
            } else if (AllowPaste) {
                if (selAnchor_ == -1) selAnchor_ = caret_;
                selEnd_ = caret_;
            }
            manager->SetCapture(this);
        }
    }
    Control::OnMouseDown(button, x, y);
}

void Edit::OnMouseMove(int x, int y)
{
    RefPtr<Edit> keep(this);
    if (pointerSelecting_) {
        // A drag extends the selection as Shift does; OnMouseUp resets the flag.
        shiftDown_ = 1;
        caret_ = CharIndexAtX(x);
        if (AllowPaste) {
            // After a plain press has cleared the selection, the first move sets the anchor, and
            // later moves change the other end.
            if (selAnchor_ == -1) selAnchor_ = caret_;
            selEnd_ = caret_;
        } else {
            ClearSelection();
        }
    }
    Control::OnMouseMove(x, y);
}

void Edit::OnMouseUp(int button, int x, int y, bool cancelled)
{
    RefPtr<Edit> keep(this);
    if (button == 0) {
        ControlManager* manager = GetManager();
        // Another control's capture is left alone.
        if (manager && manager->GetCapture() == this) manager->SetCapture(nullptr);
        // A cancelled release (the press was taken away) only ends the drag.
        if (pointerSelecting_ && !cancelled) {
            pointerSelecting_ = 0;
            if (HasSelection()) {
                caret_ = CharIndexAtX(x);
                // Releasing within the selection, ends included, offers the clipboard menu;
                // releasing outside it drops the selection.
                if (caret_ >= std::min(selAnchor_, selEnd_) && caret_ <= std::max(selAnchor_, selEnd_))
                    AskClipboardMenu();
                else
                    ClearSelection();
            }
        }
        pointerSelecting_ = 0;
        shiftDown_ = 0;
        ForgetPrefixWidths();
    } else if (button == 1 && !cancelled) {
        AskClipboardMenu();
    }
    Control::OnMouseUp(button, x, y, cancelled);
}

void Edit::OnDoubleClick(int button, int x, int y)
{
    (void)x;
    (void)y;
    if (button != 0 || !AllowPaste) return;
    // Selects the whole text and leaves caret_ where the press put it.
    selAnchor_ = 0;
    selEnd_ = Size(Text);
}

// ---- properties and helpers ---------------------------------------------

// Edit's own design properties, after the panel's, in the order they are
// registered and applied.
void Edit::WalkOwnProperties(PropertyWalk walk)
{
    // One list serves both applying and registering, so a property added here gets the same name
    // and position in both.
    walk("Text", Text)("Font", Font)("AutoSize", AutoSize)("MaxLength", MaxLength)
        ("InputType", InputType)("ShowHintWhenEmpty", ShowHintWhenEmpty)
        ("ShowCaret", ShowCaret)("AllowPaste", AllowPaste)("CaretColor", CaretColor)
        ("CaretBlinkTime", CaretBlinkTime)("PasswordChar", PasswordChar);
    walk.Sound("BackKeyDownSound", BackKeyDownSound)
        .Sound("BufferEndSound", BufferEndSound)
        .Sound("KeyDownSound", KeyDownSound);
}

void Edit::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    WalkOwnProperties({object, prefix, PropertyWalk::Apply});
    // The mask and the blink timer are derived from properties just applied and would otherwise
    // stay stale.
    RebuildMask();
    RefreshBlinkInterval();
}

void Edit::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    WalkOwnProperties({object, prefix, PropertyWalk::Register});
}

void Edit::RefreshBlinkInterval()
{
    float interval = CaretBlinkTime;
    // A time of 0.004 becomes 0.01; zero and negative values pass through unchanged.
    if (interval > 0.0f && interval < kShortestBlink) interval = kShortestBlink;
    caretTimer_.SetInterval(interval);
}

void Edit::ForgetPrefixWidths()
{
    // Assigning new objects instead of clearing lets the old buffers go. The font may stay, as the
    // empty width list alone forces the next drag to measure again.
    prefixWidths_ = std::vector<int>();
    prefixWidthsText_ = std::string();
}

void Edit::PlaySound(const std::string& sound)
{
    if (ControlManager* manager = GetManager()) manager->PlaySound(sound);
}
