/*
 * Turns keys, typed text, drags and clipboard actions on one edit line into changes to the owning
 * RichEdit's whole list of lines. Keys that cross or join lines are worked out here, and the rest
 * go to Edit. After an edit, Text is stored in the owner's current line, the paragraph is wrapped
 * or rejoined, and the caret follows its character. keyDepth_ and changePending_ hold the owner's
 * change notice back while input is being handled, so that it goes out once the lines have
 * settled. Without an owner the input handlers behave as a plain Edit.
 */
#include "Vexo/widgets/richeditline.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Vexo/display/pixelmath.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/clipboard.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/richedit.h"

namespace {

// These are the Windows virtual key codes. DropsLineSelection relies on kEnd to kDown being one
// unbroken range, 35 to 40.
enum Key {
    kBackspace = 8,
    kEnter = 13,
    kEnd = 35,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
};

// Lines are short: a typed or pasted line never needs more.
constexpr int32_t kLineMaxLength = 16383;

bool EndsWithLineFeed(const std::string& line) { return !line.empty() && line.back() == '\n'; }

int Size(const std::string& text) { return static_cast<int>(text.size()); }

// Keys that leave a selection across lines when Shift is not extending it.
bool DropsLineSelection(int key) { return key == kBackspace || key == kDelete || (key >= kEnd && key <= kDown); }

// Byte offset of (line, offset) counted from the start of line from.
int OffsetFrom(const StringList& lines, int from, int line, int offset)
{
    // The reverse of FollowOffset: with lines of 5 and 4 bytes before it, offset 3 on the third
    // line gives 12. The sum is kept in 64 bits and clamped at the end, so it cannot wrap round.
    int64_t total = offset;
    for (int i = from; i < line && i < lines.Count(); ++i)
        total += static_cast<int64_t>(lines[static_cast<size_t>(i)].size());
    return PixelMath::Clamp(total);
}

}  // namespace

RichEditLine::RichEditLine(RichEdit* owner) : owner_(owner)
{
    AutoSize = false;
    SetKeepCaretVisible(false);
    MaxLength = kLineMaxLength;
    // The owner draws the lines under it: no fill, no bevel.
    Color = ::Color(0.0f, 0.0f, 0.0f, 0.0f);
    BevelStyle = BEVEL_NONE;
}

RichEditLine::~RichEditLine() = default;

// ---- placement and drawing ----------------------------------------------

void RichEditLine::SetFocus()
{
    RefPtr<RichEditLine> keep(this);
    Control::SetFocus();
    // Loads the current line again, since Lines may have changed while the editor was without the
    // focus.
    if (owner_) owner_->SetCurrentLine(owner_->currentLine_, GetCaret());
}

void RichEditLine::Update()
{
    if (RichEdit* owner = owner_) {
        Height = owner->LineHeight;
        Width = owner->Width;
        Left = owner->Left;
        Top = PixelMath::Clamp(static_cast<int64_t>(owner->Top) +
                               static_cast<int64_t>(owner->currentLine_) * owner->LineHeight -
                               owner->GetVScrollBar()->Position);
        MaxLength = kLineMaxLength;
    }
    Edit::Update();
}

void RichEditLine::Paint()
{
    const RichEdit* owner = owner_;
    if (!owner || !owner->Visible) return;
    // The line must lie wholly inside the owner; a line cut by its upper or lower edge shows
    // neither caret nor selection.
    if (Top < owner->Top || static_cast<int64_t>(Top) + Height > static_cast<int64_t>(owner->Top) + owner->Height)
        return;
    // Transparent panel and no text: the caret and the selection remain.
    Edit::Paint();
}

// ---- pointer --------------------------------------------------------------

void RichEditLine::OnMouseDown(int button, int x, int y)
{
    RefPtr<RichEditLine> keep(this);
    Edit::OnMouseDown(button, x, y);
    // A plain press gives up the selection across lines. With Shift the far end stays, for the
    // owner's OnMouseUp to extend from.
    if (owner_ && !(IsShiftDown() && AllowPaste)) owner_->DropLineSelection();
}

void RichEditLine::OnMouseMove(int x, int y)
{
    RefPtr<RichEditLine> keep(this);
    RichEdit* owner = owner_;
    if (!owner || !IsPointerSelecting() || owner->Lines.Empty()) {
        Edit::OnMouseMove(x, y);
        return;
    }
    const int64_t offset = static_cast<int64_t>(owner->GetVScrollBar()->Position) + Top + y - owner->Top;
    int64_t line = owner->LineHeight > 0 ? offset / owner->LineHeight : 0;
    if (offset < 0) line = 0;
    line = std::clamp<int64_t>(line, 0, owner->Lines.Count() - 1);
    if (line == owner->currentLine_) {
        Edit::OnMouseMove(x, y);
        return;
    }
    // A drag that leaves its line at once starts where it was pressed.
    const int oldLine = owner->currentLine_;
    // Must be read before SetCurrentLine loads other text and moves the caret.
    const int oldAnchor = GetSelAnchor() >= 0 ? GetSelAnchor() : GetCaret();
    owner->SetCurrentLine(static_cast<int>(line), GetCaret());
    SetCaretFromX(x);
    // Without AllowPaste a drag still moves the caret from line to line but selects nothing.
    if (!AllowPaste) {
        ClearSelection();
        return;
    }
    // Only the first crossing sets the far end; later moves shift the caret's end alone.
    if (owner->selLine_ < 0) {
        owner->selLine_ = oldLine;
        owner->selOffset_ = oldAnchor;
    }
    owner->UpdateLineSelection();
}

// ---- keys -------------------------------------------------------------------

void RichEditLine::OnKeyDown(int key)
{
    if (!owner_) {
        Edit::OnKeyDown(key);
        return;
    }
    RefPtr<RichEditLine> keep(this);
    RefPtr<RichEdit> keepOwner(owner_);
    // While the depth is above zero, NotifyOwner just records that a notice is due.
    ++keyDepth_;
    const bool changed = HandleKey(key, GetCaret());
    --keyDepth_;
    // A change made by HandleKey itself still has to be stored, wrapped and announced, which
    // OnTextChanged does. Otherwise a notice held back during the key goes out now.
    if (changed)
        OnTextChanged();
    else if (changePending_)
        NotifyOwner();
}

// The caret is passed in because OnTextChanged calls this with a position that is not the editor's
// own. The result is true when the lines were changed here and the caller must still announce it.
bool RichEditLine::HandleKey(int key, int caret)
{
    RichEdit& owner = *owner_;
    const bool extending = IsShiftDown() && AllowPaste;
    bool handled = false;
    bool changed = false;

    // Shift with Up or Down starts a selection across lines here.
    if ((key == kUp || key == kDown) && extending && owner.selLine_ < 0 && owner.ValidLine(owner.currentLine_)) {
        // The far end lies on the current line for a moment; it becomes a selection across lines
        // once the key has moved to another line.
        owner.selLine_ = owner.currentLine_;
        owner.selOffset_ = GetSelAnchor() >= 0 ? GetSelAnchor() : caret;
    }

    // Backspace and Delete end with the removal. Enter goes on to break the line at the place
    // where the selection started.
    if (owner.HasLineSelection() && (key == kBackspace || key == kEnter || key == kDelete)) {
        owner.DeleteLineSelection();
        handled = true;
        changed = true;
    } else {
        handled = CrossingKey(key, caret, changed);
    }

    if (!extending && DropsLineSelection(key)) owner.DropLineSelection();

    // The caret is read again, as removing a selection or crossing a line may have moved it. At
    // the line limit Enter breaks nothing.
    if (key == kEnter && (!owner.ShiftReturn || IsShiftDown()) &&
        (owner.MaxLines <= 0 || owner.Lines.Count() < owner.MaxLines) && BreakLine(GetCaret())) {
        handled = true;
        changed = true;
    }

    ScrollIntoView();

    if (!handled) {
        // The qualified call on the owner goes to Control's handler directly, past those of
        // RichEdit and Memo.
        Edit::OnKeyDown(key);
        if (owner_) owner_->Control::OnKeyDown(key);
    }
    // Comes after Edit has had the key, so that the selection drawn from the far end is the one
    // that stands.
    if ((key == kUp || key == kDown) && extending && owner_) owner_->UpdateLineSelection();
    return changed;
}

// Returns true when the key is used up. Up and Down load the neighbouring line but return false,
// so that Edit and the owner still get the key.
bool RichEditLine::CrossingKey(int key, int caret, bool& changed)
{
    RichEdit& owner = *owner_;
    const int line = owner.currentLine_;
    const int count = owner.Lines.Count();
    if (!owner.ValidLine(line)) return false;
    std::vector<std::string>& lines = owner.Lines.Lines();
    // A copy, because the cases below change or erase this line and still need its old text.
    const std::string text = lines[static_cast<size_t>(line)];
    const int len = Size(text);
    const bool hasNext = line + 1 < count;
    const bool extending = IsShiftDown() && AllowPaste;

    // Left and Right that cross a line carry a Shift selection across
    // lines, or drop the line's own selection, as Up and Down do.
    auto cross = [&](int target, int offset) {
        // The anchor must be taken before the target line is loaded.
        const int oldAnchor = GetSelAnchor() >= 0 ? GetSelAnchor() : caret;
        owner.SetCurrentLine(target, offset);
        if (!extending) {
            SetSelection(0, 0);
            return;
        }
        if (owner.selLine_ < 0) {
            owner.selLine_ = line;
            owner.selOffset_ = oldAnchor;
        }
        owner.UpdateLineSelection();
    };
    // After an edit that changed the current line: its text back into the
    // lines, the paragraph rejoined from line from, the caret kept on the
    // same character.
    auto rejoin = [&](int from) {
        if (owner.ValidLine(owner.currentLine_)) lines[static_cast<size_t>(owner.currentLine_)] = Text;
        // Measured before Reflow moves the line breaks. Caret 1 on the line after a 5-byte line
        // from is offset 6, and that offset finds the same character however the paragraph is
        // wrapped afterwards.
        const int offset = OffsetFrom(owner.Lines, from, owner.currentLine_, GetCaret());
        owner.Reflow(from);
        owner.FollowOffset(from, offset);
        changed = true;
    };

    switch (key) {
    case kBackspace:
        if (line > 0 && caret == 0 && !HasSelection()) {
            // Joins this line to the one before and removes what ended it:
            // its line feed, or the last character of a wrapped line.
            const std::string previous = lines[static_cast<size_t>(line) - 1];
            // The list and currentLine_ are changed before Edit gets the key, so that a store of
            // Text during it lands on the joined line.
            lines.erase(lines.begin() + line);
            owner.currentLine_ = line - 1;
            lines[static_cast<size_t>(line) - 1] = previous + text;
            Text = previous + text;
            SetCaret(Size(previous));
            // Edit removes the byte or character before the seam: "ab\n" and "cd" become "ab\ncd"
            // with the caret at 3, and then "abcd".
            Edit::OnKeyDown(kBackspace);
            rejoin(line - 1);
            return true;
        }
        // A shorter line may have room for words from the next one, hence the rejoin. On the last
        // line there is nothing to pull up and Edit handles the key alone.
        if (caret > 0 && hasNext) {
            Edit::OnKeyDown(kBackspace);
            rejoin(line);
            return true;
        }
        return false;
    case kLeft:
        if (line > 0 && caret == 0) {
            // Onto the end of the line before, ahead of its line feed.
            const std::string& previous = lines[static_cast<size_t>(line) - 1];
            // After "abc\n" the caret goes to 3; after a wrapped line of 4 bytes it goes to 4.
            cross(line - 1, Size(previous) - (EndsWithLineFeed(previous) ? 1 : 0));
            return true;
        }
        return false;
    case kRight:
        // The place just before the line feed already counts as the end, so one press reaches the
        // next line.
        if (hasNext && (caret >= len || (EndsWithLineFeed(text) && caret == len - 1))) {
            cross(line + 1, 0);
            return true;
        }
        return false;
    case kDelete:
        if (!hasNext) return false;
        Edit::OnKeyDown(kDelete);
        // text is the line before the key and Text the line after it. If the line feed was
        // deleted, the next paragraph has to be pulled up.
        if (EndsWithLineFeed(text) && EndsWithLineFeed(Text)) {
            // The paragraph still ends on this line: nothing to pull up.
            if (owner.ValidLine(owner.currentLine_)) lines[static_cast<size_t>(owner.currentLine_)] = Text;
            changed = true;
        } else {
            rejoin(line);
        }
        return true;
    case kUp:
        if (line > 0) owner.SetCurrentLine(line - 1, caret);
        return false;
    case kDown:
        if (hasNext) owner.SetCurrentLine(line + 1, caret);
        return false;
    default:
        return false;
    }
}

bool RichEditLine::BreakLine(int caret)
{
    RichEdit& owner = *owner_;
    // True after Clear, when there are no lines and the index is 0: an empty line is added so that
    // there is something to break.
    if (owner.currentLine_ == owner.Lines.Count()) {
        owner.Lines.Add(std::string());
        Text.clear();
    }
    if (!owner.ValidLine(owner.currentLine_)) return false;
    const int line = owner.currentLine_;
    std::vector<std::string>& lines = owner.Lines.Lines();
    lines[static_cast<size_t>(line)] = Text;
    caret = std::clamp(caret, 0, Size(Text));
    std::string head = Text.substr(0, static_cast<size_t>(caret));
    std::string tail = Text.substr(static_cast<size_t>(caret));
    // "ab cd\n" at caret 2 becomes "ab\n" and " cd\n". At caret 3 of "ab\n" the head has its line
    // feed already, so the empty rest gets one and becomes a blank paragraph.
    if (!EndsWithLineFeed(head))
        head += '\n';
    else if (tail.empty())
        tail = "\n";
    lines[static_cast<size_t>(line)] = std::move(head);
    lines.insert(lines.begin() + line + 1, std::move(tail));
    ClearSelection();
    owner.SetCurrentLine(line + 1, 0);
    // The rest may be the start of a paragraph that ran on over further lines, so it is joined
    // with them and wrapped again.
    owner.Reflow(line + 1);
    // Reflow may have changed the line just loaded, so the editor is loaded once more.
    owner.FollowOffset(line + 1, 0);
    return true;
}

void RichEditLine::ScrollIntoView()
{
    RichEdit& owner = *owner_;
    int64_t y = static_cast<int64_t>(owner.currentLine_) * owner.LineHeight - owner.GetVScrollBar()->Position;
    if (y + Height > owner.Height) y = static_cast<int64_t>(owner.Height) - Height;
    y = std::max<int64_t>(y, 0);
    Top = PixelMath::Clamp(static_cast<int64_t>(owner.Top) + y);
    owner.GetVScrollBar()->Position =
        PixelMath::Clamp(static_cast<int64_t>(owner.currentLine_) * owner.LineHeight - y);
    // No horizontal scrolling: the line fits the width.
    UpdateCaret();
    owner.SetTextOffsetX(0);
}

// ---- typing and the text ------------------------------------------------------

void RichEditLine::OnChar(const std::string& text)
{
    if (!owner_) {
        Edit::OnChar(text);
        return;
    }
    RefPtr<RichEditLine> keep(this);
    RefPtr<RichEdit> keepOwner(owner_);
    // A NUL would end the line for the word wrapper and lose what follows.
    const std::string typed = text.substr(0, text.find('\0'));
    ++keyDepth_;
    if (owner_->HasLineSelection()) {
        owner_->DeleteLineSelection();
        // Removing the selection is a change in itself, so a notice is due even if no character
        // follows.
        changePending_ = true;
    }
    if (!typed.empty()) Edit::OnChar(typed);
    --keyDepth_;
    if (changePending_) NotifyOwner();
}

void RichEditLine::OnTextChanged()
{
    RefPtr<RichEditLine> keep(this);
    RichEdit* owner = owner_;
    if (!owner) {
        Edit::OnTextChanged();
        return;
    }
    RefPtr<RichEdit> keepOwner(owner);
    // After Clear the first typed text creates the first line; an empty text leaves the list
    // empty.
    if (owner->Lines.Empty()) {
        if (Text.empty()) return;
        owner->Lines.Add(Text);
        owner->currentLine_ = 0;
    } else if (!owner->ValidLine(owner->currentLine_)) {
        return;
    } else {
        owner->Lines[static_cast<size_t>(owner->currentLine_)] = Text;
    }

    const int line = owner->currentLine_;
    const int before = Size(Text);
    // Above zero means that part of the line moved down, so the editor must take over the
    // shortened piece.
    if (owner->WrapLine(line) > 0) {
        const std::string& piece = owner->Lines[static_cast<size_t>(line)];
        const int n = Size(piece);
        int caret = GetCaret();
        Text = piece;
        if (caret >= n) {
            // The caret went with the text that moved down: follow it.
            const int next = owner->ValidLine(line + 1) ? Size(owner->Lines[static_cast<size_t>(line) + 1]) : 0;
            caret -= n;
            // If the two pieces are shorter together than the old text, the caret goes back by
            // one: 11 bytes split into 5 and 5 take a caret at 11 to 6 and then to 5.
            if (n + next < before) --caret;
            caret = std::max(caret, 0);
            ClearSelection();
            owner->DropLineSelection();
            ++keyDepth_;
            // Uses the path of the Down key to load the next line at this caret. The raised depth
            // keeps notices back until the move is done.
            HandleKey(kDown, caret);
            --keyDepth_;
        } else {
            SetCaret(caret);
        }
    }
    UpdateCaret();
    NotifyOwner();
}

void RichEditLine::NotifyOwner()
{
    // The flag stays set until the outermost handler has finished, so several changes within one
    // key give a single notice.
    if (keyDepth_ > 0) {
        changePending_ = true;
        return;
    }
    changePending_ = false;
    if (owner_) owner_->OnTextChanged();
}

void RichEditLine::ClearSelection()
{
    Edit::ClearSelection();
    // The far end goes too, as it means nothing without the caret's end of the selection.
    if (owner_) owner_->DropLineSelection();
}

// ---- clipboard --------------------------------------------------------------

void RichEditLine::Copy()
{
    if (!owner_) {
        Edit::Copy();
        return;
    }
    Clipboard* clipboard = Clipboard::Get();
    if (!AllowPaste || !clipboard) return;
    std::string text;
    // With nothing selected the clipboard keeps what it had.
    if (owner_->GetSelectedText(text) && !text.empty()) clipboard->SetText(text);
}

void RichEditLine::Cut()
{
    if (!owner_) {
        Edit::Cut();
        return;
    }
    // Without a clipboard nothing is removed, so the text is not lost.
    if (!AllowPaste || !Clipboard::Get()) return;
    RefPtr<RichEditLine> keep(this);
    RefPtr<RichEdit> keepOwner(owner_);
    std::string text;
    const bool selected = owner_->GetSelectedText(text) && !text.empty();
    Copy();
    if (selected) {
        owner_->DeleteLineSelection();
        // Lines already holds the shortened text; this wraps the current line and announces the
        // change.
        OnTextChanged();
    }
    SetSelection(0, 0);
}

void RichEditLine::Paste()
{
    if (!owner_) {
        Edit::Paste();
        return;
    }
    Clipboard* clipboard = Clipboard::Get();
    if (!AllowPaste || !clipboard) return;
    RefPtr<RichEditLine> keep(this);
    RefPtr<RichEdit> keepOwner(owner_);
    RichEdit& owner = *owner_;

    bool removed = false;
    if (owner.HasLineSelection() || HasSelection()) {
        owner.DeleteLineSelection();
        removed = true;
    }
    std::string text;
    if (!clipboard->GetText(text)) text.clear();
    // Without a NUL, find returns the largest size_t value, and the minimum keeps the whole text.
    text.resize(std::min(text.size(), text.find('\0')));
    // Line ends from other systems: only the line feed breaks a line.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    if (text.empty()) {
        SetSelection(0, 0);
        // The clipboard had nothing to insert, but the selection is gone and that has to be
        // announced.
        if (removed) OnTextChanged();
        return;
    }

    if (owner.Lines.Empty()) {
        owner.Lines.Add(std::string());
        owner.currentLine_ = 0;
    }
    owner.currentLine_ = std::clamp(owner.currentLine_, 0, owner.Lines.Count() - 1);
    owner.SetCurrentLine(owner.currentLine_, GetCaret());
    const int line = owner.currentLine_;
    const std::string current = owner.Lines[static_cast<size_t>(line)];
    const size_t caret = static_cast<size_t>(std::clamp(GetCaret(), 0, Size(current)));
    std::string head = current.substr(0, caret);
    const std::string tail = current.substr(caret);

    // Every piece through a line feed ends a paragraph of its own, wrapped
    // as it is made; the rest of the old line follows the last piece.
    const int others = owner.Lines.Count() - 1;
    std::vector<std::string> block;
    size_t pos = 0;
    // Pasting "x\ny" at caret 2 of "abcd" puts "abx\n" into the block and leaves "ycd" as the last
    // line, with the caret at 1. The old head belongs to the first piece only and is cleared after
    // it.
    for (size_t feed; (feed = text.find('\n', pos)) != std::string::npos; pos = feed + 1) {
        StringList paragraph;
        paragraph.Add(head + text.substr(pos, feed + 1 - pos));
        head.clear();
        owner.GetCanvas().SetTextStyle(owner.Font);
        // The wrap works on a copy, so that the unwrapped paragraph is still there if the limit
        // rules the wrap out.
        StringList wrapped = paragraph;
        WordWrap::WrapLines(wrapped, owner);
        // With a line limit a wrap that would pass it is not made.
        const bool fits = owner.MaxLines <= 0 ||
                          others + static_cast<int64_t>(block.size()) + wrapped.Count() <= owner.MaxLines;
        // With a limit of 5, 2 other lines, 1 in the block and 3 wrapped pieces, the total would
        // be 6, so the paragraph goes in as one long line.
        for (std::string& piece : (fits ? wrapped : paragraph).Lines())
            block.push_back(std::move(piece));
    }
    std::string last = head + text.substr(pos);
    // Taken before the tail is added, so that the caret ends up right after the pasted text.
    const int lastCaret = Size(last);
    last += tail;

    std::vector<std::string>& lines = owner.Lines.Lines();
    lines[static_cast<size_t>(line)] = std::move(last);
    // The block goes in ahead of the line just replaced, which moves down by the block's size.
    lines.insert(lines.begin() + line, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    const int lastLine = line + static_cast<int>(block.size());
    owner.WrapLine(lastLine);
    owner.FollowOffset(lastLine, lastCaret);

    if (owner.MaxLines > 0 && owner.Lines.Count() > owner.MaxLines) {
        // Paragraphs from line feeds can still pass the limit; the lines beyond it are cut off,
        // and a caret there moves to the last line kept.
        lines.resize(static_cast<size_t>(owner.MaxLines));
        if (owner.currentLine_ >= owner.MaxLines)
            owner.SetCurrentLine(owner.MaxLines - 1, 0);
    }
    owner.SetCurrentLine(owner.currentLine_, GetCaret());
    OnTextChanged();
    SetSelection(0, 0);
}
