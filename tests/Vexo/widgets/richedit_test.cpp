// The multi-line editor: key, character, pointer and clipboard scripts
// through a control manager on the recording display (8 x 16 pixels a byte,
// 81 pixels wide, so ten bytes fit a line and eleven do not), its layout properties, its
// drawing, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/richeditline.h"
#include "editfixture.h"

namespace {

using Strings = std::vector<std::string>;

class RichEditTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        Clock::SetManual(true);
        // One pixel over ten bytes: a head exactly as wide as the widget is cut.
        rich = MakeWidget<RichEdit>(10, 20, 81, 64);
        rich->AutoLineHeight = false;
        rich->LineHeight = 16;
        ControlHandlers block;
        block.listener = this;
        block.onChange = [this](Control*) { ++changes; };
        block.onKeyDown = [this](Control*, int key) { ownerKeys.push_back(key); };
        rich->handlers = block;
        manager.AddControl(rich.Get());
        rich->SetFocus();
    }
    void TearDown() override
    {
        rich = nullptr;
        Clock::SetManual(false);
        WidgetTest::TearDown();
    }

    RichEditLine* Editor() const { return rich->GetLineEditor(); }
    Strings Lines() const { return rich->Lines.Lines(); }
    // (current line, caret)
    std::pair<int, int> Caret() const { return {rich->GetCurrentLine(), Editor()->GetCaret()}; }

    // Lines in place, wrapped, with the caret on line at offset; nothing told.
    void Start(Strings lines, int line, int offset)
    {
        rich->Lines.Lines() = std::move(lines);
        rich->WrapAll();
        rich->SetCurrentLine(line, offset);
        changes = 0;
        ownerKeys.clear();
    }
    void Press(int key)
    {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    void Chord(int modifier, int key)
    {
        manager.KeyDown(modifier);
        Press(key);
        manager.KeyUp(modifier);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            manager.Char(std::string(1, c));
    }
    // A left click at (x, y) inside the editor.
    void Click(int x, int y)
    {
        manager.PointerDown(0, rich->Left + x, rich->Top + y);
        manager.PointerUp(0, rich->Left + x, rich->Top + y);
    }
    std::string Copied()
    {
        clipboard.text.clear();
        Chord(VK_CONTROL, VK_C);
        return clipboard.text;
    }

    ScriptedClipboard clipboard;
    ControlManager manager;
    RefPtr<RichEdit> rich;
    int changes = 0;
    std::vector<int> ownerKeys;
};

TEST_F(RichEditTest, StartsWithOneEmptyLineAndTheEditorHoldsTheFocus)
{
    EXPECT_EQ(Lines(), Strings{""});
    EXPECT_TRUE(rich->IsEmpty());
    EXPECT_EQ(manager.GetFocused(), Editor());
    EXPECT_FALSE(rich->IsFocusable());
    EXPECT_TRUE(Editor()->Visible);
    EXPECT_FALSE(rich->GetSelectionPainter()->Visible);
    EXPECT_EQ(Editor()->MaxLength, 16383);

    Type("a");
    EXPECT_FALSE(rich->IsEmpty());
    EXPECT_EQ(Lines(), Strings{"a"});
    EXPECT_EQ(changes, 1);

    rich->Clear();
    EXPECT_TRUE(rich->IsEmpty());
    EXPECT_EQ(rich->Lines.Count(), 0);
    EXPECT_EQ(Editor()->Text, "");
    // Typing into an editor without lines makes the first one.
    Type("xy");
    EXPECT_EQ(Lines(), Strings{"xy"});
}

TEST_F(RichEditTest, EnterSplitsALineAndBackspaceJoinsItAgain)
{
    Type("abcd");
    Press(VK_LEFT);
    Press(VK_LEFT);
    changes = 0;
    ownerKeys.clear();
    Press(VK_RETURN);
    EXPECT_EQ(Lines(), (Strings{"ab\n", "cd"}));
    EXPECT_EQ(Caret(), std::make_pair(1, 0));
    EXPECT_EQ(Editor()->Text, "cd");
    EXPECT_EQ(changes, 1) << "one notification a key";

    Press(VK_BACK);
    EXPECT_EQ(Lines(), Strings{"abcd"});
    EXPECT_EQ(Caret(), std::make_pair(0, 2));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(ownerKeys.empty()) << "handled keys do not reach onKeyDown";

    // Enter before a line feed and at the very end.
    Start({"ab\n", "cd"}, 0, 2);
    Press(VK_RETURN);
    EXPECT_EQ(Lines(), (Strings{"ab\n", "\n", "cd"}));
    EXPECT_EQ(Caret(), std::make_pair(1, 0));
    Start({"ab"}, 0, 2);
    Press(VK_RETURN);
    EXPECT_EQ(Lines(), (Strings{"ab\n", ""}));
    Type("c");
    EXPECT_EQ(Lines(), (Strings{"ab\n", "c"}));
}

TEST_F(RichEditTest, TypingWrapsAndTheCaretFollowsOntoTheNextLine)
{
    Type("hello worl");
    EXPECT_EQ(Lines(), Strings{"hello worl"}) << "ten bytes fit exactly";
    ownerKeys.clear();
    Type("d");
    EXPECT_EQ(Lines(), (Strings{"hello ", "world"}));
    EXPECT_EQ(Caret(), std::make_pair(1, 5));
    EXPECT_EQ(Editor()->Text, "world");
    // The caret moved on as by a Down key, which reaches onKeyDown.
    EXPECT_EQ(ownerKeys, std::vector<int>{VK_DOWN});
    Type("!");
    EXPECT_EQ(Lines(), (Strings{"hello ", "world!"}));

    // Typing at the start of a paragraph pushes its words down.
    Start({"aa bb cc dd ee"}, 0, 0);
    EXPECT_EQ(Lines(), (Strings{"aa bb cc ", "dd ee"}));
    Type("xy");
    EXPECT_EQ(Lines(), (Strings{"xyaa bb ", "cc dd ee"}));
    EXPECT_EQ(Caret(), std::make_pair(0, 2));
    EXPECT_EQ(rich->Lines.GetText(false), "xyaa bb cc dd ee");
}

TEST_F(RichEditTest, ShorteningALinePullsTheParagraphUp)
{
    Start({"aa bb cc dd"}, 0, 2);
    ASSERT_EQ(Lines(), (Strings{"aa bb cc ", "dd"}));
    Press(VK_BACK);
    EXPECT_EQ(Lines(), Strings{"a bb cc dd"});
    EXPECT_EQ(Caret(), std::make_pair(0, 1));

    // Delete before a line feed keeps the paragraph's end where it is.
    Start({"abc\n", "def"}, 0, 1);
    Press(VK_DELETE);
    EXPECT_EQ(Lines(), (Strings{"ac\n", "def"}));
    // Delete on the line feed joins the paragraphs.
    Press(VK_RIGHT);
    Press(VK_DELETE);
    EXPECT_EQ(Lines(), Strings{"acdef"});
    EXPECT_EQ(Caret(), std::make_pair(0, 2));
}

TEST_F(RichEditTest, DeleteAtTheEndOfAWrappedLineLosesNothing)
{
    Start({"hello world"}, 0, 6);
    ASSERT_EQ(Lines(), (Strings{"hello ", "world"}));
    Press(VK_DELETE);
    EXPECT_EQ(rich->Lines.GetText(false), "hello world");
    EXPECT_EQ(Editor()->Text, rich->Lines[static_cast<size_t>(rich->GetCurrentLine())]);
}

TEST_F(RichEditTest, CursorKeysCrossLines)
{
    struct Case {
        const char* name;
        int line, offset, key;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"Right at a line feed goes to the next line", 0, 2, VK_RIGHT, {1, 0}},
        {"Right inside a line stays", 0, 1, VK_RIGHT, {0, 2}},
        {"Right at the end of the last line stays", 2, 2, VK_RIGHT, {2, 2}},
        {"Left at a line start goes before the line feed", 1, 0, VK_LEFT, {0, 2}},
        {"Left at the start of the first line stays", 0, 0, VK_LEFT, {0, 0}},
        {"Up keeps the byte offset", 2, 2, VK_UP, {1, 2}},
        {"Up on the first line stays", 0, 1, VK_UP, {0, 1}},
        {"Down holds the offset to the line", 1, 4, VK_DOWN, {2, 2}},
        {"Down on the last line stays", 2, 1, VK_DOWN, {2, 1}},
        {"Backspace at the start of the first line", 0, 0, VK_BACK, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"ab\n", "cdef\n", "gh"}, c.line, c.offset);
        Press(c.key);
        Editor()->UpdateCaret();
        EXPECT_EQ(Caret(), c.expected);
        EXPECT_EQ(rich->Lines.GetText(false), "ab\ncdef\ngh");
        EXPECT_EQ(Editor()->Text, rich->Lines[static_cast<size_t>(rich->GetCurrentLine())]);
    }
}

TEST_F(RichEditTest, MaxLinesStopsEnterAndCutsAPaste)
{
    rich->MaxLines = 3;
    Type("a");
    Press(VK_RETURN);
    Type("b");
    Press(VK_RETURN);
    Type("c");
    ownerKeys.clear();
    Press(VK_RETURN);
    EXPECT_EQ(Lines(), (Strings{"a\n", "b\n", "c"}));
    EXPECT_EQ(ownerKeys, std::vector<int>{VK_RETURN}) << "an Enter that breaks nothing goes to onKeyDown";

    rich->Clear();
    clipboard.Put("1\n2\n3\n4\n5");
    changes = 0;
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(Lines(), (Strings{"1\n", "2\n", "3\n"}));
    EXPECT_EQ(Caret(), std::make_pair(2, 0));
    EXPECT_EQ(changes, 1);

    // A wrap that would pass the limit is not made.
    Start({"a\n", "b\n", "c"}, 2, 1);
    Type("ccccccccccc");
    EXPECT_EQ(rich->Lines.Count(), 3);
    EXPECT_EQ(rich->Lines[2], "cccccccccccc");
}

TEST_F(RichEditTest, ShiftReturnNeedsShiftToBreakALine)
{
    rich->ShiftReturn = true;
    Start({"abcd"}, 0, 2);
    Press(VK_RETURN);
    EXPECT_EQ(Lines(), Strings{"abcd"});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ownerKeys, std::vector<int>{VK_RETURN});
    Chord(VK_SHIFT, VK_RETURN);
    EXPECT_EQ(Lines(), (Strings{"ab\n", "cd"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(RichEditTest, ShiftDownSelectsAcrossLinesForCopyAndCut)
{
    Start({"abc\n", "def"}, 0, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_DOWN);
    manager.KeyUp(VK_SHIFT);
    EXPECT_EQ(rich->GetSelLine(), 0);
    EXPECT_EQ(rich->GetSelOffset(), 1);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    EXPECT_TRUE(rich->HasLineSelection());
    std::string selected;
    ASSERT_TRUE(rich->GetSelectedText(selected));
    EXPECT_EQ(selected, "bc\nd");
    EXPECT_EQ(Copied(), "bc\nd") << "the line feed of line 0 comes along";

    changes = 0;
    Chord(VK_CONTROL, VK_X);
    EXPECT_EQ(clipboard.text, "bc\nd");
    EXPECT_EQ(Lines(), Strings{"aef"});
    EXPECT_EQ(Caret(), std::make_pair(0, 1));
    EXPECT_FALSE(rich->HasLineSelection());
    EXPECT_EQ(changes, 1);

    // Shift+Up, several lines, and typing over the selection.
    Start({"ab\n", "cd\n", "ef"}, 2, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_UP);
    Press(VK_UP);
    manager.KeyUp(VK_SHIFT);
    ASSERT_TRUE(rich->GetSelectedText(selected));
    EXPECT_EQ(selected, "b\ncd\ne");
    Type("X");
    EXPECT_EQ(Lines(), Strings{"aXf"});

    // Back onto the far end's line, the selection is the line's own.
    Start({"abc\n", "def"}, 0, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_DOWN);
    Press(VK_UP);
    manager.KeyUp(VK_SHIFT);
    EXPECT_FALSE(rich->HasLineSelection());
    EXPECT_EQ(rich->GetSelLine(), -1);
    EXPECT_EQ(Caret(), std::make_pair(0, 1));
    EXPECT_FALSE(rich->GetSelectedText(selected)) << "back where it started: nothing selected";
    Press(VK_RIGHT);
    EXPECT_EQ(Copied(), "") << "Shift is up: Right moved without selecting";
}

TEST_F(RichEditTest, KeysThatDeleteASelectionAcrossLines)
{
    for (int key : {VK_BACK, VK_DELETE, VK_RETURN}) {
        SCOPED_TRACE(key);
        Start({"abc\n", "def\n", "ghi"}, 0, 1);
        manager.KeyDown(VK_SHIFT);
        Press(VK_DOWN);
        Press(VK_DOWN);
        manager.KeyUp(VK_SHIFT);
        Press(key);
        if (key == VK_RETURN)
            EXPECT_EQ(Lines(), (Strings{"a\n", "hi"})) << "Enter still breaks the line";
        else
            EXPECT_EQ(Lines(), Strings{"ahi"});
        EXPECT_EQ(changes, 1);
    }
    // Without Shift, a cursor key drops the selection.
    Start({"abc\n", "def"}, 0, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_DOWN);
    manager.KeyUp(VK_SHIFT);
    Press(VK_RIGHT);
    EXPECT_FALSE(rich->HasLineSelection());
    Press(VK_BACK);
    EXPECT_EQ(rich->Lines.GetText(false), "abc\ndf");
}

TEST_F(RichEditTest, BackspaceWithASelectionRemovesTheSelectionNotTheLineBefore)
{
    Start({"ab\n", "cd"}, 1, 0);
    Editor()->SetSelection(2, 0);
    Press(VK_BACK);
    EXPECT_EQ(Lines(), (Strings{"ab\n", ""}));
    // Shift+Left across a line start carries the selection across lines.
    Start({"ab\n", "cd"}, 1, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_LEFT);
    Press(VK_LEFT);
    manager.KeyUp(VK_SHIFT);
    EXPECT_EQ(Caret(), std::make_pair(0, 2));
    EXPECT_EQ(Copied(), "\nc");
}

TEST_F(RichEditTest, PasteSplitsAtLineFeedsAndWraps)
{
    Start({"abcd"}, 0, 2);
    clipboard.Put("X\nY");
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(Lines(), (Strings{"abX\n", "Ycd"}));
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    EXPECT_EQ(Editor()->GetSelAnchor(), 0);
    EXPECT_EQ(Editor()->GetSelEnd(), 0);

    // A long piece wraps and the caret ends after it; carriage returns and
    // what follows a NUL are dropped.
    Start({"ab"}, 0, 1);
    clipboard.Put(std::string("one two three\r\nfour\0five", 24));
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(Lines(), (Strings{"aone two ", "three\n", "fourb"}));
    EXPECT_EQ(Caret(), std::make_pair(2, 4));

    // Nothing to paste, or no clipboard, changes nothing.
    Start({"ab"}, 0, 1);
    clipboard.Put("");
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(Lines(), Strings{"ab"});
    EXPECT_EQ(changes, 0);
    rich->AllowPaste = false;
    rich->Update();
    clipboard.Put("zz");
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(Lines(), Strings{"ab"});
}

TEST_F(RichEditTest, ClicksPutTheCaretAndShiftClicksSelectAcrossLines)
{
    Start({"abc\n", "def\n", "ghi"}, 0, 0);
    manager.DrawAll();
    // Line 1, between 'd' and 'e' (x 8 is nearer the boundary after 'd').
    Click(9, 16 + 5);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    EXPECT_EQ(manager.GetFocused(), Editor());
    manager.DrawAll();
    EXPECT_EQ(Editor()->Top, rich->Top + 16);

    manager.KeyDown(VK_SHIFT);
    Click(17, 32 + 5);
    manager.KeyUp(VK_SHIFT);
    EXPECT_EQ(Caret(), std::make_pair(2, 2));
    std::string selected;
    ASSERT_TRUE(rich->GetSelectedText(selected));
    EXPECT_EQ(selected, "ef\ngh");

    // A plain click drops it.
    Click(1, 5);
    EXPECT_FALSE(rich->HasLineSelection());
    EXPECT_EQ(Caret(), std::make_pair(0, 0));
}

TEST_F(RichEditTest, DraggingOntoAnotherLineSelectsAcrossLines)
{
    Start({"abc\n", "def\n", "ghi"}, 0, 0);
    manager.DrawAll();
    // Press on the editor over line 0 after 'a', drag to line 2 after 'g'.
    manager.PointerDown(0, rich->Left + 9, rich->Top + 5);
    manager.PointerMove(rich->Left + 9, rich->Top + 20);
    manager.PointerMove(rich->Left + 9, rich->Top + 37);
    EXPECT_EQ(rich->GetCurrentLine(), 2);
    std::string selected;
    ASSERT_TRUE(rich->GetSelectedText(selected));
    EXPECT_EQ(selected, "bc\ndef\ng");
    manager.PointerUp(0, rich->Left + 9, rich->Top + 37);
    EXPECT_EQ(manager.GetCapture(), nullptr);
}

TEST_F(RichEditTest, ScrollsTheCurrentLineIntoView)
{
    // Four lines of 16 pixels fit; the fifth scrolls the view.
    Start({"1\n", "2\n", "3\n", "4\n", "5"}, 3, 0);
    Press(VK_DOWN);
    EXPECT_EQ(rich->GetVScrollBar()->Position, 16);
    EXPECT_EQ(Editor()->Top, rich->Top + 48);
    for (int i = 0; i < 4; ++i) Press(VK_UP);
    EXPECT_EQ(rich->GetVScrollBar()->Position, 0);
    EXPECT_EQ(Editor()->Top, rich->Top);
}

TEST_F(RichEditTest, ThePainterHighlightsTheOtherSelectedLines)
{
    rich->Color = Color(0, 0, 0, 0);
    Start({"abc\n", "def\n", "ghi"}, 0, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_DOWN);
    Press(VK_DOWN);
    manager.KeyUp(VK_SHIFT);
    display.ClearCalls();
    rich->Update();
    rich->Paint();
    // Selection fills: line 0 from 'b' to before its line feed, line 1
    // whole (without its line feed), then the editor's own on line 2.
    std::vector<std::vector<int>> fills;
    for (const auto& call : display.CallsOf("FillRect"))
        fills.push_back(call.ints);
    const std::vector<std::vector<int>> expected = {
        {rich->Left + 9, rich->Top, 16, 16},
        {rich->Left + 1, rich->Top + 16, 24, 16},
        {rich->Left + 1, rich->Top + 32, 8, 16},
    };
    ASSERT_GE(fills.size(), expected.size());
    for (const auto& rect : expected)
        EXPECT_NE(std::find(fills.begin(), fills.end(), rect), fills.end()) << rect[0] << "," << rect[1];
}

TEST_F(RichEditTest, TheHintShowsWhileEmpty)
{
    rich->ShowHintWhenEmpty = true;
    rich->Hint = "Say something";
    rich->Paint();
    auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, "Say something");
    EXPECT_EQ(texts[0].first[0], rich->Left + 1);
    display.ClearCalls();
    Type("x");
    rich->Paint();
    for (const auto& text : TextOuts())
        EXPECT_NE(text.second, "Say something");
    rich->Clear();
    rich->Enabled = false;
    display.ClearCalls();
    rich->Paint();
    EXPECT_TRUE(TextOuts().empty());
}

TEST_F(RichEditTest, LeavingTheManagerHidesTheInnerEdits)
{
    Start({"abc\n", "def"}, 0, 1);
    manager.KeyDown(VK_SHIFT);
    Press(VK_DOWN);
    manager.KeyUp(VK_SHIFT);
    manager.RemoveControl(rich.Get());
    EXPECT_FALSE(Editor()->Visible);
    EXPECT_FALSE(rich->GetSelectionPainter()->Visible);
    EXPECT_FALSE(rich->HasLineSelection());
    EXPECT_EQ(manager.GetFocused(), nullptr);
}

TEST_F(RichEditTest, LayoutPropertiesWrapAndHideTheInnerEdits)
{
    ASSERT_TRUE(WidgetFactory::CanCreate(YRTypeName::kRichEdit));
    auto object = YRObject::Create(nullptr, YRTypeName::kRichEdit, "notes");
    ASSERT_TRUE(object);
    auto* loaded = object->GetControlAs<RichEdit>();
    ASSERT_NE(loaded, nullptr);
    for (const char* name : {"ShowHintWhenEmpty", "ShowCaret", "AllowPaste", "ShiftReturn", "CaretColor",
                             "CaretBlinkTime", "MaxLines", "InputType"})
        EXPECT_NE(object->PropertyNamed(name), nullptr) << name;
    object->PropertyNamed("Width")->SetInt(80);
    object->PropertyNamed("AutoLineHeight")->SetBool(false);
    object->PropertyNamed("MaxLines")->SetInt(4);
    object->PropertyNamed("ShiftReturn")->SetBool(true);
    object->PropertyNamed("InputType")->SetInt(-2);
    StringList lines;
    lines.SetText("hello world\nbye\n", false);
    object->PropertyNamed("Lines")->SetLines(lines);
    object->ApplyProperties();
    EXPECT_EQ(loaded->Lines.Lines(), (Strings{"hello ", "world\n", "bye\n"}));
    EXPECT_EQ(loaded->MaxLines, 4);
    EXPECT_TRUE(loaded->ShiftReturn);
    EXPECT_EQ(loaded->GetInputType(), -2);
    EXPECT_EQ(loaded->GetLineEditor()->InputType, -2);
    EXPECT_FALSE(loaded->GetLineEditor()->Visible);
    EXPECT_FALSE(loaded->GetSelectionPainter()->Visible);
    EXPECT_EQ(loaded->GetCurrentLine(), 0);

    // Applying again after an edit keeps the loaded lines (the editor's text
    // is emptied without being written into line 0).
    loaded->SetCurrentLine(0, 2);
    object->ApplyProperties();
    EXPECT_EQ(loaded->Lines.Lines(), (Strings{"hello ", "world\n", "bye\n"}));
    EXPECT_EQ(loaded->GetLineEditor()->Text, "");
}

TEST_F(RichEditTest, BadInputNeitherCrashesNorLosesText)
{
    // Invalid UTF-8 typed and pasted: stepped a byte at a time.
    Start({""}, 0, 0);
    manager.Char("\xE4\xB8");
    manager.Char("\xFF");
    clipboard.Put("\xC3(\xF0\x9F\x98\n\xE2\x82");
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(rich->Lines.GetText(false), "\xE4\xB8\xFF\xC3(\xF0\x9F\x98\n\xE2\x82");
    Press(VK_BACK);
    Press(VK_BACK);
    Press(VK_BACK);
    Press(VK_LEFT);
    Press(VK_DELETE);

    // A NUL typed is ignored.
    Start({"ab"}, 0, 1);
    manager.Char(std::string(1, '\0'));
    EXPECT_EQ(Lines(), Strings{"ab"});

    // Ten kilobytes pasted in one piece and in lines, then edited.
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += (i % 7 == 6) ? "paragraph\n" : "word word ";
    rich->Clear();
    clipboard.Put(big);
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(rich->Lines.GetText(false), big);
    for (const std::string& line : Lines())
        EXPECT_LE(line.size(), 11u);
    Press(VK_HOME);
    Press(VK_UP);
    Type("x");
    Press(VK_BACK);
    EXPECT_EQ(rich->Lines.GetText(false), big);
    const std::string long_word(10000, 'w');
    rich->Clear();
    clipboard.Put(long_word);
    Chord(VK_CONTROL, VK_V);
    EXPECT_EQ(rich->Lines.GetText(false), long_word);

    // The inner editor's limit comes back at its next update.
    Editor()->MaxLength = 0;
    rich->Update();
    EXPECT_EQ(Editor()->MaxLength, 16383);

    // Lines changed behind the editor's back: the keys stay inside.
    Start({"ab\n", "cd\n", "ef"}, 2, 1);
    rich->Lines.Clear();
    for (int key : {VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN})
        Press(key);
    Type("z");
    Chord(VK_CONTROL, VK_V);
    Chord(VK_CONTROL, VK_X);
    rich->Update();
    rich->Paint();
    // Zero-height lines and a zero width.
    rich->LineHeight = 0;
    rich->Width = 0;
    Click(5, 5);
    Type("abc");
    Press(VK_RETURN);
    rich->Update();
    rich->Paint();
}

// A pasted word far longer than a line (a link, a hash) is cut into lines
// of ten bytes with measuring in proportion to its length: four times the
// word, about four times the bytes measured, where measuring the rest of
// the word again for every line would make it sixteen times.
TEST_F(RichEditTest, PastingALongWordMeasuresInProportionToItsLength)
{
    display.SetFont("", 12, 0);
    auto* font = static_cast<FixedMetricsFont*>(display.GetCurrentFont());
    ASSERT_NE(font, nullptr);
    auto pasteMeasuring = [&](size_t bytes) {
        std::string word;
        for (size_t i = 0; i < bytes; ++i)
            word += static_cast<char>('a' + i % 26);
        Start({""}, 0, 0);
        clipboard.Put(word);
        const int64_t before = font->GetCounts().textExtentBytes;
        Chord(VK_CONTROL, VK_V);
        const int64_t measured = font->GetCounts().textExtentBytes - before;
        EXPECT_EQ(rich->Lines.GetText(false), word);
        EXPECT_EQ(rich->Lines.Count(), static_cast<int>(bytes / 10));
        for (const std::string& line : Lines())
            EXPECT_EQ(line.size(), 10u);
        EXPECT_EQ(Caret(), std::make_pair(rich->Lines.Count() - 1, 10));
        return measured;
    };
    const int64_t small = pasteMeasuring(5000);
    const int64_t large = pasteMeasuring(20000);
    EXPECT_GT(small, 0);
    EXPECT_LE(large, small * 5) << small << " then " << large;
}

TEST_F(RichEditTest, AnInnerEditOutlivingItsOwnerIsHarmless)
{
    RefPtr<RichEditLine> editor(Editor());
    manager.RemoveControl(rich.Get());
    rich = nullptr;
    EXPECT_EQ(editor->GetOwner(), nullptr);
    editor->OnKeyDown(VK_RETURN);
    editor->OnChar("a");
    editor->Update();
    editor->Paint();
    EXPECT_EQ(editor->Text, "a");
}

}  // namespace

namespace {

class RichEditMetricsTest : public WidgetTest {};

TEST_F(RichEditMetricsTest, AutoLineHeightMeasuresWidthAndHeightAsTheMemoDoes)
{
    // An 11 x 13 font: the horizontal step is 11 pixels and a line
    // 13 x 1.2 + 0.5 = 16 pixels, in the memo and in the editor alike.
    RecordingDisplay narrow(800, 600);
    narrow.AddListener(std::make_unique<FixedMetricsFont>(11, 13));
    ShapeDisplay::SetCurrent(&narrow);
    auto memo = MakeWidget<Memo>(0, 0, 100, 50);
    auto rich = MakeWidget<RichEdit>(0, 0, 100, 50);
    for (Memo* m : {memo.Get(), static_cast<Memo*>(rich.Get())}) {
        m->AutoLineHeight = true;
        m->Update();
    }
    ShapeDisplay::SetCurrent(&display);
    EXPECT_EQ(memo->GetCharWidth(), 11);
    EXPECT_EQ(memo->LineHeight, 16);
    EXPECT_EQ(rich->GetCharWidth(), 11);
    EXPECT_EQ(rich->LineHeight, 16);
}

}  // namespace
