#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/color.h"
#include "Vexo/ui/carettimer.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitpanel.h"

class PropertyWalk;

// One line of editable text (layout type 11): a blinking caret while it has
// the focus, selection with Shift and the cursor keys or by dragging, copy,
// cut and paste through the process-wide Clipboard, an optional password
// mask, a limit on the number of characters, and optional key sounds played
// through the manager. Every change of the text fires onChange. It is the
// only widget that takes the keyboard focus.
//
//     auto edit = RefPtr<Edit>::Adopt(new Edit);
//     edit->MaxLength = 12;
//     edit->PasswordChar = "*";
//     edit->handlers = block;          // onChange, onKeyDown, onChar, ...
//     manager.AddControl(edit.Get());
//
// Positions (caret, selection ends) are byte offsets into Text, kept on
// character boundaries (TextUtil's steps; a byte that starts no valid
// sequence counts as a character of its own). Selection ends both -1 mean no
// selection and no anchor; equal ends mean no selection.
//
// Main thread only.
class Edit : public BitPanel {
public:
    Edit();

    // Drops the selection; when the text differs, stores it and fires
    // onChange. The caret is pulled back inside the text, not moved.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }

    int GetCaret() const { return caret_; }
    // Snapped to the start of the character holding it, within the text.
    void SetCaret(int offset);
    // Caret at the boundary nearest to x (pixels from the left edge); a large
    // x puts it at the end.
    void SetCaretFromX(int x);
    // Byte offset of the character boundary nearest to x.
    int CharIndexAtX(int x);

    int GetSelAnchor() const { return selAnchor_; }
    int GetSelEnd() const { return selEnd_; }
    // Both ends snapped like the caret; (-1, -1) drops the anchor too.
    void SetSelection(int anchor, int end);
    // The selected bytes when there is a selection; otherwise text is left
    // as it was and the answer is false.
    bool GetSelectedText(std::string& text) const;
    // Removes the selected bytes from a working copy of the text, puts the
    // caret at the lower end and drops the selection.
    void DeleteSelection(std::string& work);

    // One copy of PasswordChar per character; empty without a mask.
    std::string MaskText(const std::string& text) const;
    // The offset is snapped to the start of its character (0 below 1, the
    // length beyond it); width is that prefix's width in Font.
    void MeasurePrefix(const std::string& text, int& width, int& offset);
    // Snaps the caret into the text, measures it, and shifts the text as
    // little as keeps the caret between 0 and Width - margin. After every
    // change and once per frame.
    void UpdateCaret();

    // Pixel position of the caret from the left edge; the shell places the
    // input-method window there.
    int GetCaretX() const { return caretX_; }
    // Horizontal shift of the text in pixels (negative when scrolled left).
    int GetScrollX() const { return scrollX_; }
    int GetCaretTextWidth() const { return caretTextWidth_; }
    // Right-hand margin kept free of the caret: 8, or the width of "W" with AutoSize.
    int GetMargin() const { return margin_; }
    const std::string& GetMaskedText() const { return maskedText_; }
    bool IsShiftDown() const { return shiftDown_ != 0; }
    bool IsCtrlDown() const { return ctrlDown_ != 0; }
    bool IsPointerSelecting() const { return pointerSelecting_ != 0; }
    // The caret blink phase: true while the caret is shown.
    bool IsCaretOn() const { return caretTimer_.IsOn(); }
    const CaretTimer& GetCaretTimer() const { return caretTimer_; }
    // Off in edits embedded in a multi-line editor, which scrolls itself.
    void SetKeepCaretVisible(bool keep) { keepCaretVisible_ = keep ? 1 : 0; }

    // Character stepping over any bytes: never 0 before the end, so a walk
    // over invalid text always ends.
    static int CharStep(const std::string& text, int pos);
    static int CharCount(const std::string& text);
    // Keeps the first n characters.
    static void TruncateChars(std::string& text, int n);
    // Word jumps for Ctrl+Right and Ctrl+Left: a word starts after a blank
    // (space or tab) that is followed by something else.
    static int WordRight(const std::string& text, int pos);
    static int WordLeft(const std::string& text, int pos);

    // Overridable slots.

    // The panel's properties, then "Text" (stored as it is, no onChange),
    // "Font", "AutoSize", "MaxLength", "InputType", "ShowHintWhenEmpty",
    // "ShowCaret", "AllowPaste", "CaretColor", "CaretBlinkTime",
    // "PasswordChar", "BackKeyDownSound", "BufferEndSound", "KeyDownSound".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // With AutoSize the height and margin follow Font; UpdateCaret; tells the
    // manager's caret-moved callback when the focused edit's caret moved.
    void Update() override;
    // The panel, the text (or the hint), the caret while focused, the selection.
    void Paint() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int button, int x, int y) override;
    void OnMouseUp(int button, int x, int y, bool cancelled) override;
    // Ctrl+C, Ctrl+V and Ctrl+X run Copy, Paste and Cut and nothing else (no
    // sound, no onKeyDown). Other keys edit and move the caret, extend the
    // selection while Shift is held, play the key sounds and fire onKeyDown.
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    // Inserts one typed character (replacing the selection); refused when it
    // would pass MaxLength characters. Fires onChar either way.
    void OnChar(const std::string& text) override;
    // A left double click selects everything (with AllowPaste); no handler.
    void OnDoubleClick(int button, int x, int y) override;

    // The selection to the clipboard (the mask when PasswordChar is set).
    virtual void Copy();
    // Copy, then the selection removed.
    virtual void Cut();
    // The clipboard's text (up to a NUL) replaces the selection; the result
    // is cut to MaxLength characters.
    virtual void Paste();
    // Selects the character at the caret (everything before the caret at
    // the end) and takes the focus.
    virtual void SelectAtCaret();
    virtual void ClearSelection();
    virtual bool HasSelection() const;
    // UpdateCaret, then onChange.
    virtual void OnTextChanged();
    virtual void DrawText();
    virtual void DrawCaret();
    virtual void DrawSelection();

    // Layout properties.
    std::string Text;
    TextStyle Font;
    bool AutoSize = true;
    // Most characters typing and pasting accept; 0 (or less) means no limit.
    int32_t MaxLength = 80;
    // Handed to the soft keyboard; never filters characters.
    int32_t InputType = 0;
    bool ShowHintWhenEmpty = false;
    bool ShowCaret = true;
    // Selection, the clipboard and its menu.
    bool AllowPaste = true;
    ::Color CaretColor{0.0f, 0.0f, 0.5f, 0.75f};
    // Seconds per blink phase; 0 or less keeps the caret steady.
    float CaretBlinkTime = 0.5f;
    // Shown once per character in place of the text when not empty.
    std::string PasswordChar;
    std::string KeyDownSound;
    std::string BackKeyDownSound;
    std::string BufferEndSound;

protected:
    ~Edit() override;

    // Told after every edit of Text by typing, keys and the clipboard (not
    // SetText): bytes [at, at + removed) were removed, or inserted bytes were
    // put at at. Offsets are those of the text at that moment.
    virtual void OnTextEdited(int /*at*/, int /*removed*/, int /*inserted*/) {}

    // The moving end of the selection alone, snapped like the caret.
    void SetSelEnd(int end) { selEnd_ = SnapToChar(Text, end); }

private:
    // Start of the character holding pos; 0 at or below 0, the length beyond it.
    static int SnapToChar(const std::string& text, int pos);
    // Start of the character before pos (pos on a boundary above 0).
    static int PrevChar(const std::string& text, int pos);
    static int CharsBefore(const std::string& text, int pos);

    // The ordered selection ends, held inside text; false without a selection.
    bool SelectionRange(const std::string& text, int& lo, int& hi) const;
    // DeleteSelection, reported as an edit; false without a selection.
    bool RemoveSelection(std::string& work);
    // Before typing or pasting: the caret snapped to a character, a selection
    // taken out of Text; answers whether there was one.
    bool RemoveSelectionForInsert();
    // Width of the first bytes of text in Font.
    int MeasureBytes(const std::string& text, size_t bytes);
    // Width of the mask of the first chars characters.
    int MaskPrefixWidth(int chars);
    const std::string& ShownText() const { return PasswordChar.empty() ? Text : maskedText_; }
    // Where the text starts, before its one-pixel indent.
    int TextOrigin(int textWidth) const;
    // Pen y of the text for the Font's alignment.
    int TextPenY() const;
    void RebuildMask() { maskedText_ = MaskText(Text); }
    void RefreshBlinkInterval();
    void WalkOwnProperties(PropertyWalk walk);
    // The clipboard menu for this edit, when allowed and installed.
    void AskClipboardMenu();
    void PlaySound(const std::string& sound);
    void ForgetPrefixWidths();

    int32_t caretTextWidth_ = 0;
    int32_t scrollX_ = 0;
    int32_t caret_ = 0;
    uint8_t shiftDown_ = 0;
    uint8_t ctrlDown_ = 0;
    uint8_t pointerSelecting_ = 0;
    uint8_t keepCaretVisible_ = 1;
    int32_t selAnchor_ = -1;
    int32_t selEnd_ = -1;
    int32_t margin_ = 8;
    CaretTimer caretTimer_;
    std::string maskedText_;
    int32_t caretX_ = 0;
    int32_t lastCaret_ = 0;
    // Widths of the shown text's prefixes by character count (-1: not
    // measured yet), kept while a pointer press selects so that the moves of
    // a drag measure little; for the shown text and font below.
    std::vector<int> prefixWidths_;
    std::string prefixWidthsText_;
    TextStyle prefixWidthsFont_;
};
