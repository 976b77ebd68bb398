/*
 * Checks the layout, drawing and input behaviour of labels, plain buttons and bit buttons on a
 * recording display. Most tests set fields, run Update() or Paint(), then compare the laid-out
 * lines or the recorded calls; with fixed font metrics the expected pixels can be worked out by
 * hand. One fixture uses metrics that grow with the font size, to test shrinking. Another puts
 * labels in a project, where they find a follower by name, and the button fixture adds a manager
 * that carries pointer events and sounds.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Fixed metrics: 8 x 16 pixels a byte.
class LabelTest : public WidgetTest {};

// A trailing space counts towards the width: "ab cd " would be 48 pixels, more than 44, so "cd "
// moves down, while "ef gh" fits with 40.
TEST_F(LabelTest, WrapsToTheWidthLessTheMarginOnce)
{
    auto label = MakeWidget<Label>(0, 0, 44, 100);
    label->CaptionAutoWrap = true;
    label->Caption = "ab cd ef gh";
    label->Update();
    EXPECT_EQ(label->GetLines().Lines(), (Strings{"ab ", "cd ", "ef gh"}));

    // Even with the margin taken off just once, 36 pixels are left, too few for the 40 of "ef gh".
    // Relayout() is called because Update() lays out again for a changed caption or font, not for
    // a changed box.
    label->FitCaptionPadding = 8;
    label->Relayout();
    label->Update();
    EXPECT_EQ(label->GetLines().Lines(), (Strings{"ab ", "cd ", "ef ", "gh"}));
    EXPECT_EQ(label->Width, 44) << "the width is restored";
}

// The carriage return is dropped and the line feed stays at the end of the stored line, yet it is
// left out of the drawn text. The second line starts one line height down, at 20 + 16 = 36.
TEST_F(LabelTest, WrappedLineFeedsAreParagraphsAndAreNotDrawn)
{
    auto label = MakeWidget<Label>(10, 20, 200, 100);
    label->CaptionAutoWrap = true;
    label->Font.vAlign = TextStyle::VAlignTop;
    label->Caption = "ab\r\ncd";
    label->Paint();
    EXPECT_EQ(label->GetLines().Lines(), (Strings{"ab\n", "cd"}));
    const auto outs = TextOuts();
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].second, "ab");
    EXPECT_EQ(outs[1].second, "cd");
    EXPECT_EQ(outs[1].first, (std::vector<int>{10, 36}));
}

// With "..." there are 50 - 24 = 26 pixels for text, which hold three bytes; without it 50 pixels
// hold six. The three-byte characters are 24 pixels each, so two of them fit and the third goes as
// a whole.
TEST_F(LabelTest, TruncationCutsWholeCharactersAndFits)
{
    struct Case {
        int type;
        const char* caption;
        const char* line;
    };
    // Width 60 less 2 x 5 margin: 50 pixels; "..." takes 24 of them.
    const Case cases[] = {
        {Label::TRUNCATE_ELLIPSIS, "abcdefgh", "abc..."},
        {Label::TRUNCATE_ELLIPSIS, "ab", "ab"},
        {Label::TRUNCATE_BLANK, "abcdefgh", "abcdef"},
        {Label::TRUNCATE_BLANK, "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89", "\xe4\xb8\x80\xe4\xba\x8c"},
        {Label::TRUNCATE_NONE, "abcdefgh", "abcdefgh"},
        {7, "abcdefgh", "abcdef"},  // an unknown type cuts without "..."
    };
    for (const Case& c : cases) {
        auto label = MakeWidget<Label>(0, 0, 60, 20);
        label->FitCaptionPadding = 5;
        label->TruncateType = c.type;
        label->Caption = c.caption;
        label->Update();
        ASSERT_EQ(label->GetLines().Count(), 1);
        EXPECT_EQ(label->GetLines()[0], c.line) << c.caption;
        // TRUNCATE_NONE keeps all 64 pixels of the caption, so the limit doesn't apply to it.
        if (c.type != Label::TRUNCATE_NONE) {
            EXPECT_LE(static_cast<int>(label->GetLines()[0].size()) * 8, 50);
        }
    }
}

// The 5 x 5 box takes no part in the layout, it is replaced by the result. The longest line gives
// 6 x 8 = 48 pixels and two lines give 32, each with the margin of 3 added on both sides. Lines
// break at the line feed alone, in spite of wrapping and truncation being on.
TEST_F(LabelTest, AutoSizeFitsTheTextAndSkipsEveryOtherRule)
{
    auto label = MakeWidget<Label>(0, 0, 5, 5);
    label->AutoSize = true;
    label->CaptionAutoWrap = true;
    label->TruncateType = Label::TRUNCATE_ELLIPSIS;
    label->FitCaptionPadding = 3;
    label->Caption = "abc\nabcdef";
    label->Update();
    EXPECT_EQ(label->GetLines().Lines(), (Strings{"abc\n", "abcdef"}));
    EXPECT_EQ(label->Width, 48 + 6);
    EXPECT_EQ(label->Height, 32 + 6);
    EXPECT_EQ(label->GetLineHeight(), 16);
}

TEST_F(LabelTest, LayoutRunsOnlyWhenCaptionOrFontChanged)
{
    auto label = MakeWidget<Label>(0, 0, 40, 40);
    label->TruncateType = Label::TRUNCATE_BLANK;
    label->Caption = "abcdefgh";
    label->Update();
    EXPECT_EQ(label->GetLines()[0], "abcde");
    label->Width = 80;
    label->Update();
    EXPECT_EQ(label->GetLines()[0], "abcde") << "a new width alone lays nothing out";
    // Metrics here don't depend on the font size, so the change merely triggers a layout. The full
    // text comes back because truncation cut the stored line and left Caption as it was; its 64
    // pixels now fit into 80.
    label->Font.size = 14;
    label->Update();
    EXPECT_EQ(label->GetLines()[0], "abcdefgh") << "a new size lays out from the caption";
    label->Caption = "xyz";
    label->Update();
    EXPECT_EQ(label->GetLines()[0], "xyz");
    label->Width = 8;
    // A screen resize forces a layout although caption and font are the same. The width of 8 then
    // holds a single byte.
    label->OnScreenResize();
    label->Update();
    EXPECT_EQ(label->GetLines()[0], "x");
}

TEST_F(LabelTest, CaptionIsPlacedByItsAlignment)
{
    struct Case {
        int hAlign, vAlign;
        const char* caption;
        std::vector<int> first;
    };
    // 100 x 50 at (10, 20), margin 2; "ab" is 16 x 16.
    const Case cases[] = {
        {0, 0, "ab", {12, 37}},     // centred vertically, left at the margin
        {2, 0, "ab", {52, 37}},     // centred both ways
        {1, 0, "ab", {92, 37}},     // right at the margin
        {0, 1, "ab", {12, 22}},     // top
        {0, 2, "ab", {12, 52}},     // bottom
        {0, 3, "ab", {12, 37}},     // centre
        {0, 0, "ab\ncd", {12, 29}}, // a two-line block, centred
        {2, 3, "ab\ncd", {52, 29}},
    };
    for (const Case& c : cases) {
        display.ClearCalls();
        auto label = MakeWidget<Label>(10, 20, 100, 50);
        label->FitCaptionPadding = 2;
        label->Font.hAlign = c.hAlign;
        label->Font.vAlign = c.vAlign;
        label->Caption = c.caption;
        label->Paint();
        const auto outs = TextOuts();
        ASSERT_FALSE(outs.empty());
        EXPECT_EQ(outs[0].first, c.first) << c.hAlign << "/" << c.vAlign << " " << c.caption;
        if (outs.size() == 2) {
            EXPECT_EQ(outs[1].first[1], c.first[1] + 16);
        }
    }
}

// Not even a font or colour call may reach the display.
TEST_F(LabelTest, EmptyCaptionDrawsNothing)
{
    auto label = MakeWidget<Label>(0, 0, 10, 10);
    label->Paint();
    EXPECT_TRUE(display.Calls().empty());
}

// Empty and negative boxes and font sizes, with a margin far larger than the box, must still give
// at least one line and a drawing size no larger than the font's, or 0 when the font size isn't
// positive. Twice the margin is 2000000000, which a 32-bit int can just hold.
TEST_F(LabelTest, BadSizesGiveDefinedLayouts)
{
    for (int width : {0, -50}) {
        for (int size : {0, -12}) {
            auto label = MakeWidget<Label>(0, 0, width, width);
            label->Font.size = size;
            label->CaptionAutoWrap = true;
            label->CaptionAutoScale = true;
            label->FitCaptionPadding = 1000000000;
            label->Caption = "ab cd \xe4\xb8\x80";
            label->Paint();
            EXPECT_GE(label->GetLines().Count(), 1);
            EXPECT_LE(label->GetDrawingSize(), size > 0 ? size : 0);
        }
    }
    // There is no room for any text, but the ellipsis stays and sticks out of the box.
    auto truncated = MakeWidget<Label>(0, 0, -10, 10);
    truncated->TruncateType = Label::TRUNCATE_ELLIPSIS;
    truncated->Caption = "abc";
    truncated->Update();
    EXPECT_EQ(truncated->GetLines()[0], "...");
}

// Text of size / 2 pixels a byte, size pixels high.
class LabelScaleTest : public ::testing::Test {
protected:
    // This fixture doesn't build on WidgetTest, whose fixed metrics would make every font size
    // equally wide. It therefore makes its own display current and clears it again before the
    // member is destroyed.
    LabelScaleTest() : display(800, 600) { display.AddListener(std::make_unique<SizedMetricsFont>()); }
    void SetUp() override { ShapeDisplay::SetCurrent(&display); }
    void TearDown() override { ShapeDisplay::SetCurrent(nullptr); }

    RecordingDisplay display;
};

// The drawing size is the largest one, up to the font's own, at which the text fits. For width 20,
// size 11 fits because 11 / 2 is 5 in whole numbers and 4 x 5 = 20, while size 12 needs 24.
// Font.size itself must stay 20, since the shrunk size is kept apart from it.
TEST_F(LabelScaleTest, AutoScaleOnlyShrinks)
{
    struct Case {
        int width, height, margin;
        const char* caption;
        int drawingSize;
    };
    // Font size 20: "abcd" is 40 x 20.
    const Case cases[] = {
        {400, 400, 0, "abcd", 20},    // fits: never grows
        {20, 400, 0, "abcd", 11},     // width: 4 bytes x (11 / 2)
        {24, 400, 2, "abcd", 11},     // the margin counts on both sides
        {400, 20, 0, "ab\ncd", 10},   // height: two 20-pixel lines in 20
        {400, 0, 0, "abcd", 0},       // even size 1 does not fit
    };
    for (const Case& c : cases) {
        auto label = MakeWidget<Label>(0, 0, c.width, c.height);
        label->Font.size = 20;
        label->FitCaptionPadding = c.margin;
        label->CaptionAutoScale = true;
        label->Caption = c.caption;
        label->Update();
        EXPECT_EQ(label->GetDrawingSize(), c.drawingSize) << c.width << "x" << c.height << " " << c.caption;
        EXPECT_EQ(label->Font.size, 20);
    }
}

// Layout and drawing have to agree on the size: the display ends up with 11, not the 20 in Font.
TEST_F(LabelScaleTest, CaptionIsDrawnWithTheDrawingSize)
{
    auto label = MakeWidget<Label>(0, 0, 20, 100);
    label->Font.size = 20;
    label->CaptionAutoScale = true;
    label->Caption = "abcd";
    label->Paint();
    ASSERT_EQ(display.Count("TextOut"), 1);
    EXPECT_EQ(display.GetFontSize(), 11);
}

// A drawing size of 0 means that nothing fits, and Paint() then skips the text. The display is
// shared by all rounds, so the count is compared with the one taken before.
TEST_F(LabelScaleTest, CaptionThatFitsAtNoSizeIsNotDrawn)
{
    for (const auto& [width, height] : {std::pair<int, int>{400, 0}, {0, 0}, {400, -5}}) {
        auto label = MakeWidget<Label>(0, 0, width, height);
        label->Font.size = 20;
        label->CaptionAutoScale = true;
        label->Caption = "abcd";
        const int before = display.Count("TextOut");
        label->Paint();
        EXPECT_EQ(label->GetDrawingSize(), 0) << width << "x" << height;
        EXPECT_EQ(display.Count("TextOut"), before) << width << "x" << height;
    }
}

// Labels in a layout project, placing a follower to their right.
class FollowerTest : public WidgetTest {
protected:
    // The project owns the object, and the map keeps a plain pointer to it for Apply(). The type
    // number has to go with T: the tests pass 10 for Label and 2 for Panel.
    template <class T>
    RefPtr<T> AddObject(const std::string& name, int type, int left, int top, int width, int height)
    {
        auto widget = MakeWidget<T>(left, top, width, height);
        auto object = std::make_unique<YRObject>(&project, widget.Get(), type, name);
        objects[name] = object.get();
        project.AddObject(std::move(object));
        return widget;
    }

    // The object takes the label's current state, as a loaded layout would.
    void Apply(Label& label, const std::string& name)
    {
        // The object was built before the test filled in the label's fields. Without the rebuild,
        // applying it would put the earlier values back.
        objects[name]->RebuildProperties();
        label.ApplyProperties(*objects[name], "");
    }

    // The manager is declared before the project, which takes its address, and so is also
    // destroyed after it.
    ControlManager manager;
    YRProject project{&manager};
    std::map<std::string, YRObject*> objects;
};

// The label fits itself to 4 x 8 = 32 by 16 pixels. The panel then goes to its right, at 10 + 32 +
// 3 = 45, and is centred on its height, at 20 + 3 = 23.
TEST_F(FollowerTest, AutoSizedLabelPlacesItsFollower)
{
    auto label = AddObject<Label>("title", 10, 10, 20, 0, 0);
    auto panel = AddObject<Panel>("box", 2, 0, 0, 30, 10);
    label->AutoSize = true;
    label->Caption = "abcd";
    label->FollowLabelName = "box";
    label->FollowPadding = 3;
    Apply(*label, "title");
    label->Update();
    EXPECT_EQ(label->Width, 32);
    EXPECT_EQ(panel->Left, 10 + 32 + 3);
    EXPECT_EQ(panel->Top, 20 + (16 - 10) / 2);
}

// The follower's own height decides where it is centred. Three lines make it 48 high, so its top
// is (16 - 48) / 2 = -16; the stale height of 1 would have given 7. FollowPadding is left at its
// default, which adds the 1 to the left edge.
TEST_F(FollowerTest, AFollowingLabelIsFittedFirst)
{
    auto label = AddObject<Label>("a", 10, 0, 0, 0, 0);
    auto next = AddObject<Label>("b", 10, 0, 0, 0, 0);
    next->AutoSize = true;
    next->Caption = "x\ny\nz";
    next->Update();
    next->Height = 1;  // stale: the follower is fitted again before placing
    label->AutoSize = true;
    label->Caption = "ab";
    label->FollowLabelName = "b";
    Apply(*label, "a");
    label->Update();
    EXPECT_EQ(next->Height, 48);
    EXPECT_EQ(next->Left, 16 + 1);
    EXPECT_EQ(next->Top, (16 - 48) / 2);
}

// A label that followed itself would move to its own right on each layout, so its own name must
// count as no follower, just like an unknown one.
TEST_F(FollowerTest, MissingOrOwnFollowerIsIgnored)
{
    auto label = AddObject<Label>("self", 10, 5, 5, 0, 0);
    label->AutoSize = true;
    label->Caption = "ab";
    for (const char* name : {"self", "nobody"}) {
        label->FollowLabelName = name;
        Apply(*label, "self");
        label->Update();
        EXPECT_EQ(label->Left, 5);
        EXPECT_EQ(label->Top, 5);
    }
}

// Buttons with a manager, so that sounds and hover reach them.
class ButtonTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The manager hands over sound names instead of playing them, so tests can compare which
        // ones were asked for and in what order.
        manager.SetPlaySoundCallback([this](const std::string& s) { sounds.push_back(s); });
    }
    RefPtr<Button> AddButton()
    {
        auto button = MakeWidget<Button>(10, 10, 40, 20);
        button->SoundName = "click";
        button->OnSoundName = "enter";
        button->DownSoundName = "down";
        button->UpSoundName = "up";
        button->handlers.listener = this;
        button->handlers.onMouseUp = [this](Control*, int b, int, int) { ups.push_back(b); };
        // The manager gets a plain pointer, while the returned reference stays with the test.
        manager.AddControl(button.Get());
        return button;
    }

    ControlManager manager;
    Strings sounds;
    std::vector<int> ups;
};

// The handlers are called directly, without the manager's pointer handling, so no "enter" or
// "click" sound appears. The last argument of OnMouseUp() marks a cancelled release.
TEST_F(ButtonTest, PlainButtonIsDownWhileHeld)
{
    auto b = AddButton();
    b->OnMouseDown(0, 1, 1);
    EXPECT_TRUE(b->Down);
    b->OnMouseUp(0, 1, 1, false);
    EXPECT_FALSE(b->Down);
    EXPECT_EQ(sounds, (Strings{"down", "up"}));
    EXPECT_EQ(ups, (std::vector<int>{0}));

    // A cancelled release lifts it silently and fires no handler.
    sounds.clear();
    b->OnMouseDown(0, 1, 1);
    b->OnMouseUp(0, 1, 1, true);
    EXPECT_FALSE(b->Down);
    EXPECT_EQ(sounds, (Strings{"down"}));
    EXPECT_EQ(ups.size(), 1u);

    // Leaving, or removal from the manager, lifts it too.
    b->OnMouseDown(0, 1, 1);
    b->OnExit();
    EXPECT_FALSE(b->Down);
    b->OnMouseDown(0, 1, 1);
    b->OnReleasePress();
    EXPECT_FALSE(b->Down);

    // The right button never presses it, but its release plays the up sound.
    sounds.clear();
    b->OnMouseDown(1, 1, 1);
    EXPECT_FALSE(b->Down);
    b->OnMouseUp(1, 1, 1, false);
    EXPECT_EQ(sounds, (Strings{"down", "up"}));
}

// The steps build on each other: three left releases give down, up, down, and then neither a
// cancelled release nor the right button may change the state. Leaving the button or losing the
// press, which lifts a plain button, must not do so here.
TEST_F(ButtonTest, SelectableButtonTogglesOnEachLeftRelease)
{
    auto b = AddButton();
    b->Selectable = true;
    const struct {
        int button;
        bool cancelled;
        bool down;
    } steps[] = {{0, false, true}, {0, false, false}, {0, false, true}, {0, true, true}, {1, false, true}};
    for (const auto& s : steps) {
        b->OnMouseDown(s.button, 0, 0);
        b->OnMouseUp(s.button, 0, 0, s.cancelled);
        EXPECT_EQ(b->Down, s.down);
    }
    b->OnExit();
    b->OnReleasePress();
    EXPECT_TRUE(b->Down) << "a selectable button keeps its state";
}

// The point 15, 15 lies inside the button, so moving there enters it. On release the up sound
// comes before the click sound.
TEST_F(ButtonTest, SoundsThroughTheManager)
{
    auto b = AddButton();
    manager.PointerMove(15, 15);
    manager.PointerDown(0, 15, 15);
    manager.PointerUp(0, 15, 15);
    EXPECT_EQ(sounds, (Strings{"enter", "down", "up", "click"}));

    // No manager or an empty name: silence.
    sounds.clear();
    // The names are still set on the removed button, it just has no manager to pass them to. The
    // second button has a manager but no name.
    manager.RemoveControl(b.Get());
    b->OnClick();
    auto quiet = AddButton();
    quiet->SoundName.clear();
    quiet->OnClick();
    EXPECT_TRUE(sounds.empty());
}

// The caption's position while up is the reference. The shift belongs to drawing alone, so Left
// stays at 10 after a pressed paint.
TEST_F(ButtonTest, PressedCaptionSinksByOnePixelUnlessFlat)
{
    auto b = MakeWidget<Button>(10, 10, 40, 20);
    b->Caption = "ab";
    b->Paint();
    const auto up = TextOuts().at(0).first;
    struct Case {
        bool flat;
        int shift;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        display.ClearCalls();
        b->Down = true;
        b->Flat = c.flat;
        b->Paint();
        const auto down = TextOuts().at(0).first;
        EXPECT_EQ(down[0], up[0] + c.shift);
        EXPECT_EQ(down[1], up[1] + c.shift);
        EXPECT_EQ(b->Left, 10);
    }
}

// Disabling halves the caption's opacity, and the pressed state takes the colour from DownFont.
// Both are put in place for the text and taken back afterwards: the fill keeps alpha 255, read
// from the top byte, and font and canvas are unchanged after Paint().
TEST_F(ButtonTest, DownFontAndDisabledOpacityLastOnlyForTheCaption)
{
    auto b = MakeWidget<Button>(0, 0, 40, 20);
    b->Caption = "ab";
    b->Font.textColor = Color(1, 1, 1, 1);
    b->DownFont.textColor = Color(0, 0, 1, 1);
    b->UseDownFont = true;
    b->Down = true;
    b->Enabled = false;
    b->Paint();
    uint32_t text = 0, shadow = 0;
    display.GetTextColors(text, shadow);
    EXPECT_EQ(text, Color(0, 0, 1, 0.5f).ToRGBA32());
    EXPECT_EQ(display.CallsOf("FillRect").at(0).color >> 24, 255u) << "the face stays opaque";
    EXPECT_EQ(b->Font.textColor, Color(1, 1, 1, 1));
    EXPECT_EQ(b->GetCanvas().GetOpacity(), 1.0f);
}

// A raised bevel is made of eight lines and starts light, or dark when pressed. The flat style
// draws one outline instead. The Flat field or a fully transparent button colour removes the bevel
// whatever the style. A firstColour of 0 stands in rows that draw no edge and isn't compared.
TEST_F(ButtonTest, BevelFollowsStyleAndState)
{
    const uint32_t light = Color(1, 1, 1, 0.5f).ToRGBA32();
    const uint32_t dark = Color(0.25f, 0.25f, 0.25f, 0.5f).ToRGBA32();
    struct Case {
        int style;
        bool down, flat;
        float alpha;
        int lines, outlines;
        uint32_t firstColour;
    };
    const Case cases[] = {
        {Button::BEVEL_RAISED, false, false, 1.0f, 8, 0, light},
        {Button::BEVEL_RAISED, true, false, 1.0f, 8, 0, dark},
        {Button::BEVEL_FLAT, false, false, 1.0f, 0, 1, Color(0, 0, 0, 0.9f).ToRGBA32()},
        {Button::BEVEL_NONE, false, false, 1.0f, 0, 0, 0},
        {Button::BEVEL_RAISED, false, true, 1.0f, 0, 0, 0},
        {Button::BEVEL_RAISED, false, false, 0.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        display.ClearCalls();
        auto b = MakeWidget<Button>(0, 0, 20, 10);
        b->BevelStyle = c.style;
        b->Down = c.down;
        b->Flat = c.flat;
        b->Color = ::Color(0.75f, 0.75f, 0.75f, c.alpha);
        b->Paint();
        const auto lines = display.CallsOf("DrawLine");
        const auto outlines = display.CallsOf("Polygon");
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << c.style;
        EXPECT_EQ(static_cast<int>(outlines.size()), c.outlines) << c.style;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].color, c.firstColour);
        }
        if (!outlines.empty()) {
            EXPECT_EQ(outlines[0].color, c.firstColour);
        }
    }
}

// Applying properties corrects the margin from -4 to 0 and also resets the horizontal alignment of
// both fonts, so the right and left set above are overwritten.
TEST_F(ButtonTest, NegativeMarginBecomesZeroAndCentres)
{
    auto b = MakeWidget<Button>(0, 0, 10, 10);
    b->FitCaptionPadding = -4;
    b->Font.hAlign = TextStyle::AlignRight;
    b->DownFont.hAlign = TextStyle::AlignLeft;
    YRProject project(&manager);
    YRObject object(&project, b.Get(), 0, "b");
    b->ApplyProperties(object, "");
    EXPECT_EQ(b->FitCaptionPadding, 0);
    EXPECT_EQ(b->Font.hAlign, TextStyle::AlignCenter);
    EXPECT_EQ(b->DownFont.hAlign, TextStyle::AlignCenter);
    EXPECT_EQ(object.PropertyNamed("OnSoundName")->GetKind(), PROP_FILE);
    EXPECT_EQ(object.PropertyNamed("SoundName")->GetKind(), PROP_STRING);
}

// Four separate images are used so that the texture drawn tells which glyph was chosen. Disabled
// wins over hovered, and a down glyph is drawn in place without sinking, as the image itself shows
// the press.
TEST_F(ButtonTest, BitButtonFaceGlyphByState)
{
    auto normal = MakeImage(8, 8);
    auto enter = MakeImage(8, 8);
    auto disabled = MakeImage(8, 8);
    auto pressed = MakeImage(8, 8);
    auto b = MakeWidget<BitButton>(10, 20, 8, 8);
    b->Glyph.image = normal.get();
    manager.AddControl(b.Get());

    struct Case {
        bool hovered, enabled, down, flat, downGlyph, enterGlyph;
        Image* drawn;
        int x, y;
    };
    const Case cases[] = {
        {false, true, false, false, true, true, normal.get(), 10, 20},
        {true, true, false, false, true, true, enter.get(), 10, 20},
        {true, true, false, false, true, false, normal.get(), 10, 20},  // no enter image: the normal glyph
        {false, false, false, false, true, true, disabled.get(), 10, 20},
        {true, false, false, false, true, true, disabled.get(), 10, 20},
        {false, true, true, false, true, true, pressed.get(), 10, 20},
        {false, true, true, false, false, true, normal.get(), 11, 21},  // pressed without a down glyph sinks
        {false, true, true, true, false, true, normal.get(), 10, 20},   // ... unless flat
    };
    for (const Case& c : cases) {
        // An earlier row may have left the button disabled, so it is enabled before the pointer
        // moves. The row's own Enabled value follows after the hover check, which lets a row be
        // both hovered and disabled.
        b->Enabled = true;
        manager.PointerMove(c.hovered ? 12 : 500, c.hovered ? 22 : 500);
        ASSERT_EQ(b->IsHovered(), c.hovered);
        b->EnterGlyph.image = c.enterGlyph ? enter.get() : nullptr;
        b->DisableGlyph.image = disabled.get();
        b->DownGlyph.image = c.downGlyph ? pressed.get() : nullptr;
        b->Enabled = c.enabled;
        b->Down = c.down;
        b->Flat = c.flat;
        display.ClearCalls();
        // DrawFace() is called on its own, so the one texture recorded is the face glyph. Numbers
        // 4 and 5 are the left and top of its destination.
        b->DrawFace();
        const auto draws = display.CallsOf("DrawTexture");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].texture, c.drawn->GetTexture());
        EXPECT_EQ(draws[0].ints[4], c.x);
        EXPECT_EQ(draws[0].ints[5], c.y);
    }
}

// Names must match in full and in order: the general widget properties first, then those of the
// label, the button and the bit button. A property added to one of the earlier groups shifts all
// that follow, and the list has to be extended in the same place.
TEST_F(ButtonTest, RegisteredPropertiesInOrder)
{
    auto b = MakeWidget<BitButton>(0, 0, 1, 1);
    YRProject project(&manager);
    YRObject object(&project, b.Get(), 1, "b");
    Strings names;
    for (const Property& p : object.Properties())
        names.push_back(p.GetName());
    const Strings expected = {"ClassType", "Name", "Left", "Top", "Width", "Height", "GroupId", "Enabled", "Visible",
                              "Draggable", "Pickable", "ShowHint", "Hint", "Caption", "Font", "AutoSize",
                              "CaptionAutoWrap", "CaptionAutoScale", "FitCaptionPadding", "FollowLabelName",
                              "FollowPadding", "TruncateType", "Color", "Flat", "Selectable", "Down", "UseDownFont",
                              "DownFont", "SoundName", "OnSoundName", "DownSoundName", "UpSoundName", "BevelStyle",
                              "Glyph", "DownGlyph", "DisableGlyph", "EnterGlyph"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(object.PropertyNamed("BevelStyle")->GetText(), "BEVEL_RAISED");
    EXPECT_EQ(object.PropertyNamed("TruncateType")->GetText(), "TRUNCATE_NONE");
    EXPECT_EQ(object.PropertyNamed("UpSoundName")->GetKind(), PROP_FILE);

    // And back: values set in the object reach the widget.
    object.PropertyNamed("Caption")->SetText("hello");
    object.PropertyNamed("BevelStyle")->SetText("BEVEL_FLAT");
    object.PropertyNamed("Selectable")->SetText("true");
    // The text is hexadecimal, and ff0000ff comes out as opaque red.
    object.PropertyNamed("Color")->SetText("ff0000ff");
    b->ApplyProperties(object, "");
    EXPECT_EQ(b->Caption, "hello");
    EXPECT_EQ(b->BevelStyle, Button::BEVEL_FLAT);
    EXPECT_TRUE(b->Selectable);
    EXPECT_EQ(b->Color, ::Color(1, 0, 0, 1));
}

}  // namespace
