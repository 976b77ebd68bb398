#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/widgets/spanedit.h"
#include "editfixture.h"

namespace {

using Ends = std::pair<int, int>;
using Span = std::pair<int, int>;
const Span kNoSpan{-1, -1};

// "0123456789" with span 7 over the bytes 2 to 5.
class SpanEditTest : public EditFixture<SpanEdit> {
protected:
    void Ten(int caret)
    {
        edit->ClearSpans();
        Start("0123456789", caret);
        ASSERT_TRUE(edit->AddSpan(7, 2, 5));
    }
    Span Find(int id) const
    {
        int32_t first = 0, last = 0;
        edit->FindSpan(id, first, last);
        return {first, last};
    }
};

TEST_F(SpanEditTest, KeysTreatASpanAsOneUnit)
{
    struct Case {
        int caret;
        int key;
        std::string text;
        int expectedCaret;
        Span span;
    };
    const Case cases[] = {
        {4, VK_BACK, "016789", 2, kNoSpan},
        {6, VK_BACK, "016789", 2, kNoSpan},
        {2, VK_BACK, "023456789", 1, {1, 4}},   // at its start: the byte before goes
        {7, VK_BACK, "012345789", 6, {2, 5}},
        {2, VK_DELETE, "016789", 2, kNoSpan},
        {5, VK_DELETE, "016789", 2, kNoSpan},
        {6, VK_DELETE, "012345789", 6, {2, 5}},  // past its end: the byte after goes
        {1, VK_DELETE, "023456789", 1, {1, 4}},
        {6, VK_LEFT, "0123456789", 2, {2, 5}},
        {4, VK_LEFT, "0123456789", 2, {2, 5}},
        {2, VK_LEFT, "0123456789", 1, {2, 5}},
        {2, VK_RIGHT, "0123456789", 6, {2, 5}},
        {4, VK_RIGHT, "0123456789", 6, {2, 5}},
        {6, VK_RIGHT, "0123456789", 7, {2, 5}},
        {9, VK_HOME, "0123456789", 0, {2, 5}},
        {4, VK_RETURN, "0123456789", 4, kNoSpan},  // Enter drops every span
    };
    for (const Case& c : cases) {
        Ten(c.caret);
        Press(c.key);
        EXPECT_EQ(edit->Text, c.text) << "key " << c.key << " at " << c.caret;
        EXPECT_EQ(edit->GetCaret(), c.expectedCaret) << "key " << c.key << " at " << c.caret;
        EXPECT_EQ(Find(7), c.span) << "key " << c.key << " at " << c.caret;
    }
}

TEST_F(SpanEditTest, TypingMovesTheSpansAfterIt)
{
    struct Case {
        int caret;
        std::string typed;
        Span span;
    };
    const Case cases[] = {
        {0, "a", {3, 6}},
        {2, "a", {3, 6}},
        {6, "a", {2, 5}},
        {8, "a", {2, 5}},
        {0, "\xE4\xB8\xAD", {5, 8}},
        {4, "a", kNoSpan},  // text put inside a span splits it
    };
    for (const Case& c : cases) {
        Ten(c.caret);
        Type(c.typed);
        EXPECT_EQ(Find(7), c.span) << c.caret << " " << c.typed;
    }
    // A refused character moves nothing.
    Ten(0);
    edit->MaxLength = 10;
    Type("a");
    EXPECT_EQ(edit->Text, "0123456789");
    EXPECT_EQ(Find(7), Span(2, 5));
}

TEST_F(SpanEditTest, RemovingASelectionDropsTheSpansItTouches)
{
    struct Case {
        int anchor, end;
        std::string text;
        Span span;
    };
    const Case cases[] = {
        {1, 7, "0x789", kNoSpan},         // wholly inside
        {7, 1, "0x789", kNoSpan},
        {4, 8, "0123x89", kNoSpan},       // partly inside: its unit is broken
        {0, 1, "x123456789", {2, 5}},
        {0, 2, "x23456789", {1, 4}},
        {6, 8, "012345x89", {2, 5}},
    };
    for (const Case& c : cases) {
        Ten(0);
        edit->SetSelection(c.anchor, c.end);
        edit->SetCaret(c.end);
        Type("x");
        EXPECT_EQ(edit->Text, c.text) << c.anchor << ".." << c.end;
        EXPECT_EQ(Find(7), c.span) << c.anchor << ".." << c.end;
    }
    // Backspace and Delete on a selection remove it as it stands.
    Ten(0);
    edit->SetSelection(1, 7);
    Press(VK_DELETE);
    EXPECT_EQ(edit->Text, "0789");
    EXPECT_TRUE(edit->GetSpans().empty());
}

TEST_F(SpanEditTest, ClipboardEditsMoveAndDropSpans)
{
    // Cut before the span moves it towards the start.
    Ten(1);
    edit->SetSelection(0, 1);
    edit->Cut();
    EXPECT_EQ(clipboard.text, "0");
    EXPECT_EQ(Find(7), Span(1, 4));

    // Cutting it away drops it.
    Ten(6);
    edit->SetSelection(1, 6);
    edit->Cut();
    EXPECT_EQ(edit->Text, "06789");
    EXPECT_TRUE(edit->GetSpans().empty());

    // Paste before it moves it; pasting over it drops it.
    Ten(0);
    clipboard.Put("ab");
    edit->Paste();
    EXPECT_EQ(Find(7), Span(4, 7));
    Ten(0);
    edit->SetSelection(1, 7);
    edit->Paste();
    EXPECT_EQ(edit->Text, "0ab789");
    EXPECT_TRUE(edit->GetSpans().empty());

    // A paste cut to MaxLength loses the span pushed past the end.
    Ten(0);
    edit->AddSpan(8, 7, 8);
    edit->MaxLength = 10;
    edit->Paste();
    EXPECT_EQ(edit->Text, "ab01234567");
    EXPECT_EQ(Find(7), Span(4, 7));
    EXPECT_EQ(Find(8), kNoSpan);
}

TEST_F(SpanEditTest, AddAndFindSpans)
{
    Start("abcdef", 0);
    EXPECT_TRUE(edit->AddSpan(1, 2, 5));
    EXPECT_TRUE(edit->AddSpan(2, 0, 1));
    EXPECT_EQ(Find(1), Span(4, 7));
    EXPECT_EQ(Find(2), Span(0, 1));
    EXPECT_TRUE(edit->AddSpan(1, 9, 9));
    EXPECT_EQ(Find(1), Span(4, 7)) << "the first span with the id";
    int32_t first = 0, last = 0;
    EXPECT_FALSE(edit->FindSpan(5, first, last));
    EXPECT_EQ(Span(first, last), kNoSpan);

    const size_t count = edit->GetSpans().size();
    EXPECT_FALSE(edit->AddSpan(3, -1, 2));
    EXPECT_FALSE(edit->AddSpan(3, 5, 4));
    EXPECT_FALSE(edit->AddSpan(3, 0, std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(edit->GetSpans().size(), count);
    // SetText leaves spans to their owner.
    edit->SetText("x");
    EXPECT_EQ(edit->GetSpans().size(), count);
}

TEST_F(SpanEditTest, PointerSnapsToSpanEdges)
{
    // x = 28 is nearest to offset 3, inside the span.
    Ten(0);
    Down(28);
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(Selection(), Ends(2, 2));
    Up(28);

    // Shift+click extends to the edge beyond.
    Ten(8);
    manager.KeyDown(VK_SHIFT);
    Down(28);
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(Selection(), Ends(8, 2));
    // The release places the caret again; it still lands on an edge.
    Up(28);
    EXPECT_EQ(edit->GetCaret(), 2);
    manager.KeyUp(VK_SHIFT);
    Ten(0);
    manager.KeyDown(VK_SHIFT);
    Down(28);
    EXPECT_EQ(Selection(), Ends(0, 6));
    Up(28);
    manager.KeyUp(VK_SHIFT);

    // A drag into the span takes all of it.
    Ten(0);
    Down(4);
    Move(4);
    Move(28);
    EXPECT_EQ(edit->GetCaret(), 6);
    EXPECT_EQ(Selection(), Ends(0, 6));
    Move(76);
    Move(28);
    EXPECT_EQ(Selection(), Ends(0, 6));
    Up(28);
    EXPECT_EQ(edit->GetCaret(), 6);
    Ten(9);
    Down(76);
    Move(76);
    Move(28);
    EXPECT_EQ(Selection(), Ends(9, 2));
    Up(28);
}

// Text, caret and selection after each step of a script.
template <class E>
std::vector<std::string> Trace(E& e, ScriptedClipboard& clipboard)
{
    std::vector<std::string> trace;
    auto note = [&] {
        std::ostringstream line;
        line << e.Text << "|" << e.GetCaret() << "|" << e.GetSelAnchor() << "," << e.GetSelEnd() << "|"
             << e.GetCaretX() << "," << e.GetScrollX();
        trace.push_back(line.str());
    };
    clipboard.Put("paste\xE4\xB8\xAD");
    e.SetText("ab cd \xE4\xB8\xAD ef");
    note();
    for (int key : {VK_END, VK_LEFT, VK_BACK, VK_HOME, VK_DELETE, VK_RIGHT, VK_RETURN}) {
        e.OnKeyDown(key);
        e.OnKeyUp(key);
        note();
    }
    e.OnKeyDown(VK_SHIFT);
    e.OnKeyDown(VK_RIGHT);
    e.OnKeyDown(VK_RIGHT);
    e.OnKeyUp(VK_SHIFT);
    note();
    e.OnKeyDown(VK_CONTROL);
    for (int key : {VK_C, VK_RIGHT, VK_LEFT, VK_V, VK_X}) {
        e.OnKeyDown(key);
        note();
    }
    e.OnKeyUp(VK_CONTROL);
    e.OnChar("Z");
    note();
    e.OnMouseDown(0, 20, 5);
    e.OnMouseMove(30, 5);
    e.OnMouseUp(0, 30, 5, false);
    note();
    e.OnDoubleClick(0, 5, 5);
    e.Paste();
    note();
    e.SelectAtCaret();
    e.Cut();
    note();
    return trace;
}

TEST_F(SpanEditTest, WithoutSpansItIsAnEdit)
{
    auto plain = MakeWidget<Edit>(10, 20, 200, 19);
    auto spans = MakeWidget<SpanEdit>(10, 20, 200, 19);
    const auto expected = Trace(*plain, clipboard);
    EXPECT_EQ(Trace(*spans, clipboard), expected);
}

}  // namespace
