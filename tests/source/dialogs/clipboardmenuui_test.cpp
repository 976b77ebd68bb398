// The clipboard menu on its own layout (media/clipboardmenuui.xml): which
// buttons show for a text control and where the lines between them go,
// where the menu sits, what each button does, and when it hides.
#include "../frame/screensfixture.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/frame/appevents.h"

namespace {

// A text control that notes the clipboard operations asked of it.
class NotingEdit : public Edit {
public:
    // The overrides never call Edit's own versions, so a test sees which operation was asked for
    // and in what order, while text and selection stay as they were.
    void Paste() override { done.push_back("paste"); }
    void Copy() override { done.push_back("copy"); }
    void Cut() override { done.push_back("cut"); }
    void SelectAtCaret() override { done.push_back("select"); }
    std::vector<std::string> done;
};

// Sets up the menu beside a visible recorder screen, which collects the action bits the manager
// delivers. Tests place an edit, show the menu for it and read the result from the menu, the edit
// or actions.
class ClipboardMenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        menu = ClipboardMenuUI::CreateForWindow();
        ASSERT_NE(menu, nullptr);
        recorder = new TestUI("Recorder", log);
        // The base is only 4 by 4 in the corner, away from the points the tests press at.
        ASSERT_TRUE(recorder->Load(folder.Write("recorder.xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
        recorder->SetVisible(true);
        // The handled flag is left untouched, so recording an event does not claim it.
        recorder->onEvent = [this](const UIEvent& event, bool*) {
            if (event.id == kEventAction)
                actions.push_back(event.value);
        };
    }

    // The edit is 300 by 40, and expected panel positions are computed from left and top. The
    // caller holds the returned pointer while the checks read the edit.
    RefPtr<NotingEdit> AddEdit(const std::string& text, int left, int top)
    {
        RefPtr<NotingEdit> edit = RefPtr<NotingEdit>::Adopt(new NotingEdit);
        edit->Left = left;
        edit->Top = top;
        edit->Width = 300;
        edit->Height = 40;
        edit->SetText(text);
        manager->GetControlManager().AddControl(edit.Get());
        return edit;
    }

    // Hiding forgets the target, so each showing has to name it again, before the menu turns
    // visible.
    void Show(Control* target)
    {
        menu->ShowFor(target);
        menu->SetVisible(true);
    }

    // Lefts of the visible buttons, in the order paste, copy, cut, select, measured from the panel
    // so that they do not depend on where the menu sits.
    std::vector<int> Lefts()
    {
        std::vector<int> lefts;
        for (int bit : std::initializer_list<int>{ClipboardMenuUI::kPaste, ClipboardMenuUI::kCopy, ClipboardMenuUI::kCut,
                        ClipboardMenuUI::kSelect}) {
            Control* button = menu->GetButton(bit);
            if (button->Visible)
                lefts.push_back(button->Left - menu->GetPanel()->Left);
        }
        return lefts;
    }

    ClipboardMenuUI* menu = nullptr;
    TestUI* recorder = nullptr;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<int> actions;
};

TEST_F(ClipboardMenuTest, IsMadeHiddenAboveTheOtherScreensAndNeverByName)
{
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_TRUE(menu->HasStyle(UI::kStyleTopmost));
    // The manager knows the menu by its name, yet the menu gives null when asked for another
    // instance.
    EXPECT_EQ(manager->FindByName("ClipboardMenuUI"), menu);
    EXPECT_EQ(menu->CreateInstance(), nullptr);
}

TEST_F(ClipboardMenuTest, ShowsTheActionsThatMakeSenseWithLinesBetweenThem)
{
    const struct {
        const char* name;
        const char* text;
        bool select;
        int mask;
        std::vector<int> lefts;
        // A line stands at each boundary between neighbours, one fewer than the buttons: three
        // buttons at 0, 120 and 240 have lines at 120 and 240 in a panel 360 wide. Hidden buttons
        // leave no gap, so select moves up to 120 when copy and cut are missing.
        std::vector<int> separators;
    } cases[] = {
        {"an empty box", "", false, ClipboardMenuUI::kPaste, {0}, {}},
        {"text, no selection", "abc", false, ClipboardMenuUI::kPaste | ClipboardMenuUI::kSelect, {0, 120}, {120}},
        {"a selection", "abcdef", true, ClipboardMenuUI::kPaste | ClipboardMenuUI::kCopy | ClipboardMenuUI::kCut,
         {0, 120, 240}, {120, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<NotingEdit> edit = AddEdit(c.text, 800, 500);
        // Three of the six letters are selected; with a selection present, select is no longer
        // offered.
        if (c.select)
            edit->SetSelection(0, 3);
        Show(edit.Get());
        EXPECT_EQ(menu->GetShownSet(), c.mask);
        EXPECT_EQ(Lefts(), c.lefts);
        EXPECT_EQ(menu->GetSeparators(), c.separators);
        EXPECT_EQ(menu->GetPanel()->Width, 120 * static_cast<int>(c.lefts.size()));
        EXPECT_EQ(menu->GetClientSize().x, menu->GetPanel()->Width);
        menu->SetVisible(false);
    }
}

TEST_F(ClipboardMenuTest, SitsAboveTheCaretAndStaysInsideTheWindowSideways)
{
    const struct {
        const char* name;
        int left;
        int top;
        // Unselected text shows two buttons, 240 wide, centred on the edit's left: 900 gives 780.
        // At 20 the result would be -100, so it stops at 0; at 1900 it would end at 2020, so it
        // moves back to 1680.
        int expectedLeft;
    } cases[] = {
        {"in the middle", 900, 500, 900 - 120},
        {"near the left edge", 20, 500, 0},
        {"near the right edge", 1900, 500, 1920 - 240},
        {"at the top (no vertical clamp)", 900, 10, 900 - 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<NotingEdit> edit = AddEdit("abc", c.left, c.top);
        Show(edit.Get());
        Control* panel = menu->GetPanel();
        EXPECT_EQ(panel->Left, c.expectedLeft);
        // The panel ends a tenth of its height above the edit. With a height of 40, a top of 500
        // gives 456 and a top of 10 gives -34, off the window. The cast covers the whole
        // difference, so a fraction is dropped toward zero.
        EXPECT_EQ(panel->Top, static_cast<int>(c.top - (panel->Height * 0.1 + panel->Height)));
        Control* base = menu->GetBackgroundControl();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->Left, 0);
        EXPECT_EQ(base->Top, 0);
        menu->SetVisible(false);
    }
}

TEST_F(ClipboardMenuTest, EachButtonActsOnTheTargetHidesAndPostsItsBit)
{
    const struct {
        int bit;
        const char* done;
        // Copy and cut are shown only with a selection, select only for text without one, so each
        // case prepares the state in which its button is visible.
        bool select;
        const char* text;
    } cases[] = {
        {ClipboardMenuUI::kPaste, "paste", false, ""},
        {ClipboardMenuUI::kSelect, "select", false, "abc"},
        {ClipboardMenuUI::kCopy, "copy", true, "abc"},
        {ClipboardMenuUI::kCut, "cut", true, "abc"},
    };
    for (const auto& c : cases) {
        RefPtr<NotingEdit> edit = AddEdit(c.text, 800, 500);
        if (c.select)
            edit->SetSelection(0, 2);
        Show(edit.Get());
        // From the second pass on, this also checks that a new showing clears the bit chosen in
        // the pass before.
        EXPECT_EQ(menu->GetChosenAction(), 0);
        Control* button = menu->GetButton(c.bit);
        ASSERT_TRUE(button->Visible);
        button->OnMouseUp(0, 1, 1, false);
        EXPECT_EQ(edit->done, (std::vector<std::string>{c.done}));
        EXPECT_FALSE(menu->IsVisible());
        EXPECT_EQ(menu->GetChosenAction(), c.bit);
        EXPECT_EQ(menu->GetTarget(), nullptr) << "hiding forgets the target";
        // The action event is queued until Update. Clearing just before it means an event
        // delivered early would be lost and the next check would fail.
        actions.clear();
        manager->Update(0.0f);
        EXPECT_EQ(actions, (std::vector<int>{c.bit}));
    }
}

TEST_F(ClipboardMenuTest, AHiddenOrDetachedTargetGetsNothingButTheEventStillGoesOut)
{
    RefPtr<NotingEdit> edit = AddEdit("abc", 800, 500);
    Show(edit.Get());
    edit->Hide();
    menu->OnAction(ClipboardMenuUI::kPaste);
    EXPECT_TRUE(edit->done.empty());
    manager->Update(0.0f);
    EXPECT_EQ(actions, (std::vector<int>{ClipboardMenuUI::kPaste}));

    // This edit is never added to the control manager, so it is detached though not hidden.
    RefPtr<NotingEdit> loose = RefPtr<NotingEdit>::Adopt(new NotingEdit);
    Show(loose.Get());
    menu->OnAction(ClipboardMenuUI::kCopy);
    EXPECT_TRUE(loose->done.empty());
}

TEST_F(ClipboardMenuTest, APressOutsideThePanelHidesItWithoutTouchingTheText)
{
    RefPtr<NotingEdit> edit = AddEdit("abc", 800, 500);
    Show(edit.Get());
    Control* panel = menu->GetPanel();
    bool handled = false;
    // With the edit at 800, 500 the panel starts at 680 and lies above 500, so 100, 900 further
    // down is well outside it.
    const int inside = RTContext::PackPoint(panel->Left + 5, panel->Top + 5);
    menu->OnEvent(UIEvent(RTContext::kEventPointerDown, 0, inside, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(menu->IsVisible());
    const int outside = RTContext::PackPoint(100, 900);
    menu->OnEvent(UIEvent(RTContext::kEventPointerDown, 0, outside, nullptr), &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_TRUE(edit->done.empty());
    // Dismissing the menu is no choice, so the chosen action stays 0.
    EXPECT_EQ(menu->GetChosenAction(), 0);
}

TEST_F(ClipboardMenuTest, ShowingForNothingOnlyForgetsTheTarget)
{
    RefPtr<NotingEdit> edit = AddEdit("abc", 800, 500);
    // The menu is never made visible here, so the target can only be cleared by the second
    // ShowFor, not by hiding.
    menu->ShowFor(edit.Get());
    const int width = menu->GetPanel()->Width;
    const int left = menu->GetPanel()->Left;
    menu->ShowFor(nullptr);
    EXPECT_EQ(menu->GetTarget(), nullptr);
    EXPECT_EQ(menu->GetPanel()->Width, width);
    EXPECT_EQ(menu->GetPanel()->Left, left);
}

TEST_F(ClipboardMenuTest, ARightClickWhileHiddenReachesTheFocusedTextControl)
{
    RefPtr<NotingEdit> edit = AddEdit("abc", 800, 500);
    bool handled = false;
    // Nothing focused: not taken.
    menu->OnEvent(UIEvent(RTContext::kEventRightUp, 0, RTContext::PackPoint(810, 510), nullptr), &handled);
    EXPECT_FALSE(handled);
    edit->SetFocusable(true);
    edit->SetFocus();
    // The same event is sent again with only the focus changed, so the focus must really have
    // moved for the second result to mean anything.
    ASSERT_EQ(manager->GetControlManager().GetFocused(), edit.Get());
    menu->OnEvent(UIEvent(RTContext::kEventRightUp, 0, RTContext::PackPoint(810, 510), nullptr), &handled);
    EXPECT_TRUE(handled);
}

} // namespace
