/*
 * Builds a multi-line editor from a memo by laying one inner single-line edit over the current
 * line, while the wrapped lines in Lines stay the stored text. The inner edit takes the input,
 * writes its text back into Lines and calls the methods here to wrap, rejoin and select.
 * currentLine_ names the line it holds; selLine_ and selOffset_ are the fixed end of a selection
 * across lines, and the editor's caret is the moving end. Code that changes Lines has to reload
 * the editor afterwards, or its old text may be stored over a line it no longer matches.
 */
#include "Vexo/widgets/richedit.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/richeditline.h"

namespace {

bool EndsWithLineFeed(const std::string& line) { return !line.empty() && line.back() == '\n'; }

// Where the word wrapper sees a paragraph end: it reads a line up to its
// first NUL.
bool EndsParagraph(const std::string& line)
{
    // For the bytes "ab\n", NUL, "cd" this gives n = 3 and true, while EndsWithLineFeed looks at
    // the final "d" and says false. WrapLine needs this answer, since it must save as much as the
    // wrapper may touch.
    const size_t n = std::strlen(line.c_str());
    return n > 0 && line[n - 1] == '\n';
}

int Size(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

// Both inner edits get this pointer before construction is complete, so their constructor may only
// store it.
RichEdit::RichEdit()
    : editor_(RefPtr<RichEditLine>::Adopt(new RichEditLine(this))),
      painter_(RefPtr<RichEditLine>::Adopt(new RichEditLine(this)))
{
    AddChild(editor_);
    AddChild(painter_);
    // The editor shows when the RichEdit takes the focus; the painter never.
    editor_->Visible = false;
    painter_->Visible = false;
    ApplyEditorSettings();
    Lines.Add(std::string());
}

RichEdit::~RichEdit()
{
    // An inner edit kept alive elsewhere must not reach back to us.
    editor_->DetachOwner();
    painter_->DetachOwner();
}

// ---- lines and the current line -------------------------------------------

void RichEdit::Clear()
{
    // Afterwards there is no line at all, so currentLine_ 0 is not valid for the moment. The inner
    // edit's OnTextChanged, BreakLine and Paste add a first line when they meet this state.
    Lines.Clear();
    currentLine_ = 0;
    selLine_ = selOffset_ = -1;
    editor_->ClearSelection();
    editor_->Text.clear();
    editor_->SetCaret(0);
}

// What the editor held before is replaced without being stored, so an edit must be in Lines before
// the current line changes.
void RichEdit::SetCurrentLine(int index, int offset)
{
    if (!ValidLine(index)) return;
    currentLine_ = index;
    const std::string& line = Lines[static_cast<size_t>(index)];
    editor_->Text = line;
    // An offset of 9 on a line of 4 bytes puts the caret at 4. Those bytes include the line feed
    // if the line has one.
    editor_->SetCaret(std::min(offset, Size(line)));
}

// A single line holding just a line feed is not empty, so the hint stays away then.
bool RichEdit::IsEmpty() const { return Lines.Empty() || (Lines.Count() == 1 && Lines[0].empty()); }

void RichEdit::FollowOffset(int line, int offset)
{
    if (!ValidLine(line)) {
        // A line outside the list is brought to the nearest one. The inner max keeps the upper
        // bound of clamp from falling below the lower when there are no lines; the check that
        // follows then gives up.
        line = std::clamp(line, 0, std::max(Lines.Count() - 1, 0));
        if (!ValidLine(line)) return;
    }
    offset = std::max(offset, 0);
    // An offset at the end of a paragraph's last line lies after its line
    // feed, at the start of the next line.
    for (;;) {
        // With lines "abc " and "de\n", offset 6 is beyond the first 4 bytes and becomes offset 2
        // on the second line. Offset 4 stays at the end of the first line, because a wrapped line
        // has no line feed to step past.
        const std::string& text = Lines[static_cast<size_t>(line)];
        const int len = Size(text);
        const bool beyond = offset > len || (offset == len && EndsWithLineFeed(text));
        if (!beyond || !ValidLine(line + 1)) break;
        offset -= len;
        ++line;
    }
    // On the last line the offset may still be too large; SetCurrentLine cuts it to the line.
    SetCurrentLine(line, offset);
}

void RichEdit::Reflow(int index)
{
    std::vector<std::string>& lines = Lines.Lines();
    // Each pass pulls the following line up into this one and wraps the result, working down until
    // a line feed or the last line ends the paragraph.
    while (ValidLine(index) && ValidLine(index + 1) && !EndsWithLineFeed(lines[static_cast<size_t>(index)])) {
        lines[static_cast<size_t>(index)] += lines[static_cast<size_t>(index) + 1];
        lines.erase(lines.begin() + index + 1);
        // Moves on by what the wrap answers. After 0 the same line takes in the next one as well,
        // as it may still have room.
        index += WrapLine(index);
    }
}

// ---- selection across lines -------------------------------------------

bool RichEdit::HasLineSelection() const
{
    // A far end on the current line does not count: the inner edit puts it there before Up or Down
    // moves away. The range checks cover lines that have been removed since it was set.
    return selLine_ >= 0 && selLine_ != currentLine_ && ValidLine(selLine_) && ValidLine(currentLine_);
}

void RichEdit::DropLineSelection() { selLine_ = selOffset_ = -1; }

bool RichEdit::LineSelectionRange(int& startLine, int& startOffset, int& endLine, int& endOffset) const
{
    if (!HasLineSelection()) return false;
    // Both offsets are held to their lines, because a line may have become shorter since the end
    // was set.
    const int nearOffset = std::clamp(editor_->GetCaret(), 0, Size(Lines[static_cast<size_t>(currentLine_)]));
    const int farOffset = std::clamp(selOffset_, 0, Size(Lines[static_cast<size_t>(selLine_)]));
    if (selLine_ < currentLine_) {
        startLine = selLine_;
        startOffset = farOffset;
        endLine = currentLine_;
        endOffset = nearOffset;
    } else {
        startLine = currentLine_;
        startOffset = nearOffset;
        endLine = selLine_;
        endOffset = farOffset;
    }
    return true;
}

bool RichEdit::GetSelectedText(std::string& text) const
{
    int sl = 0, so = 0, el = 0, eo = 0;
    // The qualified call goes straight to the base edit and takes just the current line's
    // selection.
    if (!LineSelectionRange(sl, so, el, eo)) return editor_->Edit::GetSelectedText(text);
    // The lines' own line feeds stay: hard breaks come out as line feeds,
    // wrapped lines join seamlessly.
    std::string out = Lines[static_cast<size_t>(sl)].substr(static_cast<size_t>(so));
    for (int i = sl + 1; i < el; ++i)
        out += Lines[static_cast<size_t>(i)];
    // The first and last line are never the same here, so no text is taken twice.
    out += Lines[static_cast<size_t>(el)].substr(0, static_cast<size_t>(eo));
    text = std::move(out);
    return true;
}

void RichEdit::DeleteLineSelection()
{
    int sl = 0, so = 0, el = 0, eo = 0;
    if (!LineSelectionRange(sl, so, el, eo)) {
        // Only the line editor's own selection.
        if (!editor_->HasSelection()) return;
        std::string work = editor_->Text;
        editor_->DeleteSelection(work);
        editor_->Text = work;
        // Stored at once, so that Lines and the editor agree before the caller goes on.
        if (ValidLine(currentLine_)) Lines[static_cast<size_t>(currentLine_)] = work;
        return;
    }
    std::vector<std::string>& lines = Lines.Lines();
    lines[static_cast<size_t>(sl)] = lines[static_cast<size_t>(sl)].substr(0, static_cast<size_t>(so)) +
                                     lines[static_cast<size_t>(el)].substr(static_cast<size_t>(eo));
    lines.erase(lines.begin() + sl + 1, lines.begin() + el + 1);
    editor_->ClearSelection();
    WrapAll();
    // The editor still holds the old current line and must be reloaded from the merged one. The
    // offset is followed downwards because wrapping may have moved that place to a later line.
    FollowOffset(sl, so);
}

void RichEdit::UpdateLineSelection()
{
    if (selLine_ < 0) return;
    const int caret = editor_->GetCaret();
    if (selLine_ == currentLine_) {
        // The selection has come back to the line it started on and becomes an ordinary one.
        // selOffset_ must be used before the far end is dropped on the next line.
        editor_->SetSelection(selOffset_, caret);
        DropLineSelection();
        return;
    }
    // The current line's part runs to its end when the far end lies below,
    // from its start when above.
    const int anchor = currentLine_ < selLine_ ? Size(editor_->Text) + 1 : 0;
    editor_->SetSelection(anchor, caret);
}

// ---- inner edits ------------------------------------------------------

void RichEdit::ApplyEditorSettings()
{
    // The painter gets the same font as the editor, so its highlights match the text. Since Update
    // calls this, values set directly on an inner edit last only until the next Update.
    for (RichEditLine* edit : {editor_.Get(), painter_.Get()}) {
        edit->Font = Font;
        edit->ShowCaret = ShowCaret;
        edit->AllowPaste = AllowPaste;
        edit->CaretColor = CaretColor;
        edit->CaretBlinkTime = CaretBlinkTime;
    }
}

int32_t RichEdit::GetInputType() const { return editor_->InputType; }

void RichEdit::SetInputType(int32_t type) { editor_->InputType = type; }

// ---- slots ------------------------------------------------------------

void RichEdit::SetFocus()
{
    // Holds the editor through the three calls. Update comes before the focus so that it already
    // lies over the current line.
    RefPtr<RichEditLine> editor(editor_);
    editor->Show();
    editor->Update();
    editor->SetFocus();
}

void RichEdit::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Memo::ApplyProperties(object, prefix);
    object.GetValue(prefix + "ShowHintWhenEmpty", ShowHintWhenEmpty);
    object.GetValue(prefix + "ShowCaret", ShowCaret);
    object.GetValue(prefix + "AllowPaste", AllowPaste);
    object.GetValue(prefix + "ShiftReturn", ShiftReturn);
    object.GetValue(prefix + "CaretColor", CaretColor);
    object.GetValue(prefix + "CaretBlinkTime", CaretBlinkTime);
    object.GetValue(prefix + "MaxLines", MaxLines);
    object.GetValue(prefix + "InputType", editor_->InputType);
    WrapAll();
    currentLine_ = 0;
    // Must follow the reads above, so that the inner edits receive the loaded values.
    ApplyEditorSettings();
    // Emptied in place: through SetText the editor would write its empty
    // text over the first loaded line.
    editor_->ClearSelection();
    editor_->Text.clear();
    editor_->SetCaret(0);
    // Hidden and without text until it takes the focus; RichEditLine::SetFocus then loads the
    // current line into it.
    editor_->Hide();
    painter_->Hide();
}

void RichEdit::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Memo::RegisterProperties(object, prefix);
    // Keep these names in step with ApplyProperties, which reads the same eight.
    object.AddProperty(Property(prefix + "ShowHintWhenEmpty", ShowHintWhenEmpty));
    object.AddProperty(Property(prefix + "ShowCaret", ShowCaret));
    object.AddProperty(Property(prefix + "AllowPaste", AllowPaste));
    object.AddProperty(Property(prefix + "ShiftReturn", ShiftReturn));
    object.AddProperty(Property(prefix + "CaretColor", CaretColor));
    object.AddProperty(Property(prefix + "CaretBlinkTime", CaretBlinkTime));
    object.AddProperty(Property(prefix + "MaxLines", MaxLines));
    object.AddProperty(Property(prefix + "InputType", editor_->InputType));
}

void RichEdit::Update()
{
    ApplyEditorSettings();
    // Measured before the bars take their range from it. Unlike the memo, a
    // change of width does not rejoin the lines.
    if (AutoLineHeight) MeasureFont();
    // Goes past the memo's own Update, where a change of width would rejoin the lines.
    BitPanel::Update();
}

void RichEdit::OnMouseUp(int button, int x, int y, bool cancelled)
{
    RefPtr<RichEdit> keep(this);
    RefPtr<RichEditLine> editor(editor_);
    if (button == 0 && !cancelled) {
        const int oldLine = currentLine_;
        // Read before SetCurrentLine replaces the text: the start of a running selection, or the
        // caret if there is none.
        const int oldAnchor = editor->GetSelAnchor() >= 0 ? editor->GetSelAnchor() : editor->GetCaret();
        if (!Lines.Empty()) {
            const int64_t offset = static_cast<int64_t>(y) + GetVScrollBar()->Position;
            int64_t line = LineHeight > 0 ? offset / LineHeight : 0;
            line = std::clamp<int64_t>(line, 0, Lines.Count() - 1);
            SetCurrentLine(static_cast<int>(line), editor->GetCaret());
        }
        // The editor may not have moved onto the line yet.
        const int editorY = PixelMath::Clamp(static_cast<int64_t>(y) + Top - editor->Top);
        // The press is replayed on the editor so that it places its caret at x in the newly loaded
        // line; the release below completes the pair.
        editor->OnMouseDown(0, x, editorY);
        if (editor->IsShiftDown() && AllowPaste) {
            // Set on the first crossing only, so further Shift clicks extend from the same far
            // end.
            if (currentLine_ != oldLine && selLine_ < 0) {
                selLine_ = oldLine;
                selOffset_ = oldAnchor;
            }
            UpdateLineSelection();
        } else {
            editor->ClearSelection();
        }
        editor->OnMouseUp(0, x, editorY, false);
    }
    Memo::OnMouseUp(button, x, y, cancelled);
}

void RichEdit::OnReleasePress()
{
    Memo::OnReleasePress();
    editor_->ClearSelection();
    editor_->Hide();
    painter_->Hide();
}

int RichEdit::WrapAll()
{
    const int count = Memo::WrapAll();
    // Wrapping can renumber the lines, and a kept far end could then point into other text.
    DropLineSelection();
    return count;
}

int RichEdit::WrapLine(int index)
{
    if (!ValidLine(index)) return 0;
    if (MaxLines <= 0) return Memo::WrapLine(index);
    // Wrapping changes only this line's paragraph (and adds lines to it):
    // keep that part to put back.
    std::vector<std::string>& lines = Lines.Lines();
    int last = index;
    // Stops at the first line the wrapper takes as a paragraph end, or at the last line.
    while (last + 1 < Lines.Count() && !EndsParagraph(lines[static_cast<size_t>(last)]))
        ++last;
    std::vector<std::string> saved(lines.begin() + index, lines.begin() + last + 1);
    const int before = Lines.Count();
    const int wrapped = Memo::WrapLine(index);
    if (Lines.Count() <= MaxLines) return wrapped;
    // The part now covers the saved lines plus those the wrap added: 2 saved lines and a growth
    // from 3 to 4 make 3 lines to erase before the 2 go back.
    const int span = static_cast<int>(saved.size()) + (Lines.Count() - before);
    lines.erase(lines.begin() + index, lines.begin() + index + span);
    lines.insert(lines.begin() + index, std::make_move_iterator(saved.begin()), std::make_move_iterator(saved.end()));
    // Zero tells Reflow to stay on this line and the inner edit to leave its text and caret alone.
    return 0;
}

void RichEdit::DrawLines()
{
    Memo::DrawLines();
    // Brings the editor into place first, as the painter copies its Left and Width below.
    editor_->Update();

    int sl = 0, so = 0, el = 0, eo = 0;
    if (LineSelectionRange(sl, so, el, eo)) {
        RichEditLine& painter = *painter_;
        const int64_t position = GetVScrollBar()->Position;
        for (int i = std::max(FirstVisibleLine(), sl); i <= el; ++i) {
            const int64_t y = static_cast<int64_t>(i) * LineHeight - position;
            if (y > Height) break;
            // The editor paints the current line's part of the selection itself.
            if (i == currentLine_) continue;
            const std::string& line = Lines[static_cast<size_t>(i)];
            const int lo = i == sl ? so : 0;
            // With "abcd\n" selected from byte 2 to its end, hi goes from 5 to 4. An empty
            // paragraph, just a line feed, ends with nothing to paint.
            int hi = i == el ? eo : Size(line);
            // A paragraph's line feed is not drawn, nor highlighted.
            if (hi == Size(line) && EndsWithLineFeed(line)) --hi;
            if (hi <= lo) continue;
            // One painter serves all these lines in turn, so its text, place and selection are set
            // anew before each drawing.
            painter.Text = line;
            painter.Left = editor_->Left;
            painter.Width = editor_->Width;
            painter.Height = LineHeight;
            painter.Top = PixelMath::Clamp(static_cast<int64_t>(Top) + y);
            painter.SetSelection(lo, hi);
            painter.DrawSelection();
        }
    }

    if (!ShowHintWhenEmpty || !Enabled || !IsEmpty()) return;
    Canvas& canvas = GetCanvas();
    TextStyle hint = Font;
    hint.textColor.a = 0.5f;
    canvas.SetTextStyle(hint);
    canvas.MoveTo(1, 1);
    canvas.TextOut(Hint);
    // Puts the normal style back, so that later text on this canvas is not drawn half transparent.
    canvas.SetTextStyle(Font);
}

void RichEdit::OnTextChanged() { Fire(handlers.onChange); }
