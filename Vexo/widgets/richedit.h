#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/widgets/memo.h"

class RichEditLine;

// A memo whose text the user edits (layout type 13). Lines stay wrapped to
// the width: a line that ends with a line feed ends a paragraph, a line
// without one continues on the next line. Editing happens on the current
// line through an inner single-line edit laid over it, which holds the
// keyboard focus (the RichEdit itself is not focusable); a second inner edit
// paints the selection on the other lines when it spans several.
//
//     auto notes = RefPtr<RichEdit>::Adopt(new RichEdit);
//     notes->MaxLines = 3;
//     notes->handlers = block;             // onChange after every edit
//     manager.AddControl(notes.Get());
//     notes->SetFocus();
//     ...
//     std::string text = notes->Lines.GetText(false);
//     notes->Clear();
//
// Screens read the text from Lines. A selection that spans lines runs from
// its far end (GetSelLine, GetSelOffset) to the line editor's caret on the
// current line. Main thread only.
class RichEdit : public Memo {
public:
    RichEdit();

    // No line, current line 0, no selection, empty line editor.
    void Clear();
    // For an index inside the lines: it becomes the current line, loaded into
    // the line editor with the caret at offset (held to the line). Otherwise
    // nothing.
    void SetCurrentLine(int index, int offset);
    // No line, or one empty line.
    bool IsEmpty() const;
    int GetCurrentLine() const { return currentLine_; }
    // The far end of a selection across lines: its line and byte offset,
    // -1 and -1 when there is none.
    int GetSelLine() const { return selLine_; }
    int GetSelOffset() const { return selOffset_; }
    // A far end exists on another line than the current one.
    bool HasLineSelection() const;
    void DropLineSelection();
    // The selected text: across lines from the earlier end to the later one
    // with the lines' own line feeds, else the line editor's selection.
    // False when nothing is selected.
    bool GetSelectedText(std::string& text) const;
    // Removes a selection across lines (or else the line editor's own) and
    // rewraps; the caret goes to where the selection started.
    void DeleteLineSelection();
    // Joins line index with the rest of its paragraph and wraps it again,
    // after an edit made one of its lines shorter or longer.
    void Reflow(int index);
    // Makes the line editor show its part of a selection across lines.
    void UpdateLineSelection();
    // Hands Font, ShowCaret, AllowPaste, CaretColor and CaretBlinkTime to the
    // inner edits (every frame, and when the properties are applied).
    void ApplyEditorSettings();

    RichEditLine* GetLineEditor() const { return editor_.Get(); }
    RichEditLine* GetSelectionPainter() const { return painter_.Get(); }
    // Kept in the line editor.
    int32_t GetInputType() const;
    void SetInputType(int32_t type);

    // Shows the line editor over the current line and gives it the focus.
    void SetFocus() override;
    // The memo's properties, then "ShowHintWhenEmpty", "ShowCaret",
    // "AllowPaste", "ShiftReturn", "CaretColor", "CaretBlinkTime",
    // "MaxLines", "InputType"; then everything is wrapped, line 0 is current
    // and both inner edits are hidden.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The line height, then the bars (which take their range from it) and
    // the inner edits; unlike a memo, a change of width does not rewrap.
    void Update() override;
    // A left release puts the caret under the pointer (Shift extends the
    // selection across lines).
    void OnMouseUp(int button, int x, int y, bool cancelled) override;
    // Leaving the manager: the selection goes and both inner edits hide.
    void OnReleasePress() override;
    // Wraps everything and drops the selection across lines.
    int WrapAll() override;
    // With MaxLines, a wrap that would make more lines than that is undone
    // (the line stays longer than the width) and 0 is answered.
    int WrapLine(int index) override;
    // The lines, the selection on the lines other than the current one, and
    // the Hint while empty.
    void DrawLines() override;
    // The onChange handler.
    virtual void OnTextChanged();

    // Draw the Hint while the editor is empty.
    bool ShowHintWhenEmpty = false;
    bool ShowCaret = true;
    // Clipboard use and selections across lines.
    bool AllowPaste = true;
    // Only Shift+Enter breaks a line.
    bool ShiftReturn = false;
    ::Color CaretColor{0.0f, 0.0f, 0.5f, 0.75f};
    float CaretBlinkTime = 0.5f;
    // Most lines; 0 or less: no limit.
    int32_t MaxLines = 0;

protected:
    ~RichEdit() override;

private:
    friend class RichEditLine;

    bool ValidLine(int index) const { return index >= 0 && index < Lines.Count(); }
    // The two ends of a selection across lines, earlier first, each held
    // inside its line; false without one.
    bool LineSelectionRange(int& startLine, int& startOffset, int& endLine, int& endOffset) const;
    // Moves the current line down while offset lies beyond it, then loads it.
    void FollowOffset(int line, int offset);

    RefPtr<RichEditLine> editor_;
    RefPtr<RichEditLine> painter_;
    int32_t currentLine_ = 0;
    int32_t selLine_ = -1;
    int32_t selOffset_ = -1;
};
