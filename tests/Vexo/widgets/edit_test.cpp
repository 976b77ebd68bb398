/*
 * Checks a single-line text field: stepping by character and word, typing, keys, clipboard, caret
 * placement, pointer selection, drawing and layout properties. The fixture sends input through a
 * control manager or calls the edit directly, and collects callbacks, sounds and menu requests for
 * comparison. Text is UTF-8: caret and selection are byte offsets, but limits and masks count
 * whole characters. Every byte measures 8 pixels, so positions can be worked out by hand. State
 * derived from the clock or the layout is refreshed by a frame or by UpdateCaret, so tests run one
 * of these before reading it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/spanedit.h"
#include "editfixture.h"
#include "tempfolder.h"

namespace {

using Ends = std::pair<int, int>;
using EditTest = EditFixture<Edit>;

// ---- character stepping ---------------------------------------------------

TEST(EditStepping, WordJumps)
{
    struct Case {
        std::string text;
        int pos, right, left;
    };
    // A word starts at a character that follows a blank, and a tab counts as a blank. Both jumps
    // look strictly beyond the position: from 3 in "ab cd", the start of the second word, right
    // finds no further word and goes to the end, 5. Positions outside the text are pulled to the
    // nearest end first.
    const Case cases[] = {
        {"ab cd", 0, 3, 0},
        {"ab cd", 3, 5, 0},
        {"ab cd", 5, 5, 3},
        {"ab cd", 1, 3, 0},      // below 2: always the start
        {"ab  cd", 0, 4, 0},     // a blank followed by a blank is no word start
        {"ab  cd", 6, 6, 4},
        {"a\tb c", 0, 2, 0},
        {"a\tb c", 5, 5, 4},
        {"a b c", 4, 5, 2},      // the blank just before pos - 1 still counts
        {"\xE4\xB8\xAD \xE6\x96\x87", 0, 4, 0},  // multibyte characters are never boundaries
        {"", 0, 0, 0},
        {"ab cd", 9, 5, 3},      // past the end
        {"ab cd", -4, 3, 0},
        {"ab ", 0, 3, 0},        // a trailing blank ends at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Edit::WordRight(c.text, c.pos), c.right) << c.text << " from " << c.pos;
        EXPECT_EQ(Edit::WordLeft(c.text, c.pos), c.left) << c.text << " from " << c.pos;
    }
}

TEST(EditStepping, CountsAndTruncatesWholeCharacters)
{
    struct Case {
        std::string text;
        int count;
        int keep;
        std::string kept;
    };
    // Counts are characters, not bytes: one letter, a three-byte character and another letter make
    // 3. A sequence cut short counts byte by byte, so each step moves at least one byte forward.
    // Strings with an embedded NUL give their length explicitly, as the literal would otherwise
    // end there.
    const Case cases[] = {
        {"abc", 3, 2, "ab"},
        {"a\xE4\xB8\xAD" "b", 3, 2, "a\xE4\xB8\xAD"},
        {"\xF0\x9F\x98\x80x", 2, 1, "\xF0\x9F\x98\x80"},
        {"abc", 3, 0, ""},
        {"abc", 3, 9, "abc"},
        // Bytes that start no valid sequence count one each.
        {"\xFF\xFE", 2, 1, "\xFF"},
        {"a\xE4\xB8", 3, 2, "a\xE4"},
        {std::string("a\0b", 3), 3, 2, std::string("a\0", 2)},
        {"", 0, 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Edit::CharCount(c.text), c.count) << c.text;
        // TruncateChars shortens its argument in place, so it works on a copy and the case text
        // stays usable in the failure message.
        std::string cut = c.text;
        Edit::TruncateChars(cut, c.keep);
        EXPECT_EQ(cut, c.kept) << c.text;
    }
}

// ---- construction and focus -----------------------------------------------

TEST_F(EditTest, ANewEditHasNoSelectionAndTakesTheFocus)
{
    // A new edit, separate from the fixture's, so that the constructor's own defaults are seen.
    auto fresh = RefPtr<Edit>::Adopt(new Edit);
    // Both ends at -1 mean no selection. Editing leaves 0 and 0 instead, which counts as none too,
    // so code should ask HasSelection and not compare with -1.
    EXPECT_EQ(Ends(fresh->GetSelAnchor(), fresh->GetSelEnd()), Ends(-1, -1));
    EXPECT_FALSE(fresh->HasSelection());
    EXPECT_TRUE(fresh->IsFocusable());
    EXPECT_EQ(fresh->MaxLength, 80);
    EXPECT_EQ(fresh->GetMargin(), 8);
    EXPECT_TRUE(fresh->GetCaretTimer().IsRunning());
    std::string untouched = "kept";
    // On failure the output string is left alone, so callers must check the result before using
    // it.
    EXPECT_FALSE(fresh->GetSelectedText(untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST_F(EditTest, OnlyEditsTakeTheFocus)
{
    auto button = MakeWidget<Button>(300, 20, 50, 20);
    manager.AddControl(button.Get());
    manager.SetFocus(nullptr);
    // Clearing the focus may itself be recorded, so the list is emptied after it.
    focusChanges.clear();

    manager.PointerDown(0, 310, 25);
    manager.PointerUp(0, 310, 25);
    // The press lands inside the button, which does not take the focus.
    EXPECT_EQ(manager.GetFocused(), nullptr);

    Down(4);
    Up(4);
    EXPECT_EQ(manager.GetFocused(), edit.Get());
    ASSERT_EQ(focusChanges.size(), 1u);
    EXPECT_EQ(focusChanges[0], edit.Get());

    manager.PointerDown(0, 310, 25);
    manager.PointerUp(0, 310, 25);
    // Clicking a control that cannot take the focus also removes it from the edit, and the
    // callback reports null.
    EXPECT_EQ(manager.GetFocused(), nullptr);
    EXPECT_EQ(focusChanges.back(), nullptr);
}

// ---- typing and the length limit ------------------------------------------

TEST_F(EditTest, TypingStopsAtMaxLength)
{
    struct Case {
        int maxLength;
        std::string typed;
        std::string expected;
    };
    // The limit counts characters: with 2, the first two three-byte characters fit and the text is
    // 6 bytes long. Zero and negative values both switch it off.
    const Case cases[] = {
        {80, std::string(81, 'x'), std::string(80, 'x')},
        {0, std::string(200, 'x'), std::string(200, 'x')},
        {-1, "abc", "abc"},  // a negative limit is no limit either
        {3, "abcd", "abc"},
        {2, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    for (const Case& c : cases) {
        Start("", 0);
        chars.clear();
        edit->MaxLength = c.maxLength;
        Type(c.typed);
        EXPECT_EQ(edit->Text, c.expected) << c.maxLength;
        // The caret is a byte offset, so it equals the byte size and not the character count.
        EXPECT_EQ(edit->GetCaret(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(changes, Edit::CharCount(c.expected)) << "a refused character changes nothing";
        // The callback reports the input, not the result, so it also fires for characters the
        // limit refuses.
        EXPECT_EQ(static_cast<int>(chars.size()), Edit::CharCount(c.typed)) << "onChar fires for each";
    }
}

TEST_F(EditTest, TypingReplacesTheSelection)
{
    Start("hello", 0);
    edit->SetSelection(1, 4);
    manager.Char("a");
    // Bytes 1 to 4, "ell", go and the new letter takes their place, with the caret behind it at 2.
    // Removing and inserting together count as one change.
    EXPECT_EQ(edit->Text, "hao");
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(Selection(), Ends(0, 0));
    EXPECT_EQ(changes, 1);
}

TEST_F(EditTest, ARefusedInsertStillRemovesTheSelection)
{
    Start("abc", 0);
    edit->MaxLength = 3;
    // The ends are given backwards, so the removal has to order them itself; it takes out the "b".
    edit->SetSelection(2, 1);
    edit->OnChar("xyz");
    // After the removal two characters are left, and three more would make 5 against a limit of 3.
    // The input is refused as a whole and not shortened to fit, so the one change reported is the
    // removal.
    EXPECT_EQ(edit->Text, "ac");
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Selection(), Ends(0, 0));
}

// ---- keys -----------------------------------------------------------------

TEST_F(EditTest, CtrlArrowsJumpWords)
{
    Start("ab cd", 0);
    Press(VK_END);
    Chord(VK_CONTROL, VK_LEFT);
    // From the end at 5 back to the start of "cd" at 3, then to 0, and the same stops on the way
    // forward.
    EXPECT_EQ(edit->GetCaret(), 3);
    Chord(VK_CONTROL, VK_LEFT);
    EXPECT_EQ(edit->GetCaret(), 0);
    Chord(VK_CONTROL, VK_RIGHT);
    EXPECT_EQ(edit->GetCaret(), 3);
    Chord(VK_CONTROL, VK_RIGHT);
    EXPECT_EQ(edit->GetCaret(), 5);
    // Releasing the key must clear the flag, or the next plain arrow would jump a word.
    EXPECT_FALSE(edit->IsCtrlDown());
}

TEST_F(EditTest, MultibyteCharactersMoveAndGoWhole)
{
    const std::string zhong = "\xE4\xB8\xAD";
    const std::string smile = "\xF0\x9F\x98\x80";
    Start("a" + zhong + "b" + smile, 0);
    Press(VK_END);
    // 1 + 3 + 1 + 4 = 9 bytes, though only four characters.
    EXPECT_EQ(edit->GetCaret(), 9);
    Press(VK_BACK);
    EXPECT_EQ(edit->Text, "a" + zhong + "b");
    Press(VK_LEFT);
    EXPECT_EQ(edit->GetCaret(), 4);
    Press(VK_BACK);
    EXPECT_EQ(edit->Text, "ab");
    // Three bytes were removed in front of the caret, which therefore moves from 4 to 1.
    EXPECT_EQ(edit->GetCaret(), 1);

    Start("a" + zhong + "b", 0);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_EQ(edit->GetCaret(), 4);
    // The caret goes from 4 back to 1 in one step, and Delete then removes all three bytes of the
    // character after it.
    Press(VK_LEFT);
    Press(VK_DELETE);
    EXPECT_EQ(edit->Text, "ab");
    // The caret never rests inside a character.
    Start("a" + zhong + "b", 0);
    // Both offsets fall inside the character at bytes 1 to 3 and are moved down to its start. A
    // caret left there would let the next edit split the character.
    for (int offset : {2, 3}) {
        edit->SetCaret(offset);
        EXPECT_EQ(edit->GetCaret(), 1) << offset;
    }
}

TEST_F(EditTest, ShiftArrowsSelectAndAPlainArrowCollapses)
{
    Start("abcdef", 2);
    manager.KeyDown(VK_SHIFT);
    Press(VK_RIGHT, 3);
    manager.KeyUp(VK_SHIFT);
    // The anchor stays at 2, where the caret was when selecting began, and the other end follows
    // the caret.
    EXPECT_EQ(Selection(), Ends(2, 5));
    EXPECT_EQ(Selected(), "cde");
    EXPECT_FALSE(edit->IsShiftDown());

    Press(VK_LEFT);
    EXPECT_EQ(Selection(), Ends(0, 0));
    EXPECT_FALSE(edit->HasSelection());
    // The arrow moves on from the caret at 5; it does not jump to an edge of the dropped
    // selection.
    EXPECT_EQ(edit->GetCaret(), 4);

    // Shift+Home selects back to the start.
    Chord(VK_SHIFT, VK_HOME);
    // The ends keep their direction, anchor first, so the second may be the smaller one. The
    // selected text is still read from low to high.
    EXPECT_EQ(Selection(), Ends(4, 0));
    EXPECT_EQ(Selected(), "abcd");

    // A Shift release without a selection leaves both ends at 0.
    Start("abcdef", 3);
    edit->ClearSelection();
    Press(VK_SHIFT);
    EXPECT_EQ(Selection(), Ends(0, 0));

    // Without AllowPaste nothing is selected.
    Start("abcdef", 2);
    // Despite its name, this setting also governs selecting with the keyboard.
    edit->AllowPaste = false;
    manager.KeyDown(VK_SHIFT);
    Press(VK_RIGHT, 2);
    manager.KeyUp(VK_SHIFT);
    EXPECT_FALSE(edit->HasSelection());
}

TEST_F(EditTest, AShiftAnchorStaysInsideTheText)
{
    // Shift held, no selection yet: Backspace removes a character under the anchor.
    Start("abc", 3);
    manager.KeyDown(VK_SHIFT);
    Press(VK_BACK);
    EXPECT_EQ(edit->Text, "ab");
    // The anchor was set at 3, but the text is now only two bytes long. It is pulled back to 2,
    // otherwise the selection would reach past the end of the text.
    EXPECT_EQ(Selection(), Ends(2, 2));
    Press(VK_LEFT);
    manager.KeyUp(VK_SHIFT);
    // With the anchor at 2 and the caret at 1, just the last letter is covered.
    EXPECT_EQ(Selected(), "b");
}

TEST_F(EditTest, BackspaceAndDeleteRemoveTheSelection)
{
    for (int key : {VK_BACK, VK_DELETE}) {
        Start("abcdef", 0);
        // A backwards selection of "bcd". Both keys remove it and nothing else, and the caret ends
        // at its lower end, 1.
        edit->SetSelection(4, 1);
        Press(key);
        EXPECT_EQ(edit->Text, "aef") << key;
        EXPECT_EQ(edit->GetCaret(), 1);
        EXPECT_EQ(Selection(), Ends(0, 0));
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(EditTest, CtrlCVXSkipOnKeyDown)
{
    struct Case {
        int key;
        bool handler;
    };
    // 99, 118 and 120 are the lower-case character codes of the same three letters, so either form
    // has to be taken as a clipboard key. Ctrl+A is the contrast: it is not consumed and reaches
    // the handler.
    const Case cases[] = {
        {VK_C, false}, {99, false}, {VK_V, false}, {118, false}, {VK_X, false}, {120, false}, {VK_A, true},
    };
    edit->KeyDownSound = "key";
    for (const Case& c : cases) {
        Start("abc", 0);
        edit->SetSelection(0, 3);
        // Set again for each case, because copying or cutting in the case before has overwritten
        // it.
        clipboard.Put("z");
        keyDowns.clear();
        sounds.clear();
        Chord(VK_CONTROL, c.key);
        // The Control key itself is reported each time; only the letter after it is held back.
        const std::vector<int> expected =
            c.handler ? std::vector<int>{VK_CONTROL, c.key} : std::vector<int>{VK_CONTROL};
        EXPECT_EQ(keyDowns, expected) << c.key;
        EXPECT_EQ(sounds, c.handler ? std::vector<std::string>{"key"} : std::vector<std::string>{}) << c.key;
    }
}

TEST_F(EditTest, KeySounds)
{
    struct Case {
        std::string text;
        int caret;
        int key;
        std::vector<std::string> sounds;
    };
    // The end sound depends on where the caret stands after the key. Backspace at 2 in "ab" leaves
    // "a" with the caret at its end, so both sounds play; Delete at 0 leaves "b" with the caret in
    // front, so only the first does. Arrow, Shift, Home and End keys have no key sound.
    const Case cases[] = {
        {"ab", 2, VK_A, {"key", "end"}},
        {"ab", 1, VK_A, {"key"}},
        {"", 0, VK_A, {"key", "end"}},
        {"ab", 0, VK_BACK, {}},          // nothing to remove
        {"ab", 2, VK_BACK, {"back", "end"}},
        {"ab", 2, VK_DELETE, {"end"}},   // nothing to remove, caret at the end
        {"ab", 0, VK_DELETE, {"back"}},
        {"ab", 1, VK_RIGHT, {"end"}},
        {"ab", 1, VK_LEFT, {}},
        {"ab", 1, VK_SHIFT, {}},
        {"ab", 1, VK_HOME, {}},
        {"ab", 1, VK_END, {"end"}},
    };
    edit->KeyDownSound = "key";
    edit->BackKeyDownSound = "back";
    edit->BufferEndSound = "end";
    for (const Case& c : cases) {
        Start(c.text, c.caret);
        sounds.clear();
        // A key press alone types nothing, since text arrives through Char, so the letter key
        // leaves text and caret as they were.
        manager.KeyDown(c.key);
        EXPECT_EQ(sounds, c.sounds) << c.text << " key " << c.key << " at " << c.caret;
        manager.KeyUp(c.key);
    }
    // Empty names are never played.
    edit->KeyDownSound.clear();
    edit->BufferEndSound.clear();
    sounds.clear();
    Press(VK_A);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(EditTest, KeysStopTheBlinkAndRestartIt)
{
    edit->CaretBlinkTime = 0.5f;
    // Hands the new blink time to the caret timer before the clock moves.
    Frame();
    Clock::Advance(500);
    // The caret changes state when a frame is run, not when the clock moves, so each advance is
    // followed by a frame.
    Frame();
    EXPECT_FALSE(edit->IsCaretOn());
    manager.KeyDown(VK_A);
    EXPECT_TRUE(edit->IsCaretOn());
    Clock::Advance(400);
    Frame();
    EXPECT_TRUE(edit->IsCaretOn()) << "the blink phase restarted at the key";
    Clock::Advance(100);
    // 400 + 100 milliseconds make the full half second since the key, so the caret goes off here.
    Frame();
    EXPECT_FALSE(edit->IsCaretOn());
}

TEST_F(EditTest, ATinyBlinkTimeCannotFloodTheCaretTimer)
{
    edit->CaretBlinkTime = 1e-9f;
    Frame();
    // The interval has a floor of 0.01 seconds. The hour below is then 360,000 intervals; with the
    // value as given it would be 3.6 trillion, and a timer that catches up on each of them would
    // hang the frame.
    EXPECT_FLOAT_EQ(edit->GetCaretTimer().GetInterval(), 0.01f);
    Clock::Advance(3600u * 1000u);
    Frame();
    // Getting here at all is the result being tested.
    SUCCEED();
}

// ---- clipboard ------------------------------------------------------------

TEST_F(EditTest, PasteKeepsTheLimit)
{
    struct Case {
        int maxLength;
        std::string clip;
        std::string text;
        int caret;
        std::string expected;
        int expectedCaret;
    };
    // Unlike typed input, pasted text is shortened to fit and not refused. With a limit of 5,
    // "xyz" put into "abcd" at 2 gives "abxyzcd", cut to "abxyz". The limit counts characters, so
    // three three-byte characters leave the caret at 9.
    const Case cases[] = {
        {80, std::string(100, 'p'), "", 0, std::string(80, 'p'), 80},
        {0, std::string(100, 'p'), "", 0, std::string(100, 'p'), 100},
        // The whole result is cut: what followed the caret is lost.
        {5, "xyz", "abcd", 2, "abxyz", 5},
        {3, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE5\x85\xB8", "", 0, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 9},
        // A NUL ends the pasted text.
        {80, std::string("ab\0cd", 5), "", 0, "ab", 2},
        {80, std::string("\0cd", 3), "xy", 1, "xy", 1},
    };
    for (const Case& c : cases) {
        Start(c.text, c.caret);
        edit->MaxLength = c.maxLength;
        clipboard.Put(c.clip);
        Chord(VK_CONTROL, VK_V);
        EXPECT_EQ(edit->Text, c.expected) << c.maxLength << " " << c.clip;
        EXPECT_EQ(edit->GetCaret(), c.expectedCaret);
        // A paste that leaves the text the same, as with a clipboard starting with NUL, must not
        // report a change.
        EXPECT_EQ(changes, c.expected == c.text ? 0 : 1);
    }
}

TEST_F(EditTest, PasteReplacesTheSelection)
{
    Start("hello", 0);
    edit->SetSelection(1, 4);
    clipboard.Put("EY");
    edit->Paste();
    EXPECT_EQ(edit->Text, "hEYo");
    // The caret ends behind the pasted text: start 1 plus two bytes. Removal and insertion are
    // reported as one change.
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(Selection(), Ends(0, 0));
    EXPECT_EQ(changes, 1);

    // An empty clipboard still removes the selection, and says so.
    Start("hello", 0);
    edit->SetSelection(0, 2);
    // The clipboard stays available but has no text to offer.
    clipboard.hasText = false;
    edit->Paste();
    EXPECT_EQ(edit->Text, "llo");
    EXPECT_EQ(changes, 1);
}

TEST_F(EditTest, CopyAndCut)
{
    Start("abcdef", 0);
    edit->SetSelection(1, 3);
    Chord(VK_CONTROL, VK_C);
    EXPECT_EQ(clipboard.text, "bc");
    EXPECT_EQ(edit->Text, "abcdef");

    edit->SetCaret(3);
    Chord(VK_CONTROL, VK_X);
    EXPECT_EQ(clipboard.text, "bc");
    EXPECT_EQ(edit->Text, "adef");
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(Selection(), Ends(0, 0));
    EXPECT_EQ(changes, 1);

    // Nothing selected: nothing copied, nothing cut.
    const int writes = clipboard.writes;
    // The number of writes is compared and not only the text, so that writing the same text again,
    // or an empty one, would be noticed.
    edit->Copy();
    edit->Cut();
    EXPECT_EQ(clipboard.writes, writes);
    EXPECT_EQ(edit->Text, "adef");

    // Without AllowPaste the clipboard is left alone.
    edit->AllowPaste = false;
    // A selection can still be set from code. The three calls below are therefore stopped by the
    // setting and not by a lack of selected text.
    edit->SetSelection(0, 2);
    clipboard.Put("zz");
    edit->Copy();
    edit->Cut();
    edit->Paste();
    EXPECT_EQ(clipboard.text, "zz");
    EXPECT_EQ(edit->Text, "adef");
}

TEST_F(EditTest, APasswordFieldCopiesItsMask)
{
    edit->PasswordChar = "*";
    Start("secret", 0);
    edit->SetSelection(1, 5);
    Chord(VK_CONTROL, VK_C);
    // Four characters are selected, so four mask characters reach the clipboard and the real text
    // does not leave the field.
    EXPECT_EQ(clipboard.text, "****");
    Chord(VK_CONTROL, VK_X);
    EXPECT_EQ(clipboard.text, "****");
    // The mask affects only what is copied; the removal works on the real text.
    EXPECT_EQ(edit->Text, "st");

    // The mask is one copy of PasswordChar per character.
    edit->PasswordChar = "#!";
    // Three characters, one of them three bytes long, each give the two-byte mask once. The masked
    // text can thus be longer or shorter than the real one, and offsets have to be converted
    // between them.
    EXPECT_EQ(edit->MaskText("a\xE4\xB8\xAD" "b"), "#!#!#!");
    edit->PasswordChar.clear();
    EXPECT_EQ(edit->MaskText("abc"), "");
}

TEST_F(EditTest, NoClipboardMeansNoClipboardAction)
{
    Start("abc", 0);
    edit->SetSelection(0, 3);
    {
        // Only the global instance counts; replace it and then drop it.
        ScriptedClipboard other;
        other.Put("zz");
    }
    // Guards the point of the test: the inner clipboard took over the global place when built and
    // left it empty when destroyed.
    ASSERT_EQ(Clipboard::Get(), nullptr);
    Chord(VK_CONTROL, VK_X);
    Chord(VK_CONTROL, VK_V);
    // Cutting without a clipboard must not remove the text, since it would be lost.
    EXPECT_EQ(edit->Text, "abc");
    Up(4, 1);
    // Even a right-button release asks for no menu, as its commands would have nothing to work
    // with.
    EXPECT_TRUE(MenuRequests().empty());
}

TEST_F(EditTest, SelectAtCaret)
{
    manager.SetFocus(nullptr);
    Start("ab\xE4\xB8\xAD", 2);
    edit->SelectAtCaret();
    // Selects from the caret to the end of the text.
    EXPECT_EQ(Selection(), Ends(2, 5));
    EXPECT_EQ(manager.GetFocused(), edit.Get());
    edit->SetCaret(5);
    edit->SelectAtCaret();
    // At the end there is nothing left to the right, so the whole text is selected instead.
    EXPECT_EQ(Selection(), Ends(0, 5));
}

// ---- caret placement ------------------------------------------------------

TEST_F(EditTest, TheCaretStaysInsideTheControl)
{
    struct Case {
        int hAlign;
        std::string password;
        std::string text;
        int caret;
        int caretX, scrollX;
    };
    const std::string twenty(20, 'w');  // 160 pixels in a 100-pixel edit
    // The caret may go no further than 100 - 8 = 92. Left-aligned, 20 letters put it at 160, so
    // the text scrolls by -68. Right-aligned, "abc" starts at 100 - 24 = 76, while 20 letters
    // start at -60 and scroll by +60 to show a caret at 0. In masked rows the position is that of
    // the mask: byte offset 5 is three characters, so 24 pixels.
    const Case cases[] = {
        {TextStyle::AlignLeft, "", "abc", 3, 24, 0},
        {TextStyle::AlignLeft, "", twenty, 20, 92, -68},
        {TextStyle::AlignLeft, "", twenty, 0, 0, 0},
        {TextStyle::AlignRight, "", "abc", 0, 76, 0},
        {TextStyle::AlignRight, "", "abc", 3, 92, -8},
        {TextStyle::AlignRight, "", twenty, 0, 0, 60},
        {TextStyle::AlignCenter, "", "abc", 3, 62, 0},
        {TextStyle::AlignCenter, "", twenty, 20, 92, -76},
        {TextStyle::AlignLeft, "*", "ab\xE4\xB8\xAD", 5, 24, 0},
        {TextStyle::AlignLeft, "##", "abc", 2, 32, 0},
        {TextStyle::AlignLeft, "", "ab\n", 3, 16, 0},  // the caret steps back over a final line feed
    };
    edit->Width = 100;
    for (const Case& c : cases) {
        edit->Font.hAlign = c.hAlign;
        edit->PasswordChar = c.password;
        Start(c.text, c.caret);
        // Text, alignment and mask are all in place before the frame works out caret and scroll.
        Frame();
        EXPECT_EQ(edit->GetMargin(), 8);
        EXPECT_EQ(edit->GetCaretX(), c.caretX) << c.hAlign << " " << c.text << " at " << c.caret;
        EXPECT_EQ(edit->GetScrollX(), c.scrollX) << c.hAlign << " " << c.text << " at " << c.caret;
    }
}

TEST_F(EditTest, TypingPastTheMarginHoldsTheCaretThere)
{
    edit->Width = 100;
    Frame();
    for (int i = 1; i <= 30; ++i) {
        manager.Char("m");
        Frame();
        // Up to 11 letters the caret follows the text, reaching 88. The twelfth would put it at
        // 96, so it stays at 92 and the text scrolls by -4.
        EXPECT_EQ(edit->GetCaretX(), std::min(8 * i, 100 - edit->GetMargin())) << i;
        EXPECT_EQ(edit->GetScrollX(), std::min(0, 92 - 8 * i)) << i;
    }
    // Without keepCaretVisible the text never scrolls.
    edit->SetKeepCaretVisible(false);
    Frame();
    // The real position after 30 letters, 30 x 8, far outside the 100-pixel edit.
    EXPECT_EQ(edit->GetCaretX(), 240);
    EXPECT_EQ(edit->GetScrollX(), 0);
}

TEST_F(EditTest, AutoSizeFollowsTheFont)
{
    Frame();
    // 19.7 is cut to a whole 19, not rounded up.
    EXPECT_EQ(edit->Height, 19);  // 16 x 1.2 + 0.5
    EXPECT_EQ(edit->GetMargin(), 8);
    edit->AutoSize = false;
    edit->Height = 40;
    Frame();
    EXPECT_EQ(edit->Height, 40);
}

TEST_F(EditTest, CharIndexAtXPicksTheNearestBoundary)
{
    struct Case {
        int hAlign;
        int x;
        int expected;
    };
    // "abcd" is 32 pixels; the edit is 200 wide.
    const Case cases[] = {
        {TextStyle::AlignLeft, -5, 0}, {TextStyle::AlignLeft, 4, 0},   {TextStyle::AlignLeft, 5, 1},
        {TextStyle::AlignLeft, 12, 1}, {TextStyle::AlignLeft, 13, 2},  {TextStyle::AlignLeft, 29, 4},
        {TextStyle::AlignLeft, 9999, 4},
        {TextStyle::AlignRight, 168, 0}, {TextStyle::AlignRight, 173, 1}, {TextStyle::AlignRight, 200, 4},
        {TextStyle::AlignCenter, 84, 0}, {TextStyle::AlignCenter, 89, 1}, {TextStyle::AlignCenter, 116, 4},
    };
    Start("abcd", 0);
    for (const Case& c : cases) {
        edit->Font.hAlign = c.hAlign;
        // Brings the stored text origin in line with the new alignment, which the lookup below
        // relies on.
        edit->UpdateCaret();
        EXPECT_EQ(edit->CharIndexAtX(c.x), c.expected) << c.hAlign << " x " << c.x;
    }
    edit->Font.hAlign = TextStyle::AlignLeft;
    edit->SetCaretFromX(9999);
    EXPECT_EQ(edit->GetCaret(), 4);

    // Scrolled: the boundaries move with the text.
    Start(std::string(40, 'w'), 40);
    edit->UpdateCaret();
    // 40 letters take 320 pixels and the caret is held at 200 - 8 = 192, so the scroll is -128. At
    // x 0 the text is therefore at pixel 128, which is letter 16.
    ASSERT_EQ(edit->GetScrollX(), 192 - 320);
    EXPECT_EQ(edit->CharIndexAtX(192), 40);
    EXPECT_EQ(edit->CharIndexAtX(0), 16);

    // Multibyte: only character boundaries come back.
    Start("a\xE4\xB8\xAD" "b", 0);
    edit->UpdateCaret();
    // The character covers 8 to 32 pixels, so its middle is 20. That point still belongs to the
    // boundary before it, and 21 to the one behind it.
    EXPECT_EQ(edit->CharIndexAtX(20), 1);
    EXPECT_EQ(edit->CharIndexAtX(21), 4);
}

TEST_F(EditTest, MeasurePrefixSnapsItsOffset)
{
    struct Case {
        int offset, snapped, width;
    };
    // "a" + three-byte character + "b": 5 bytes of 8 pixels.
    const Case cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 1, 8}, {2, 1, 8}, {3, 1, 8}, {4, 4, 32}, {9, 5, 40}};
    for (const Case& c : cases) {
        int width = -1;
        // The offset is passed by reference and corrected in place, hence the copy.
        int offset = c.offset;
        edit->MeasurePrefix("a\xE4\xB8\xAD" "b", width, offset);
        EXPECT_EQ(offset, c.snapped) << c.offset;
        EXPECT_EQ(width, c.width) << c.offset;
    }
}

TEST_F(EditTest, SetTextNotifiesOnlyAChange)
{
    Start("same", 2);
    edit->SetSelection(0, 2);
    edit->SetText("same");
    EXPECT_EQ(changes, 0);
    // The selection is dropped even though the text is the same and no change is reported.
    EXPECT_EQ(Selection(), Ends(-1, -1));
    EXPECT_EQ(edit->GetCaret(), 2);

    edit->SetText("x");
    EXPECT_EQ(changes, 1);
    // The old caret at 2 lies beyond the new one-byte text.
    EXPECT_EQ(edit->GetCaret(), 1) << "pulled back inside the text";
}

TEST_F(EditTest, TheCaretMovedCallbackFires)
{
    Start("abc", 0);
    Frame();
    // Drops what setting up the text has reported, so that only the moves below count.
    caretMoves.clear();
    Press(VK_END);
    Frame();
    ASSERT_EQ(caretMoves.size(), 1u);
    // The callback receives the control and the new byte offset, and fires in the frame after the
    // move.
    EXPECT_EQ(caretMoves[0], std::make_pair(static_cast<Control*>(edit.Get()), 3));
    Frame();
    EXPECT_EQ(caretMoves.size(), 1u) << "only when the caret moved";

    // Typing and removing report the caret themselves (no callback).
    manager.Char("d");
    Press(VK_BACK);
    Frame();
    // Typing took the caret to 4 and Backspace brought it back to 3, with neither step reported.
    EXPECT_EQ(caretMoves.size(), 1u);

    Press(VK_LEFT);
    Frame();
    ASSERT_EQ(caretMoves.size(), 2u);
    EXPECT_EQ(caretMoves[1].second, 2);

    // Not while another control has the focus.
    manager.SetFocus(nullptr);
    edit->SetCaret(0);
    // This frame takes note of the move without reporting it. Getting the focus back later must
    // not announce it belatedly.
    Frame();
    manager.SetFocus(edit.Get());
    Frame();
    EXPECT_EQ(caretMoves.size(), 2u);
}

// ---- pointer --------------------------------------------------------------

TEST_F(EditTest, DraggingSelectsFromTheFirstMove)
{
    Start("abcdefgh", 0);
    Press(VK_END);
    manager.Char("i");  // right after typing
    Down(20);
    EXPECT_EQ(edit->GetCaret(), 2);
    // A press alone only places the caret, and 20 pixels is the middle of the third letter, so it
    // goes to 2.
    EXPECT_EQ(Selection(), Ends(-1, -1));
    EXPECT_EQ(manager.GetCapture(), edit.Get());
    Move(44);
    // The anchor is taken at the first move, not at the press, so it is 5 and not 2.
    EXPECT_EQ(Selection(), Ends(5, 5));
    Move(60);
    EXPECT_EQ(Selection(), Ends(5, 7));
    // While dragging, the edit reports Shift as held, so caret moves extend the selection; the
    // release must take this back.
    EXPECT_TRUE(edit->IsShiftDown());
    // Moves reach the edit wherever the pointer goes.
    Move(-30);
    // Left of the edit the caret stops at 0, and the anchor does not move.
    EXPECT_EQ(Selection(), Ends(5, 0));
    Move(60);

    // Released inside the selection: the clipboard menu.
    Up(50);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // 50 pixels is nearest to offset 6, which lies within 5 to 7. The selection is kept for the
    // menu to work on.
    EXPECT_EQ(edit->GetCaret(), 6);
    ASSERT_EQ(MenuRequests().size(), 1u);
    EXPECT_EQ(MenuRequests()[0], edit.Get());
    EXPECT_EQ(Selection(), Ends(5, 7));
    EXPECT_FALSE(edit->IsShiftDown());

    // Released outside: the selection goes.
    Down(44);
    Move(44);
    Move(60);
    EXPECT_EQ(Selection(), Ends(5, 7));
    Up(4);
    // 4 pixels gives offset 0, outside the selection, so it is cleared and no menu is requested.
    EXPECT_EQ(Selection(), Ends(-1, -1));
    EXPECT_EQ(edit->GetCaret(), 0);
    EXPECT_EQ(MenuRequests().size(), 1u);
}

TEST_F(EditTest, ADragMeasuresAgainWhenTheShownTextChanges)
{
    Start("abcdefgh", 0);
    Down(4);
    Move(4);
    Move(20);
    EXPECT_EQ(edit->GetCaret(), 2);
    // Masked with two bytes a character, each character is 16 pixels wide.
    edit->PasswordChar = "##";
    Move(20);
    // The pointer has not moved, but with 16 pixels a character the nearest boundary is now 1.
    // Widths kept from before the mask was set would still give 2.
    EXPECT_EQ(edit->GetCaret(), 1);
    Move(56);
    // 56 is halfway between 48 and 64, so the lower boundary, 3, is taken.
    EXPECT_EQ(edit->GetCaret(), 3);
    Up(56);
}

TEST_F(EditTest, ShiftClickExtendsAndRightReleaseAsksForTheMenu)
{
    Start("abcdefgh", 2);
    manager.KeyDown(VK_SHIFT);
    Down(44);
    // The anchor is the old caret, so a click with Shift held extends from 2 to the pressed offset
    // without a drag.
    EXPECT_EQ(Selection(), Ends(2, 5));
    Up(44);
    manager.KeyUp(VK_SHIFT);
    // The release is at the edge of the selection, which counts as inside it.
    EXPECT_EQ(MenuRequests().size(), 1u);

    Down(4, 1);
    Up(4, 1);
    EXPECT_EQ(MenuRequests().size(), 2u);

    edit->AllowPaste = false;
    Up(4, 1);
    // With AllowPaste off, neither the right button nor a drag leads to a menu, and the drag
    // selects nothing.
    EXPECT_EQ(MenuRequests().size(), 2u);
    Down(4);
    Move(40);
    EXPECT_FALSE(edit->HasSelection());
    Up(40);
    EXPECT_EQ(MenuRequests().size(), 2u);
}

TEST_F(EditTest, APressOnAnUnfocusedEditOnlyMovesTheCaret)
{
    Start("abcdefgh", 0);
    edit->SetSelection(1, 3);
    manager.SetFocus(nullptr);
    Down(20);
    EXPECT_EQ(edit->GetCaret(), 2);
    // A press before the edit has the focus leaves the selection alone and starts no drag, so the
    // pointer is not captured either.
    EXPECT_EQ(Selection(), Ends(1, 3));
    EXPECT_FALSE(edit->IsPointerSelecting());
    EXPECT_EQ(manager.GetCapture(), nullptr);
    Up(20);
    // By the release the edit has the focus, so the next press can begin a selection.
    EXPECT_EQ(manager.GetFocused(), edit.Get());
}

TEST_F(EditTest, ADoubleClickSelectsAll)
{
    for (bool allowPaste : {true, false}) {
        Start("abc de", 1);
        edit->ClearSelection();
        edit->AllowPaste = allowPaste;
        Down(4);
        Up(4);
        // The manager takes screen coordinates, hence the edit's own position is added. The press
        // and release before it and the release after it make up a whole double click; the last
        // release must not drop the new selection.
        manager.DoubleClick(0, edit->Left + 4, edit->Top + 5);
        Up(4);
        EXPECT_EQ(Selection(), allowPaste ? Ends(0, 6) : Ends(-1, -1)) << allowPaste;
        // The edit uses the double click itself and does not pass it to the handler, whether or
        // not it selects.
        EXPECT_EQ(doubleClicks, 0);
    }
}

// ---- drawing --------------------------------------------------------------

TEST_F(EditTest, PaintsTheTextCaretAndSelection)
{
    // A transparent background draws no fill, so the rectangles counted below are just the caret
    // and the highlight.
    edit->Color = Color(0, 0, 0, 0);
    edit->CaretColor = Color(1, 0, 0, 1);
    Start("abcd", 4);
    Frame();
    display.ClearCalls();
    edit->Paint();
    const auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, "abcd");
    // The text starts one pixel in from the edit's corner at (10, 20).
    EXPECT_EQ(texts[0].first, (std::vector<int>{11, 21}));
    auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // The caret is 3 pixels wide, covers the full height and stands at the left edge plus 4 x 8.
    EXPECT_EQ(fills[0].ints, (std::vector<int>{10 + 32, 20, 3, 19}));
    EXPECT_EQ(fills[0].color, Canvas::PackColor(Color(1, 0, 0, 1)));

    // The selection: highlight from origin + 1 + lo, the selected text redrawn over it.
    edit->SetSelection(1, 3);
    display.ClearCalls();
    edit->Paint();
    fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 2u);
    // The highlight starts one letter in and covers two, 16 pixels. It comes after the caret in
    // the list, and the selected part of the text is then drawn again over it.
    EXPECT_EQ(fills[1].ints, (std::vector<int>{10 + 1 + 8, 20, 16, 19}));
    // The highlight is the caret colour with 0.3 added to red, green and blue.
    EXPECT_EQ(fills[1].color, Canvas::PackColor(Color(1.3f, 0.3f, 0.3f, 1)));
    const auto redrawn = TextOuts();
    ASSERT_EQ(redrawn.size(), 2u);
    EXPECT_EQ(redrawn[1].second, "bc");
    EXPECT_EQ(redrawn[1].first, (std::vector<int>{19, 21}));
    uint32_t textColor = 0, shadow = 0;
    display.GetTextColors(textColor, shadow);
    // With a red caret the selected text is drawn in cyan, its complement, so it stands out from
    // the highlight.
    EXPECT_EQ(textColor, Canvas::PackColor(Color(0, 1, 1, 1)));

    // Unfocused: no caret; blinking: no caret in the off phase.
    manager.SetFocus(nullptr);
    edit->ClearSelection();
    display.ClearCalls();
    edit->Paint();
    EXPECT_EQ(display.Count("FillRect"), 0);
}

TEST_F(EditTest, APasswordFieldDrawsItsMask)
{
    edit->PasswordChar = "*";
    Start("pass", 4);
    Frame();
    display.ClearCalls();
    edit->Paint();
    const auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, "****");
}

TEST_F(EditTest, TheHintShowsOnlyWhileEmptyAndEnabled)
{
    struct Case {
        std::string text;
        bool enabled, showHint, focused;
        std::vector<std::string> drawn;
    };
    // The focus makes no difference to the hint. A disabled or unwanted hint leaves an empty field
    // with no text drawn at all.
    const Case cases[] = {
        {"", true, true, true, {"type here"}},
        {"", true, true, false, {"type here"}},
        {"x", true, true, true, {"x"}},
        {"", false, true, false, {}},
        {"", true, false, true, {}},
    };
    edit->Hint = "type here";
    for (const Case& c : cases) {
        Start(c.text, 0);
        edit->ShowHintWhenEmpty = c.showHint;
        edit->Enabled = c.enabled;
        manager.SetFocus(c.focused ? edit.Get() : nullptr);
        display.ClearCalls();
        edit->Paint();
        std::vector<std::string> drawn;
        for (const auto& t : TextOuts()) drawn.push_back(t.second);
        EXPECT_EQ(drawn, c.drawn) << c.text << c.enabled << c.showHint << c.focused;
        // Only the rows that draw the hint are checked for its colour, a half-transparent white;
        // ordinary text uses the font's own.
        if (drawn == std::vector<std::string>{"type here"}) {
            uint32_t textColor = 0, shadow = 0;
            display.GetTextColors(textColor, shadow);
            EXPECT_EQ(textColor, Canvas::PackColor(Color(1, 1, 1, 0.5f)));
        }
    }
}

TEST_F(EditTest, TextPenFollowsTheAlignment)
{
    struct Case {
        int hAlign, vAlign;
        std::vector<int> at;  // where the display is asked to draw "ab" (16 x 16)
    };
    // Edit at (10, 20), 200 x 19.
    const Case cases[] = {
        {TextStyle::AlignLeft, TextStyle::VAlignNone, {11, 21}},
        {TextStyle::AlignLeft, TextStyle::VAlignTop, {11, 21}},
        {TextStyle::AlignLeft, TextStyle::VAlignBottom, {11, 20 + 20 - 16}},
        {TextStyle::AlignLeft, TextStyle::VAlignCenter, {11, 20 + 10 - 8}},
        {TextStyle::AlignRight, TextStyle::VAlignNone, {10 + 201 - 16, 21}},
        {TextStyle::AlignCenter, TextStyle::VAlignNone, {10 + 101 - 8, 20 + 10 - 8}},
    };
    // Lets the automatic height settle at 19 before the vertical positions are worked out.
    Frame();
    for (const Case& c : cases) {
        edit->Font.hAlign = c.hAlign;
        edit->Font.vAlign = c.vAlign;
        Start("ab", 0);
        edit->UpdateCaret();
        display.ClearCalls();
        edit->DrawText();
        const auto texts = TextOuts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].first, c.at) << c.hAlign << " " << c.vAlign;
    }
}

// ---- bad input ------------------------------------------------------------

TEST_F(EditTest, InvalidTextNeverStallsEditing)
{
    // Incomplete sequences, stray bytes and an embedded NUL. The risk is a step of zero bytes,
    // which would leave the caret stuck or a loop running for good.
    const std::string texts[] = {
        "\xFF",
        "\xE4\xB8",
        "a\x80\x80" "b",
        "\xF0\x9F\x98",
        std::string("a\0b", 3),
        "\xE2\x80\x8D\xE2\x80\x8D",
        "x\xC0\xAF\xED\xA0\x80y",
    };
    for (const std::string& text : texts) {
        Start(text, 0);
        const int size = static_cast<int>(text.size());
        Press(VK_END);
        EXPECT_EQ(edit->GetCaret(), size);
        // A character takes at least one byte, so size + 1 presses are enough to cross the whole
        // text; the surplus presses must do nothing at the edge.
        Press(VK_LEFT, size + 1);
        EXPECT_EQ(edit->GetCaret(), 0);
        Press(VK_RIGHT, size + 1);
        EXPECT_EQ(edit->GetCaret(), size);
        Chord(VK_CONTROL, VK_LEFT);
        Chord(VK_CONTROL, VK_RIGHT);
        EXPECT_EQ(edit->CharIndexAtX(9999), size);
        manager.KeyDown(VK_SHIFT);
        Press(VK_HOME);
        manager.KeyUp(VK_SHIFT);
        edit->Copy();
        Frame();
        Press(VK_END);
        // Limited to size + 1 rounds, so a Backspace that removes nothing makes the check below
        // fail instead of looping forever.
        for (int i = 0; i <= size && !edit->Text.empty(); ++i)
            Press(VK_BACK);
        EXPECT_EQ(edit->Text, "");
        EXPECT_EQ(edit->GetCaret(), 0);
    }
}

TEST_F(EditTest, LongTexts)
{
    std::string longText;
    for (int i = 0; i < 1000; ++i) longText += "words \xE4\xB8\xAD ";  // 10 bytes a round
    edit->MaxLength = 80;
    Start(longText, 0);
    // The text holds 8000 characters in 10,000 bytes, well past the limit of 80, which applies to
    // user input only.
    EXPECT_EQ(edit->Text.size(), 10000u) << "SetText is not limited";
    Press(VK_END);
    Frame();
    EXPECT_EQ(edit->GetCaretX(), 200 - 8);
    manager.Char("x");
    EXPECT_EQ(edit->Text.size(), 10000u) << "typing is";
    Chord(VK_CONTROL, VK_LEFT);
    // The last round starts at 9990 and its three-byte character at 9996. It follows a blank, so
    // it is the start of the last word.
    EXPECT_EQ(edit->GetCaret(), 9996);
    Down(100);
    Move(150);
    Up(150);
    Press(VK_HOME);
    Press(VK_DELETE);
    // Home drops the selection left by the drag, so Delete removes one letter and not a range.
    EXPECT_EQ(edit->Text.size(), 9999u);
    Frame();

    edit->MaxLength = 0;
    clipboard.Put(longText);
    edit->Paste();
    // 9999 + 10,000 bytes: with a limit of 0 the paste is not shortened.
    EXPECT_EQ(edit->Text.size(), 19999u);
}

// ---- layout ---------------------------------------------------------------

class EditLayout : public EditTest {
protected:
    // The base fixture goes first, as it builds the manager and the edit; the cache is added on
    // top and withdrawn first in TearDown.
    void SetUp() override
    {
        EditTest::SetUp();
        TextureCache::SetCurrent(&cache_);
    }
    void TearDown() override
    {
        // Has to happen while cache_ still exists, which the destructor of this fixture no longer
        // guarantees.
        TextureCache::SetCurrent(nullptr);
        EditTest::TearDown();
    }
    TextureCache cache_;
    TempFolder folder_;
};

TEST_F(EditLayout, PropertiesAreRegisteredInOrderAndApplied)
{
    YRProject project(&manager);
    std::unique_ptr<YRObject> object = YRObject::Create(&project, YRTypeName::kEdit, "Name");
    ASSERT_NE(object, nullptr);
    const char* names[] = {"Text", "Font", "AutoSize", "MaxLength", "InputType", "ShowHintWhenEmpty", "ShowCaret",
                           "AllowPaste", "CaretColor", "CaretBlinkTime", "PasswordChar", "BackKeyDownSound",
                           "BufferEndSound", "KeyDownSound"};
    // The edit's own properties follow directly after Glyph, the last of the inherited ones. If
    // Glyph were missing and its index came back as -1, this would be 0 and the check below would
    // stop the test.
    const int first = object->FindProperty("Glyph") + 1;
    ASSERT_GT(first, 0);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(object->GetProperty(first + i)->GetName(), names[i]);
    EXPECT_EQ(object->PropertyNamed("MaxLength")->GetInt(), 80);
    EXPECT_EQ(object->PropertyNamed("CaretBlinkTime")->GetFloat(), 0.5f);
    EXPECT_EQ(object->PropertyNamed("KeyDownSound")->GetKind(), PROP_FILE);

    auto* made = object->GetControlAs<Edit>();
    ASSERT_NE(made, nullptr);
    int notified = 0;
    ControlHandlers block;
    block.listener = this;
    block.onChange = [&](Control*) { ++notified; };
    made->handlers = block;
    // Setting a property does not touch the control yet; the values arrive together in
    // ApplyProperties.
    object->PropertyNamed("Text")->SetString("from layout");
    object->PropertyNamed("MaxLength")->SetInt(12);
    object->PropertyNamed("PasswordChar")->SetString("*");
    object->PropertyNamed("CaretColor")->SetColor(Color(0, 1, 0, 1));
    object->PropertyNamed("KeyDownSound")->SetString("snd/key.wav");
    object->ApplyProperties();
    EXPECT_EQ(made->Text, "from layout");
    // The handler was installed before applying, so a change reported during loading would have
    // been counted.
    EXPECT_EQ(notified, 0) << "the layout's text is stored as it is";
    EXPECT_EQ(made->MaxLength, 12);
    // "from layout" has 11 characters, the blank included, so the mask has 11 as well.
    EXPECT_EQ(made->GetMaskedText(), "***********");
    EXPECT_EQ(made->CaretColor, Color(0, 1, 0, 1));
    EXPECT_EQ(made->KeyDownSound, "snd/key.wav");
}

TEST_F(EditLayout, ProjectsCreateSpanEditsAndCopiesPlainEdits)
{
    folder_.Write("form.xml",
                  "<?xml version='1.0'?>\r\n<YRProject>\r\n  <Objects>\r\n"
                  "    <Object><Name>User</Name><Type>11</Type><Property>\r\n"
                  "      <Left>5</Left><Top>6</Top><Width>120</Width><Height>20</Height>\r\n"
                  "      <Text>guest</Text><MaxLength>16</MaxLength><PasswordChar>*</PasswordChar>\r\n"
                  "      <AllowPaste>false</AllowPaste><BufferEndSound>snd/end.wav</BufferEndSound>\r\n"
                  "    </Property></Object>\r\n  </Objects>\r\n</YRProject>\r\n");
    YRProject project(&manager);
    ASSERT_TRUE(project.LoadXml(folder_ / "form.xml"));
    // Type 11 read from a file becomes the derived edit, and a lookup for that exact class
    // succeeds.
    auto* user = project.FindControl<SpanEdit>("User");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Text, "guest");
    EXPECT_EQ(user->MaxLength, 16);
    EXPECT_EQ(user->PasswordChar, "*");
    EXPECT_FALSE(user->AllowPaste);
    EXPECT_EQ(user->BufferEndSound, "snd/end.wav");
    EXPECT_EQ(user->Width, 120);

    YRObject copy(*project.FindObject("User"));
    // Copying the object does not keep the derived class: the new control is a plain Edit with the
    // same property values. Code that copies objects must not expect a SpanEdit back.
    EXPECT_EQ(copy.GetControlAs<SpanEdit>(), nullptr);
    auto* plain = copy.GetControlAs<Edit>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Text, "guest");
}

}  // namespace
