// The screen base: the standard error box, wheel panels, whole-screen drag
// scrolling, text focus, transitions, and the window context's overlays.
#include "screensfixture.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/ui_fadectrl.h"
#include "source/frame/ui_scrollctrl.h"

#include <climits>
#include <string>

namespace {

// Gives the tests a ready screen and two ways to send input through the manager. The events thus
// travel the manager's routing, and the result tells whether a window took them.
class CustomUITest : public ScreensTest {
protected:
    // In layout units Area spans 100 to 500 and Area2 spans 300 to 700 on both axes, so they share
    // the square from 300 to 500. The wheel test needs that overlap. Both bars run from 0 to 1000,
    // and the tests read real positions and heights from the controls, since the screen may be
    // scaled.
    TestScreen* OpenDefault()
    {
        return Open({
            LayoutObject("BasePanel", 0, 0, 1920, 1024, 3, {{"Color", "ff202020"}}),
            LayoutObject("Area", 100, 100, 400, 400),
            LayoutObject("Bar", 500, 100, 20, 400, YRTypeName::kScrollBar,
                         {{"Orientation", "VERTICAL"}, {"Min", "0"}, {"Max", "1000"}}),
            LayoutObject("Area2", 300, 300, 400, 400),
            LayoutObject("Bar2", 700, 300, 20, 400, YRTypeName::kScrollBar,
                         {{"Orientation", "VERTICAL"}, {"Min", "0"}, {"Max", "1000"}}),
        });
    }

    // The point goes in the event's value and the amount in its data, in hundredths: -100 is one
    // notch toward the end of the bar. The amount is an intptr_t so that a test can send more than
    // an int holds.
    bool Wheel(int x, int y, intptr_t amountTimes100)
    {
        return manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(x, y), amountTimes100, nullptr));
    }
    // Packed the other way round from Wheel: here the button is the value and the point is the
    // data.
    bool Pointer(int id, int x, int y, int button = 0)
    {
        return manager->SendEvent(UIEvent(id, button, RTContext::PackPoint(x, y), nullptr));
    }
};

TEST_F(CustomUITest, ErrorCodesShowTheirTextOrNothing)
{
    // Codes with a text of their own, and the shared text with the code in it.
    const std::string unusable = StringPreset::GetString(9037);
    // An empty text here would send the 9037 case into the branch that expects no box, and the
    // loop would pass without testing the text.
    ASSERT_FALSE(unusable.empty());
    // Code 5000 must have no preset of its own, or the shared text with the code filled in would
    // not be what the box shows.
    ASSERT_FALSE(StringPreset::Has(5000));
    const std::string fallback = StringPreset::GetString(16, 5000);
    ASSERT_NE(fallback.find("5000"), std::string::npos);
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {0, ""},    {-5, ""},   {401, ""}, {912, ""},       {943, ""},
        {9038, ""}, {9050, ""}, {9037, unusable}, {5000, fallback},
    };
    for (const auto& c : cases) {
        // Each code gets a new screen, so a box left by one case cannot be mistaken for the result
        // of the next.
        TestScreen* screen = OpenDefault();
        screen->ShowErrorCode(c.code);
        auto* box = dynamic_cast<CMessageBoxUI*>(screen->GetMessageBoxUI());
        if (c.text.empty()) {
            // A silent code may leave the box unmade or merely hidden; both count as showing
            // nothing.
            EXPECT_TRUE(box == nullptr || !box->IsVisible()) << c.code;
        } else {
            ASSERT_NE(box, nullptr) << c.code;
            EXPECT_TRUE(box->IsVisible()) << c.code;
            EXPECT_EQ(box->GetRequest().text, c.text);
            EXPECT_EQ(box->GetRequest().tag, "error");
            EXPECT_EQ(box->GetRequest().mode, MessageBoxRequest::kOk);
        }
        screen->Close();
        // Close only marks the screen; the manager drops it in its next update, before the
        // following case opens another.
        manager->Update(0.0f);
    }
}

TEST_F(CustomUITest, WheelScrollsTheFirstMatchingPanelOnly)
{
    TestScreen* screen = OpenDefault();
    auto* bar = screen->NamedAs<ScrollBar>("Bar");
    auto* bar2 = screen->NamedAs<ScrollBar>("Bar2");
    // The order of these two registrations matters: where the panels overlap, the one registered
    // first wins.
    screen->RegisterWheelPanel(screen->Named("Area"), bar);
    screen->RegisterWheelPanel(screen->Named("Area2"), bar2);
    const int area = screen->Named("Area")->Height;
    // One notch moves an eighth of the panel's height in whole pixels, so a panel 400 high would
    // scroll by 50.
    const int page = area / 8;
    // Area2's top left corner lies inside Area, so a point ten pixels in from it hits both panels.
    const Control* a2 = screen->Named("Area2");
    // In both areas: only the first registered one moves.
    const int x = a2->Left + 10;
    const int y = a2->Top + 10;
    EXPECT_TRUE(Wheel(x, y, -100));
    // The layout gives the bar no page size; by now it has been taken from the panel's height.
    EXPECT_EQ(bar->PageSize, page);
    EXPECT_EQ(bar->Position, page);
    EXPECT_EQ(bar2->Position, 0);
    // A positive amount scrolls toward the start, held at Min.
    EXPECT_TRUE(Wheel(x, y, 300));
    // Three notches back from one page would be minus two pages, so this shows the hold at Min.
    EXPECT_EQ(bar->Position, 0);
    // Huge amounts either way stop at the ends.
    EXPECT_TRUE(Wheel(x, y, -(static_cast<intptr_t>(INT_MAX) * 50)));
    // INT_MAX x 50 in hundredths is about a thousand million notches. Multiplied by the page size
    // that no longer fits an int, so a wrapped product could send the bar the wrong way instead of
    // to Max.
    EXPECT_EQ(bar->Position, 1000);
    EXPECT_TRUE(Wheel(x, y, static_cast<intptr_t>(INT_MAX) * 50));
    EXPECT_EQ(bar->Position, 0);
    // Only in the second area: the second bar.
    EXPECT_TRUE(Wheel(a2->Left + a2->Width - 5, a2->Top + a2->Height - 5, -100));
    // The point is five pixels inside Area2's bottom right corner, which Area does not reach. The
    // step comes from Area2's own height.
    EXPECT_EQ(bar2->Position, a2->Height / 8);
    // Outside every area the event is left alone.
    EXPECT_FALSE(Wheel(5, 5, -100));
}

TEST_F(CustomUITest, WheelOnTheDragScrollersBarAnimates)
{
    TestScreen* screen = OpenDefault();
    auto* bar = screen->NamedAs<ScrollBar>("Bar");
    screen->RegisterWheelPanel(screen->Named("Area"), bar);
    // This makes the bar the drag scroller's own. From here the wheel hands the scroller a target
    // instead of setting the position, which is why Position is still 0 right after the event.
    screen->GetDragScroller()->Attach(bar, false, true);
    const Control* area = screen->Named("Area");
    EXPECT_TRUE(Wheel(area->Left + 5, area->Top + 5, -200));
    EXPECT_EQ(bar->Position, 0);
    // An amount of -200 is two notches. The height is divided before it is multiplied, as in the
    // code under test, so the rounding of the eighth is counted per notch.
    EXPECT_EQ(screen->GetDragScroller()->GetAnimationTarget(), 2 * (area->Height / 8));
    // A second notch during the animation goes on from its target.
    EXPECT_TRUE(Wheel(area->Left + 5, area->Top + 5, -200));
    // Counting from the bar's position, still 0, would give two notches again; counting from the
    // pending target gives four.
    EXPECT_EQ(screen->GetDragScroller()->GetAnimationTarget(), 4 * (area->Height / 8));
    // One second of frames is enough for the animation to reach its target.
    Run(1.0f);
    EXPECT_EQ(bar->Position, 4 * (area->Height / 8));
}

TEST_F(CustomUITest, DragScrollingBoundWithABarAttachesItOnEachPress)
{
    TestScreen* screen = OpenDefault();
    auto* bar = screen->NamedAs<ScrollBar>("Bar");
    auto* bar2 = screen->NamedAs<ScrollBar>("Bar2");
    Control* area = screen->Named("Area");
    Control* area2 = screen->Named("Area2");
    // Both areas share the screen's one drag scroller, so the bar it moves has to be chosen at the
    // press, not at the binding.
    screen->BindDragScrolling(area, bar);
    screen->BindDragScrolling(area2, bar2);
    UI_ScrollCtrl* scroller = screen->GetDragScroller();
    const int threshold = RTContext::DragThresholdY();
    // A press on either area binds the scroller to that area's bar; a drag
    // moves it, and the release tells a tap from a drag.
    const struct {
        Control* area;
        ScrollBar* moved;
        ScrollBar* still;
        int travel;
        // A travel of exactly the threshold is still a tap. Three times the threshold plus 40 lies
        // beyond it whatever the display's threshold is.
        bool tap;
    } cases[] = {
        {area, bar, bar2, 3 * threshold + 40, false},
        {area2, bar2, bar, 3 * threshold + 40, false},
        {area, bar, bar2, threshold, true},
        {area2, bar2, bar, 0, true},
    };
    for (const auto& c : cases) {
        bar->Position = 0;
        bar2->Position = 0;
        // The handlers that BindDragScrolling installed are called directly, so the manager's
        // routing plays no part here.
        c.area->handlers.onMouseDown(c.area, 0, 10, 200);
        EXPECT_EQ(scroller->GetBar(), c.moved);
        EXPECT_TRUE(scroller->IsPressed());
        c.area->handlers.onMouseMove(c.area, 10, 200 - c.travel);
        // The bar follows the pointer one to one, even for a travel within the threshold. The
        // threshold decides only whether the release counts as a tap. Moving up, to a smaller y,
        // raises the position.
        EXPECT_EQ(c.moved->Position, c.travel) << c.travel;
        EXPECT_EQ(c.still->Position, 0);
        EXPECT_EQ(screen->ReleaseDrag(10, 200 - c.travel), c.tap) << c.travel;
        EXPECT_FALSE(scroller->IsPressed());
        // Ends any motion the release may have left, so that it cannot disturb the positions reset
        // for the next case.
        scroller->Stop();
    }
    // Without a bar a press leaves the scroller alone.
    Control* background = screen->GetBackgroundControl();
    ASSERT_NE(background, nullptr);
    screen->BindDragScrolling(background, nullptr);
    // A bar is attached beforehand so that a press which wrongly cleared or replaced it would
    // show.
    scroller->Attach(bar, false, true);
    background->handlers.onMouseDown(background, 0, 10, 10);
    EXPECT_EQ(scroller->GetBar(), bar);
    EXPECT_FALSE(scroller->IsPressed());
    // Pressing on no control must be ignored as well, not dereferenced.
    screen->PressDragOn(nullptr, 10, 10);
    EXPECT_FALSE(scroller->IsPressed());
}

TEST_F(CustomUITest, PanelScrollerMovesTheWholeScreen)
{
    TestScreen* screen = OpenDefault();
    manager->SetScreenSize(1920, 1024);
    auto* bar = screen->NamedAs<ScrollBar>("Bar");
    // The screen is made twice as high as the window, which leaves 2048 - 1024 = 1024 pixels to
    // scroll; AttachScroller turns that into the bar's range.
    screen->ResizeTo(1920, 2048);
    screen->AttachScroller(bar);
    EXPECT_EQ(bar->Min, 0);
    EXPECT_EQ(bar->Max, 2048 - 1024);
    const int threshold = RTContext::DragThresholdY();
    // The press is noted but not taken: the event returns false while the scroller is already
    // pressed, because it is not yet known whether a tap or a drag follows.
    EXPECT_FALSE(Pointer(RTContext::kEventPointerDown, 900, 800));
    EXPECT_TRUE(screen->GetPanelScroller()->IsPressed());
    EXPECT_TRUE(Pointer(RTContext::kEventPointerMove, 900, 500)) << "a drag beyond the threshold is taken";
    // From y 800 to 500 the pointer moves up 300 pixels, and the bar by the same amount.
    EXPECT_EQ(bar->Position, 300);
    EXPECT_TRUE(Pointer(RTContext::kEventPointerUp, 900, 500));
    // Guards the numbers above: with a threshold of 300 or more the move would not have counted as
    // a drag.
    EXPECT_GT(300, threshold);
    manager->Update(0.0f);
    // The screen sits at minus the bar's position, checked after an update has run.
    EXPECT_EQ(screen->GetPosition().y, -300);
    // Compares the present scroll, 300, with an earlier one given by the caller: it has moved
    // since 0 but not since 300.
    EXPECT_TRUE(screen->PanelScrolledFrom(0));
    EXPECT_FALSE(screen->PanelScrolledFrom(300));
    // Another button, or a locked scroller, is not a drag.
    EXPECT_FALSE(Pointer(RTContext::kEventPointerDown, 900, 800, 1));
    EXPECT_FALSE(screen->GetPanelScroller()->IsPressed());
    screen->SetPanelScrollLocked(true);
    EXPECT_FALSE(Pointer(RTContext::kEventPointerDown, 900, 800));
    EXPECT_FALSE(screen->GetPanelScroller()->IsPressed());
    screen->AttachScroller(nullptr);
    EXPECT_EQ(screen->GetPanelScroller(), nullptr);
}

// A page area narrower for its height than the layout stretches the screen
// on both axes; its rows then follow the height, and so must its text, or
// the text outgrows the rows. A letterboxed screen keeps the width's scale.
TEST_F(CustomUITest, TextFollowsTheTighterAxisOfAStretchedScreen)
{
    TestScreen* screen = Open({
        LayoutObject("BasePanel", 0, 0, 1920, 1024, YRTypeName::kBitPanel),
        LayoutObject("List", 0, 100, 1920, 924, YRTypeName::kPanel),
        LayoutObject("Row", 100, 100, 400, 60, YRTypeName::kLabel,
                     {{"Caption", "row"}, {"Font", "<Name>Noto Sans CJK TC</Name><Size>40</Size>"}}),
    });
    manager->SetScreenSize(1920, 1024);
    struct Case {
        int width;
        int height;
        int rowHeight;
        int fontSize;
    };
    // Scaled by height, 60 x 400 / 1024 is 23.4, yet the row is 24 high; that agrees with rounding
    // its top, 39.06, and its bottom, 62.5, separately. The font sizes are taken up to the next
    // whole number: 15.6 gives 16 and 23.4 gives 24.
    const Case cases[] = {
        {960, 512, 30, 20},  // the layout's own aspect
        {960, 800, 30, 20},  // room to spare below: letterboxed
        {960, 400, 24, 16},  // stretched: 40 x 400 / 1024
        {1920, 600, 35, 24}, // stretched: 40 x 600 / 1024
    };
    auto* row = screen->NamedAs<Label>("Row");
    ASSERT_NE(row, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // One screen goes through all the sizes, so scaling from the previous size instead of from
        // the layout would show from the second case on.
        screen->ResizeTo(c.width, c.height);
        EXPECT_EQ(row->Height, c.rowHeight);
        EXPECT_EQ(row->Font.size, c.fontSize);
    }
}

// A resize lays the layout's fonts on again at the new size; a text colour
// the screen set in code (a rise in red, a fall in green) stays, on every
// kind of control that draws its text in a font of its own.
TEST_F(CustomUITest, TextColoursSetInCodeStayThroughResizes)
{
    // The font names a colour of its own. Laying it on again at a resize would therefore overwrite
    // a colour set in code unless that one is kept.
    const std::string font = "<Name>Noto Sans CJK TC</Name><Size>40</Size><Color>ff9a9a9a</Color>";
    TestScreen* screen = Open({
        LayoutObject("BasePanel", 0, 0, 1920, 1024, YRTypeName::kBitPanel),
        LayoutObject("Label", 100, 100, 400, 60, YRTypeName::kLabel, {{"Caption", "100000"}, {"Font", font}}),
        LayoutObject("BitLabel", 100, 200, 400, 60, YRTypeName::kBitLabel, {{"Caption", "-3"}, {"Font", font}}),
        LayoutObject("Button", 100, 300, 400, 60, YRTypeName::kButton, {{"Caption", "ok"}, {"Font", font}}),
        LayoutObject("Check", 100, 400, 400, 60, YRTypeName::kCheckBox, {{"Caption", "5MA"}, {"Font", font}}),
        LayoutObject("Untouched", 100, 500, 400, 60, YRTypeName::kLabel, {{"Caption", "x"}, {"Font", font}}),
    });
    manager->SetScreenSize(1920, 1024);
    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const Color green{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        Color colour;
    };
    const Case cases[] = {{"Label", red}, {"BitLabel", green}, {"Button", red}, {"Check", green}};
    // Returns a pointer into the control, so writing through it changes the control's text colour.
    // A control that is neither a Label nor a CheckBox gives null.
    auto textColour = [screen](const char* name) -> Color* {
        if (auto* label = screen->NamedAs<Label>(name))
            return &label->Font.textColor;
        if (auto* box = screen->NamedAs<CheckBox>(name))
            return &box->Font.textColor;
        return nullptr;
    };
    for (const Case& c : cases) {
        Color* colour = textColour(c.name);
        ASSERT_NE(colour, nullptr) << c.name;
        *colour = c.colour;
    }
    // Copied by value before the first resize, as the reference for a control whose colour no code
    // has touched.
    const Color layoutColour = *textColour("Untouched");
    // The sizes shrink twice and then return to the layout's own: 40 x 1280 / 1920 is 26.7, taken
    // as 27, then 20, then 40 again.
    const struct {
        int width, height, fontSize;
    } sizes[] = {{1280, 682, 27}, {960, 512, 20}, {1920, 1024, 40}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        screen->ResizeTo(size.width, size.height);
        for (const Case& c : cases) {
            const Color* colour = textColour(c.name);
            EXPECT_EQ(*colour, c.colour) << c.name;
        }
        EXPECT_EQ(*textColour("Untouched"), layoutColour);
        // Proves that the fonts really were laid on again; otherwise the colours would stay for
        // the trivial reason that nothing happened.
        EXPECT_EQ(screen->NamedAs<Label>("Label")->Font.size, size.fontSize) << "the size follows the window";
    }
}

TEST_F(CustomUITest, TextFocusAndSoftKeyboard)
{
    TestScreen* screen = OpenDefault();
    TestScreen* other = OpenDefault();
    Control* mine = screen->Named("Area");
    // The control that gained the focus travels as an integer in the event's data, and the screen
    // has to recognise it as one of its own.
    UIEvent gained(RTContext::kEventTextFocus, 1, reinterpret_cast<intptr_t>(mine), nullptr);
    EXPECT_TRUE(screen->SendEvent(gained.id, gained.value, gained.data));
    EXPECT_EQ(screen->GetFocusedTextControl(), mine);
    EXPECT_EQ(other->GetFocusedTextControl(), nullptr);
    // The height reported for the focused text is twice the control's height.
    EXPECT_EQ(screen->GetFocusedTextHeight(), 2 * mine->Height);
    // The keyboard event is taken while a text control holds the focus. After the focus is dropped
    // below, the same event is refused.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventKeyboardShown, 0, 0, nullptr)));
    screen->SetScrollLimit(40);
    // Hiding the keyboard drops the focus and the scroll limit.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventKeyboardHidden, 0, 0, nullptr)));
    EXPECT_EQ(screen->GetFocusedTextControl(), nullptr);
    EXPECT_EQ(screen->GetScrollLimit(), CustomUI::kNoScrollLimit);
    EXPECT_FALSE(manager->SendEvent(UIEvent(RTContext::kEventKeyboardShown, 0, 0, nullptr)));
    // A control of no screen is nobody's.
    EXPECT_FALSE(manager->SendEvent(UIEvent(RTContext::kEventTextFocus, 1, 12345, nullptr)));
}

TEST_F(CustomUITest, GoBackShowsTheParentAgain)
{
    TestScreen* parent = OpenDefault();
    auto* child = new TestScreen(Layout("child.xml", {LayoutObject("BasePanel", 0, 0, 1920, 1024, 3)}));
    ASSERT_TRUE(child->Open(true));
    // GoBack finds its way to the parent through this link; the screen made later in this test has
    // none and only hides.
    parent->GetChildren().Add(child);
    parent->SetVisible(false);
    child->SetVisible(true);
    child->GoBack();
    // The transition is only noted at first. The child has to fade out before the parent is shown.
    EXPECT_EQ(child->GetPendingTransition(), CustomUI::kPendingBack);
    // This time must cover the child's fade-out but end within the parent's fade-in, which is
    // checked as still running below; the further 0.3 s completes it. A change to either fade
    // speed can upset these numbers.
    Run(0.6f);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(child->GetPendingTransition(), CustomUI::kPendingNone);
    EXPECT_TRUE(parent->IsVisible());
    EXPECT_EQ(parent->GetFadeCtrl()->GetSpeed(), 5.0f);
    EXPECT_EQ(parent->GetFadeState(), CustomUI::kFadingIn);
    Run(0.3f);
    EXPECT_EQ(parent->GetFadeState(), CustomUI::kFadeNone);
    // Without a parent (and no main frame) it only hides.
    auto* alone = new TestScreen(Layout("alone.xml", {LayoutObject("BasePanel", 0, 0, 1920, 1024, 3)}));
    ASSERT_TRUE(alone->Open(true));
    alone->SetVisible(true);
    alone->GoBack();
    Run(0.6f);
    EXPECT_FALSE(alone->IsVisible());
}

TEST_F(CustomUITest, FadeOutAndShowAfterTheTargetWasClosed)
{
    TestScreen* from = OpenDefault();
    TestScreen* target = OpenDefault();
    target->SetVisible(false);
    from->FadeOutAndShow(target);
    // The target goes away while the other screen is still fading out. When that fade ends, the
    // remembered target must not be used, and the fading screen must still hide.
    target->Close();
    manager->Update(0.0f);
    Run(0.6f);
    EXPECT_FALSE(from->IsVisible());
}

TEST_F(CustomUITest, LayoutThatDoesNotLoadClosesTheScreen)
{
    // Open fails for want of the file and marks the screen as closing. The next update removes it
    // from the manager, so the pointer is not used after that.
    auto* screen = new TestScreen("no-such-layout.xml");
    EXPECT_FALSE(screen->Open(true));
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_TRUE(screen->IsClosing());
    manager->Update(0.0f);
    EXPECT_EQ(manager->Count(), 0u);
}

} // namespace
