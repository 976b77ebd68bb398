#pragma once
#include <string>

#include "Vexo/widgets/edit.h"

class RichEdit;

// The single-line edit a RichEdit lays over its current line: it holds the
// keyboard focus, edits that one line, and crosses into the neighbouring
// lines with the cursor keys, Enter, Backspace and Delete. A second, always
// hidden one paints the selection on the other lines of a selection that
// spans lines. It never scrolls horizontally: the owner's lines always fit
// its width.
//
// Made by its RichEdit only; the owner is not owned and is cleared when the
// owner goes first.
class RichEditLine : public Edit {
public:
    explicit RichEditLine(RichEdit* owner);

    RichEdit* GetOwner() const { return owner_; }
    void DetachOwner() { owner_ = nullptr; }

    // Takes the focus, then reloads the owner's current line.
    void SetFocus() override;
    // Over the owner's current line, one line high, MaxLength 16383.
    void Update() override;
    // The caret and the selection only: the owner draws the text. Nothing
    // while the owner is hidden or the line is not wholly in view.
    void Paint() override;
    // During a pointer selection, moving onto another line makes it the
    // current line and extends the selection across lines.
    void OnMouseMove(int x, int y) override;
    // As an Edit; a press without Shift drops a selection across lines.
    void OnMouseDown(int button, int x, int y) override;
    // Line-crossing keys, Enter and the selection across lines.
    void OnKeyDown(int key) override;
    // Replaces a selection across lines, then types into the line.
    void OnChar(const std::string& text) override;
    // Copy, Cut and Paste work on selections across lines and on texts of
    // several lines.
    void Copy() override;
    void Cut() override;
    void Paste() override;
    // Also drops the owner's selection across lines.
    void ClearSelection() override;
    // Writes the text back into the owner's current line, wraps it, follows
    // the caret onto the next line when the line split before it, and
    // tells the owner (onChange).
    void OnTextChanged() override;
    // The owner draws every line's text.
    void DrawText() override {}

protected:
    ~RichEditLine() override;

private:
    // Handles one key with the caret at offset caret; true when the text changed.
    bool HandleKey(int key, int caret);
    // A line-crossing key of the table; true when it was handled.
    bool CrossingKey(int key, int caret, bool& changed);
    // Enter: cuts the current line at the caret; false when not allowed.
    bool BreakLine(int caret);
    // Moves the editor onto the current line's row and scrolls the owner so
    // that it is in view.
    void ScrollIntoView();
    // Notifies the owner once per user action: changes made while a key is
    // being handled are told when it is done.
    void NotifyOwner();

    RichEdit* owner_ = nullptr;
    int keyDepth_ = 0;
    bool changePending_ = false;
};
