// Form fields of HTML pages: the widgets a viewer makes for them, where they
// sit on the scrolled page, what a submit button sends, and hostile markup;
// on the recording display (8 x 16 pixels a byte).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlcheckbox.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlformfield.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlsubmitbutton.h"
#include "Vexo/html/htmltextarea.h"
#include "Vexo/html/htmltextinput.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/richeditline.h"
#include "editfixture.h"

namespace {

// Three fields get a widget and one stays hidden. The submit button has no name, so it adds
// nothing to the query that the tests expect.
const char kForm[] =
    "<input type=text name=q value=abc><input type=checkbox name=agree>"
    "<input type=hidden name=h value=1><input type=submit value=Go>";

// The tests drive a viewer through the manager's pointer, key and draw calls, then read back three
// things: the widgets, the text of the items behind them, and the links that submitting reports.
class HTMLFormTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        Clock::SetManual(true);
        HTMLFormField::Install();
    }
    void TearDown() override
    {
        // The fixture's reference to the viewer goes before the base class tears down, so the
        // order of these lines matters.
        viewer = nullptr;
        Clock::SetManual(false);
        WidgetTest::TearDown();
    }

    // A viewer in the manager showing the markup.
    void Load(const std::string& markup, int width = 300, int height = 200)
    {
        // Another call only replaces the fixture's pointer. A test that loads several pages takes
        // the former viewer out of the manager first, as the hostile markup test does.
        viewer = MakeWidget<HTMLViewer>(10, 10, width, height);
        manager.AddControl(viewer.Get());
        viewer->handlers.listener = this;
        viewer->handlers.onLink = [this](Control*, const std::string& link) { links.push_back(link); };
        viewer->Document.Add(markup);
        viewer->LoadDocument();
        // One frame is drawn here because the tests click on the fields right after loading and
        // need them in place.
        manager.DrawAll();
    }

    // Counts only controls of type T, in the order of the viewer's list. With nth = 1 the first
    // match lowers the count to 0 and the second is returned. Too few matches give nullptr, so
    // callers check the result where a field may be absent.
    template <class T>
    T* Find(size_t nth = 0) const
    {
        for (const RefPtr<Control>& control : viewer->GetFormControls()) {
            if (auto* found = dynamic_cast<T*>(control.Get())) {
                if (nth-- == 0) return found;
            }
        }
        return nullptr;
    }

    // A left click in the middle of the control.
    void ClickOn(const Control* control)
    {
        // The control's own position is used directly as the pointer position, with no offset for
        // the viewer.
        const int x = control->Left + control->Width / 2;
        const int y = control->Top + control->Height / 2;
        manager.PointerDown(0, x, y);
        manager.PointerUp(0, x, y);
    }

    ScriptedClipboard clipboard;
    ControlManager manager;
    RefPtr<HTMLViewer> viewer;
    // Collects each reported link, oldest first, and is not emptied within a test; hence some
    // checks look only at the last one.
    std::vector<std::string> links;
};

TEST_F(HTMLFormTest, TheSubmitButtonSendsTheFieldsInPageOrder)
{
    Load(kForm);
    ASSERT_EQ(viewer->GetFormControls().size(), 3u) << "the hidden field gets no widget";
    auto* input = Find<HTMLTextInput>();
    auto* agree = Find<HTMLCheckBox>();
    auto* submit = Find<HTMLSubmitButton>();
    ASSERT_TRUE(input && agree && submit);
    EXPECT_EQ(input->Text, "abc");
    EXPECT_FALSE(input->AutoSize);
    EXPECT_FALSE(agree->Checked);
    EXPECT_EQ(submit->Caption, "Go");
    EXPECT_EQ(agree->GetField().GetName(), "agree");

    ClickOn(agree);
    EXPECT_TRUE(agree->Checked);
    // The item's text is the raw name=value pair that the button later collects, so a click on the
    // widget has to reach the item too.
    EXPECT_EQ(agree->GetField().GetItem()->text, "agree=on");
    ClickOn(submit);
    EXPECT_EQ(links, std::vector<std::string>{"?q=abc&agree=on&h=1"});

    // A box has three states in the item: "agree=" while untouched, as other tests see it sent,
    // "agree=on" once ticked, and "agree=off" after being ticked and cleared.
    ClickOn(agree);
    EXPECT_EQ(agree->GetField().GetItem()->text, "agree=off");
}

TEST_F(HTMLFormTest, TypedTextGoesIntoTheItemAndIsSentEncoded)
{
    Load(kForm);
    auto* input = Find<HTMLTextInput>();
    ClickOn(input);
    ASSERT_EQ(manager.GetFocused(), input);
    // Position 3 is the end of "abc", so the typed character is appended.
    input->SetCaret(3);
    manager.Char("x");
    EXPECT_EQ(input->GetField().GetItem()->text, "q=abcx");

    input->SetText("a&b=c d/\xC3\xA9");
    // The item keeps the text unencoded; encoding happens when the query is built.
    EXPECT_EQ(input->GetField().GetItem()->text, "q=a&b=c d/\xC3\xA9");
    // Calls the handler directly, so this check does not depend on pointer handling.
    Find<HTMLSubmitButton>()->OnClick();
    // A typed '&' or '=' cannot add or split fields.
    EXPECT_EQ(links.back(), "?q=a%26b%3Dc+d%2F%C3%A9&agree=&h=1");

    // Only the first '=' separates name from value. "n a" becomes "n+a", and the second '='
    // belongs to the value and becomes %3D.
    EXPECT_EQ(HTMLFormField::EncodeField("n a=v=w"), "n+a=v%3Dw");
    EXPECT_EQ(HTMLFormField::EncodeField(""), "");
    // The explicit length of 7 keeps the NUL inside the string; without it the text would end
    // after "a".
    EXPECT_EQ(HTMLFormField::EncodeQueryPart(std::string("a\0b~-._", 7)), "a%00b~-._");
}

TEST_F(HTMLFormTest, FieldsSitOverTheirItemsAndFollowTheScroll)
{
    std::string tall = kForm;
    for (int i = 0; i < 30; ++i) tall += "line<br>";
    tall += "<input type=text name=last value=z>";
    Load(tall, 300, 100);
    viewer->ClientMargin = 20;  // the fields' offsets do not follow it
    // The scroll position counts lines, and LineOffset turns it into pixels.
    for (int scroll : {0, 3}) {
        SCOPED_TRACE(scroll);
        viewer->GetVScrollBar()->Position = scroll;
        manager.DrawAll();
        // Checks the field at the top and the one below thirty lines of text, so both ends of the
        // page are covered.
        for (size_t i = 0; i < 2; ++i) {
            const HTMLTextInput* input = Find<HTMLTextInput>(i);
            const HTMLItem& item = *input->GetField().GetItem();
            EXPECT_EQ(input->Left, viewer->Left + 6 + item.x - viewer->ScrollX());
            EXPECT_EQ(input->Top, viewer->Top + 4 + item.y - viewer->LineOffset(scroll));
            EXPECT_EQ(input->Width, item.width - 4);
            EXPECT_EQ(input->Height, item.height - 4);
        }
    }
    // Were this offset 0, both passes above would compare the same positions and prove nothing
    // about scrolling.
    EXPECT_GT(viewer->LineOffset(3), 0);
}

TEST_F(HTMLFormTest, ALayoutRemakesTheFieldsAndLosesWhatWasTyped)
{
    Load(kForm);
    // The reference keeps the old widget alive past the layout. It can then still be used below,
    // and a new widget cannot reuse its address and defeat the pointer comparison.
    RefPtr<HTMLTextInput> old(Find<HTMLTextInput>());
    old->SetText("typed");
    EXPECT_EQ(old->GetField().GetItem()->text, "q=typed");
    // The changed width makes the next frame lay the page out again from the markup.
    viewer->Width = 280;
    manager.DrawAll();
    HTMLTextInput* now = Find<HTMLTextInput>();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old.Get());
    EXPECT_EQ(now->Text, "abc");
    EXPECT_EQ(now->GetField().GetItem()->text, "q=abc");
    // The old field no longer belongs to the page: it leaves the new items
    // alone and is not drawn.
    EXPECT_FALSE(old->GetField().IsLinked(old.Get()));
    old->SetText("stale");
    display.ClearCalls();
    old->Paint();
    EXPECT_EQ(display.Calls().size(), 0u);
    Find<HTMLSubmitButton>()->OnClick();
    EXPECT_EQ(links.back(), "?q=abc&agree=&h=1");
}

TEST_F(HTMLFormTest, TheTextAreaWrapsToItsItemAndSendsItsLinesJoined)
{
    Load("<textarea name=t cols=10 rows=3>hello world again</textarea><input type=submit value=Go>");
    auto* area = Find<HTMLTextArea>();
    ASSERT_NE(area, nullptr);
    const HTMLItem& item = *area->GetField().GetItem();
    // Ten columns of 8 pixels give 80; the widget is 4 less.
    EXPECT_EQ(item.width, 80);
    EXPECT_EQ(area->Width, 76);
    EXPECT_EQ(area->Height, item.height - 4);
    EXPECT_EQ(area->ScrollType, Memo::SCROLL_VERTICAL);
    // 76 pixels hold nine whole characters, so "hello world" with its eleven does not fit on one
    // line. Each line keeps its trailing space, which is why joining them restores the original
    // text.
    EXPECT_EQ(area->Lines.Lines(), (std::vector<std::string>{"hello ", "world ", "again"}));
    EXPECT_EQ(area->Font.textColor.a, viewer->Font.textColor.a);
    EXPECT_EQ(area->GetLineEditor()->Font, viewer->Font) << "the caret is measured in the page's font";

    // Typing: the item holds the lines joined without separators; a word
    // longer than the area does not scroll the editor sideways.
    ClickOn(area);
    // The focus lands on the area's inner line editor, not on the area itself.
    ASSERT_EQ(manager.GetFocused(), area->GetLineEditor());
    area->SetCurrentLine(2, 5);
    for (char c : std::string(" abcdefghijkl")) manager.Char(std::string(1, c));
    manager.DrawAll();
    EXPECT_EQ(area->GetLineEditor()->GetScrollX(), 0);
    EXPECT_EQ(area->GetLineEditor()->MaxLength, 16383);
    EXPECT_EQ(item.text, "t=" + area->Lines.GetText(false));
    EXPECT_EQ(area->Lines.GetText(false), "hello world again abcdefghijkl");
    manager.KeyDown(VK_RETURN);
    manager.KeyUp(VK_RETURN);
    manager.Char("z");
    Find<HTMLSubmitButton>()->OnClick();
    // A typed Return is sent as %0A, while the breaks made by wrapping are not sent at all.
    EXPECT_EQ(links.back(), "?t=hello+world+again+abcdefghijkl%0Az");
}

TEST_F(HTMLFormTest, HugeTextAreasKeepEveryFieldInsideTheCoordinateRange)
{
    // 2147483647 is the largest 32-bit int, so multiplying it by a character's width or height
    // would overflow.
    Load("<textarea name=a cols=2147483647 rows=2147483647>x</textarea><textarea name=b rows=2147483647></textarea>"
         "<input type=text name=c><textarea name=d cols=4 rows=2></textarea>");
    const auto& controls = viewer->GetFormControls();
    ASSERT_EQ(controls.size(), 4u);
    const HTMLItem& first = *Find<HTMLTextArea>()->GetField().GetItem();
    EXPECT_LT(first.height, 1000000) << "rows beyond the limit are not honoured";
    EXPECT_LT(first.width, 1000000);
    for (const RefPtr<Control>& control : controls) {
        // Widened to 64 bits before adding, since the sum itself could overflow in the very case
        // being tested.
        EXPECT_LE(int64_t(control->Left) + control->Width, INT32_MAX);
        EXPECT_LE(int64_t(control->Top) + control->Height, INT32_MAX);
        EXPECT_LT(control->Top, 100000000) << "the fields after the big ones stay reachable";
    }
}

TEST_F(HTMLFormTest, SubmitCaptionSizeAndPageFeeds)
{
    Load("<input type=hidden name=a value=1><pf><input type=hidden name=b value=2><input type=submit value=Go>");
    auto* submit = Find<HTMLSubmitButton>();
    ASSERT_NE(submit, nullptr);
    // The item is the extent of "=Go" and 8 taller; the button 4 less.
    EXPECT_EQ(submit->Width, 3 * 8 - 4);
    EXPECT_EQ(submit->Height, 16 + 8 - 4);
    submit->OnClick();
    // The page feed between the hidden fields leaves an empty entry in the query, hence the
    // doubled '&'.
    EXPECT_EQ(links, std::vector<std::string>{"?a=1&&b=2"});
}

TEST_F(HTMLFormTest, FieldsOfAHiddenOrScrolledViewerTakeNoPointer)
{
    Load(kForm);
    auto* input = Find<HTMLTextInput>();
    const int x = input->Left + 2, y = input->Top + 2;
    EXPECT_EQ(manager.ControlAtPoint(x, y), input);
    // Pointer input only inside the viewer, even where the field reaches out.
    viewer->Width = 20;
    viewer->Update();
    // The layout made new widgets, so the earlier pointer must not be used any more.
    input = Find<HTMLTextInput>();
    manager.DrawAll();
    EXPECT_EQ(manager.ControlAtPoint(input->Left + 2, input->Top + 2), input);
    // The viewer spans x from 10 to 30, so this point at 35 lies just past its right edge.
    EXPECT_NE(manager.ControlAtPoint(viewer->Left + viewer->Width + 5, input->Top + 2), input);

    viewer->Visible = false;
    EXPECT_EQ(manager.ControlAtPoint(input->Left + 2, input->Top + 2), nullptr);
    display.ClearCalls();
    manager.DrawAll();
    EXPECT_EQ(display.Count("TextOut"), 0) << "a hidden page's fields are not drawn";
}

TEST_F(HTMLFormTest, FieldsFollowTheViewerIntoAndOutOfTheManager)
{
    auto loose = MakeWidget<HTMLViewer>(0, 0, 300, 100);
    loose->Document.Add(kForm);
    loose->LoadDocument();
    ASSERT_EQ(loose->GetFormControls().size(), 3u);
    // Loading makes the widgets even without a manager; they join one only along with their
    // viewer.
    for (const RefPtr<Control>& control : loose->GetFormControls())
        EXPECT_EQ(control->GetManager(), nullptr);
    manager.AddControl(loose.Get());
    manager.DrawAll();
    for (const RefPtr<Control>& control : loose->GetFormControls()) {
        EXPECT_EQ(control->GetManager(), &manager);
        // A lower z-index is nearer the front.
        EXPECT_LT(control->GetZIndex(), loose->GetZIndex()) << "in front of the viewer";
    }
    // A screen coming to the front brings the viewer forward; the fields
    // follow at the next frame and still take the pointer first.
    loose->BringToFront();
    manager.DrawAll();
    const Control* input = loose->GetFormControls()[0].Get();
    EXPECT_EQ(manager.ControlAtPoint(input->Left + 2, input->Top + 2), input);

    manager.RemoveControl(loose.Get());
    manager.DrawAll();
    for (const RefPtr<Control>& control : loose->GetFormControls())
        EXPECT_EQ(control->GetManager(), nullptr);
}

TEST_F(HTMLFormTest, ASubmitHandlerMayLoadAnotherPage)
{
    Load(kForm);
    // Replaces the handler set by Load. It clears the page while the clicked button's own handler
    // is still running, so the button must survive being dropped from the page.
    viewer->handlers.onLink = [this](Control*, const std::string& link) {
        links.push_back(link);
        viewer->Document.Clear();
        viewer->Document.Add("<b>thanks</b>");
        viewer->LoadDocument();
    };
    ClickOn(Find<HTMLSubmitButton>());
    EXPECT_EQ(links, std::vector<std::string>{"?q=abc&agree=&h=1"});
    EXPECT_TRUE(viewer->GetFormControls().empty());
    // A further frame shows that nothing drawn still depends on the removed fields.
    manager.DrawAll();
}

TEST_F(HTMLFormTest, HostileMarkupNeitherCrashesNorHangs)
{
    // Marks cases whose number of widgets is left open; they only have to get through the steps
    // below.
    constexpr size_t kAny = static_cast<size_t>(-1);
    struct Case {
        std::string markup;
        size_t controls;
    };
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "<input type=text name=f" + std::to_string(i) + " value=" + std::to_string(i) + ">";
    many += "<input type=submit>";
    // An array rather than a pointer, so that sizeof counts past the embedded NUL; the 1
    // subtracted below drops the terminator.
    const char withNul[] = "<input type=text name=n\0x value=v>";
    const Case cases[] = {
        // The end of the text ends an open tag.
        {"<input type=text name=q value=\"abc", 1},
        {"<input", 1},
        {"<textarea name=t>never closed", 0},
        {"<textarea name=t></textarea>", 1},
        {"<input type=TEXT name=\"a&b\" value=\"<>\"><input type=Submit>", 2},
        {"<input type=checkbox><input type=submit value=>", 2},
        {"<input type=text size=-5 name=s><input type=text size=999999999 name=t>", 2},
        {std::string(withNul, sizeof(withNul) - 1), kAny},
        {"<input type=\xFF\xFE name=\xC3 value=\xE2\x82>", kAny},
        {many, 2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup.substr(0, 60));
        Load(c.markup);
        if (c.controls != kAny) {
            EXPECT_EQ(viewer->GetFormControls().size(), c.controls);
        }
        // A copy of the references keeps the widgets alive and the loops valid even if the viewer
        // changes its own list meanwhile.
        const std::vector<RefPtr<Control>> controls = viewer->GetFormControls();
        for (const RefPtr<Control>& control : controls) {
            control->Update();
            control->Paint();
            if (auto* input = dynamic_cast<HTMLTextInput*>(control.Get())) {
                // A limit of 0 does not cut the text: "0&=" arrives whole as 0%26%3D in the final
                // check.
                input->MaxLength = 0;
                input->SetText(input->Text + "&=");
            }
            if (auto* area = dynamic_cast<HTMLTextArea*>(control.Get())) {
                area->SetFocus();
                manager.Char("a");
            }
        }
        // A second pass, so that the buttons send fields that have all been edited already.
        for (const RefPtr<Control>& control : controls) {
            if (auto* submit = dynamic_cast<HTMLSubmitButton*>(control.Get())) submit->OnClick();
        }
        // Forces another layout while the edited widgets are still referenced here.
        viewer->Width += 10;
        manager.DrawAll();
        manager.RemoveControl(viewer.Get());
        viewer = nullptr;
    }
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.back().substr(0, 26), "?f0=0%26%3D&f1=1%26%3D&f2=");
}

}  // namespace
