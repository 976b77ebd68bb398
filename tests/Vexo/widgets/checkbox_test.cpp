/*
 * Checks panels and check boxes, plain and with glyph images, by what they draw on a recording
 * display and how they answer the pointer. Panels fill, add a bevel or outline, and then paint
 * their children; a check box adds a mark and a caption that also counts as clickable area. Tests
 * set public fields, call Update where caption sizes matter, then Paint, and compare the recorded
 * operations, coordinates and packed colours. Packed colours hold alpha in the top byte, then
 * blue, green and red, so opaque blue is 0xFFFF0000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/panel.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// The ops of the recorded calls, in order.
Strings Ops(const RecordingDisplay& display)
{
    Strings ops;
    for (const auto& call : display.Calls())
        ops.push_back(call.op);
    return ops;
}

// Fixed metrics: 8 x 16 pixels a byte.
class PanelTest : public WidgetTest {};

TEST_F(PanelTest, FillThenBevelThenChildren)
{
    auto panel = MakeWidget<Panel>(10, 20, 30, 40);
    panel->Color = Color(0, 0, 1, 1);
    auto child = MakeWidget<Panel>(12, 22, 5, 5);
    child->Color = Color(0, 1, 0, 1);
    // The child has no bevel, so all the lines counted below belong to the parent.
    child->BevelStyle = Panel::BEVEL_NONE;
    panel->AddChild(child);
    panel->Paint();
    const auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 2u);
    // FillRect records left, top, width and height, not right and bottom. The parent's fill has to
    // come first, or it would cover the child.
    EXPECT_EQ(fills[0].ints, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(fills[0].color, 0xFFFF0000u);
    EXPECT_EQ(fills[1].ints, (std::vector<int>{12, 22, 5, 5}));
    // Default style: lowered, so the first edge is the dark one.
    const auto lines = display.CallsOf("DrawLine");
    ASSERT_EQ(lines.size(), 8u);
    // Each channel is lowered by 0.5 and stops at 0: blue 1 becomes 0.5, red and green stay 0. The
    // line itself is half transparent.
    EXPECT_EQ(lines[0].color, Color(0, 0, 0.5f, 0.5f).ToRGBA32());
}

TEST_F(PanelTest, BevelStyles)
{
    struct Case {
        int style;
        float alpha;
        int fills, lines, outlines;
        uint32_t colour;
    };
    // The fill is a grey of 0.75. The first raised edge is lightened to 1 and the first lowered
    // edge darkened to 0.25. The flat style draws one polygon outline in place of the eight lines.
    const Case cases[] = {
        {Panel::BEVEL_RAISED, 1.0f, 1, 8, 0, Color(1, 1, 1, 0.5f).ToRGBA32()},
        {Panel::BEVEL_LOWERED, 1.0f, 1, 8, 0, Color(0.25f, 0.25f, 0.25f, 0.5f).ToRGBA32()},
        {Panel::BEVEL_FLAT, 1.0f, 1, 0, 1, Color(0, 0, 0, 0.8f).ToRGBA32()},
        {Panel::BEVEL_NONE, 1.0f, 1, 0, 0, 0},
        {9, 1.0f, 1, 0, 0, 0},  // unknown style: no bevel
        {Panel::BEVEL_RAISED, 0.0f, 0, 0, 0, 0},  // transparent: neither fill nor bevel
    };
    for (const Case& c : cases) {
        display.ClearCalls();
        auto panel = MakeWidget<Panel>(0, 0, 20, 10);
        panel->Color = Color(0.75f, 0.75f, 0.75f, c.alpha);
        panel->BevelStyle = c.style;
        panel->Paint();
        EXPECT_EQ(display.Count("FillRect"), c.fills) << c.style;
        const auto lines = display.CallsOf("DrawLine");
        const auto outlines = display.CallsOf("Polygon");
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << c.style;
        EXPECT_EQ(static_cast<int>(outlines.size()), c.outlines) << c.style;
        // Rows without lines or outlines carry 0 as a placeholder, so the colour is compared only
        // where something was drawn.
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].color, c.colour);
        }
        if (!outlines.empty()) {
            EXPECT_EQ(outlines[0].color, c.colour);
        }
    }
}

TEST_F(PanelTest, BitPanelDrawsItsGlyphOverTheFill)
{
    auto image = MakeImage(4, 4);
    auto panel = MakeWidget<BitPanel>(5, 6, 20, 10);
    panel->BevelStyle = Panel::BEVEL_NONE;
    panel->Glyph.image = image.get();
    panel->Glyph.Stretch = true;
    panel->Paint();
    EXPECT_EQ(Ops(display), (Strings{"SetColor", "FillRect", "SetColor", "DrawTexture"}));
    // The whole 4 x 4 image is stretched over the panel. DrawTexture takes edges, so 20 x 10 at
    // (5, 6) ends at (25, 16).
    EXPECT_EQ(display.CallsOf("DrawTexture")[0].ints, (std::vector<int>{0, 0, 4, 4, 5, 6, 25, 16}));
}

class CheckBoxTest : public WidgetTest {
protected:
    // The box is 10 x 8 at (100, 100), and the coordinates in the tests below are worked out from
    // it. Update runs last, so that it sees the final caption and padding.
    RefPtr<CheckBox> MakeBox(const std::string& caption, int padding)
    {
        auto box = MakeWidget<CheckBox>(100, 100, 10, 8);
        box->Caption = caption;
        box->CaptionPadding = padding;
        box->Update();
        return box;
    }
};

TEST_F(CheckBoxTest, HitTestCoversBoxAndCaptionEdgesExcluded)
{
    // "abc" is 24 x 16: the caption runs from x 114 to 138 (exclusive) and
    // from y 96 to 112 (exclusive); the box from (100, 100) to (110, 108).
    auto box = MakeBox("abc", 4);
    EXPECT_EQ(box->GetCaptionWidth(), 24);
    // Box 10 + padding 4 + caption 24 = 38. The height is the larger of box 8 and caption 16.
    EXPECT_EQ(box->GetTotalWidth(), 38);
    EXPECT_EQ(box->GetTotalHeight(), 16);
    struct Case {
        int x, y;
        bool hit;
    };
    // The caption is centred on the middle of the box, y 104, which gives 96 to 112. It is taller
    // than the box, so points above and below the box can still hit it.
    const Case cases[] = {
        {100, 100, true}, {137, 100, true}, {138, 100, false}, {99, 100, false},
        {120, 96, true},  {120, 95, false}, {120, 111, true},  {120, 112, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box->HitTest(c.x, c.y) == box.Get(), c.hit) << c.x << "," << c.y;

    auto bare = MakeBox("", 0);
    EXPECT_EQ(bare->GetCaptionWidth(), 0);
    // Without a caption only the box itself counts: (109, 107) is its last pixel, and right,
    // bottom and above are misses.
    const Case bareCases[] = {{100, 100, true}, {109, 107, true}, {110, 100, false}, {100, 108, false}, {104, 99, false}};
    for (const Case& c : bareCases)
        EXPECT_EQ(bare->HitTest(c.x, c.y) == bare.Get(), c.hit) << c.x << "," << c.y;
}

TEST_F(CheckBoxTest, ClickOnTheCaptionTogglesThroughTheManager)
{
    ControlManager manager;
    Strings sounds;
    manager.SetPlaySoundCallback([&](const std::string& s) { sounds.push_back(s); });
    auto box = MakeBox("abc", 4);
    box->OnCheckedSound = "on";
    box->OnUncheckedSound = "off";
    int clicks = 0;
    // The handler block is filled in as a listener together with its callback.
    box->handlers.listener = this;
    box->handlers.onClick = [&](Control*) { ++clicks; };
    manager.AddControl(box.Get());

    // Sends the full sequence of move, press and release at one point, so the manager does the hit
    // test and the box sees a complete click.
    auto click = [&](int x, int y) {
        manager.PointerMove(x, y);
        manager.PointerDown(0, x, y);
        manager.PointerUp(0, x, y);
    };
    click(137, 104);
    EXPECT_TRUE(box->Checked);
    click(138, 104);  // one pixel right of the caption
    EXPECT_TRUE(box->Checked);
    click(105, 104);
    EXPECT_FALSE(box->Checked);
    // Each sound names the state just reached. The miss in the middle adds neither a sound nor a
    // click.
    EXPECT_EQ(sounds, (Strings{"on", "off"}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(CheckBoxTest, MarkIsTwoQuadrilateralsInMarkColor)
{
    auto box = MakeBox("", 0);
    box->Checked = true;
    box->Paint();
    const auto polys = display.CallsOf("FillPolygon");
    ASSERT_EQ(polys.size(), 2u);
    // The first two points coincide, so this quadrilateral is really a triangle. It shares the
    // edge at x 103, from y 105 to 108, with the second one, so the two strokes of the mark join
    // without a gap.
    EXPECT_EQ(polys[0].ints, (std::vector<int>{100, 104, 100, 104, 103, 108, 103, 105}));
    EXPECT_EQ(polys[1].ints, (std::vector<int>{110, 100, 110, 100, 103, 105, 103, 108}));
    // Opaque red, the default mark colour, as the test sets none.
    EXPECT_EQ(polys[0].color, 0xFF0000FFu);
    box->Checked = false;
    display.ClearCalls();
    box->Paint();
    EXPECT_EQ(display.Count("FillPolygon"), 0);
}

TEST_F(CheckBoxTest, CaptionOpensTheBoxClipAndRestoresIt)
{
    auto box = MakeBox("abc", 4);
    box->Font.hAlign = TextStyle::AlignCenter;
    box->Font.vAlign = TextStyle::VAlignBottom;
    // The manager clips a control to its box plus one pixel.
    const ShapeRect boxClip(100, 100, 111, 109);
    // Set before the calls are cleared, so the recorded clips are only those made by Paint.
    display.SetClipRect(&boxClip);
    display.ClearCalls();
    box->Paint();
    const auto clips = display.CallsOf("SetClipRect");
    ASSERT_EQ(clips.size(), 2u);
    // The box clip ends at x 111 while the caption starts at 114, so without the wider clip no
    // text would show. The second call must put back exactly the clip that was active, or later
    // drawing would be clipped wrongly.
    EXPECT_EQ(clips[0].ints, (std::vector<int>{110, 96, 138, 116}));
    EXPECT_EQ(clips[1].ints, (std::vector<int>{100, 100, 111, 109}));
    const auto outs = TextOuts();
    ASSERT_EQ(outs.size(), 1u);
    // Text starts at 100 + 10 + 4 = 114 and at the centred top of 96, although the font asked for
    // centre and bottom: painting resets both alignments first.
    EXPECT_EQ(outs[0].first, (std::vector<int>{114, 96}));
    EXPECT_EQ(box->Font.hAlign, TextStyle::AlignLeft) << "the reset stays in Font";
    EXPECT_EQ(box->Font.vAlign, TextStyle::VAlignNone);

    // A wider clip is left as it is.
    display.SetClipRect(nullptr);
    display.ClearCalls();
    box->Paint();
    ASSERT_EQ(display.Count("SetClipRect"), 1);
}

TEST_F(CheckBoxTest, CheckedFontDrawsButFontMeasures)
{
    auto box = MakeBox("abc", 0);
    box->UseCheckedFont = true;
    box->CheckedFont.textColor = Color(0, 1, 0, 1);
    box->CheckedFont.size = 40;
    box->Checked = true;
    box->Update();
    box->Paint();
    // Still the 16 pixels of Font. Measuring with the 40-pixel checked font would make the layout
    // and the hit area jump whenever the box is toggled.
    EXPECT_EQ(box->GetCaptionHeight(), 16);
    EXPECT_EQ(display.GetFontSize(), 40);
    uint32_t text = 0, shadow = 0;
    display.GetTextColors(text, shadow);
    EXPECT_EQ(text, 0xFF00FF00u);
}

TEST_F(CheckBoxTest, BitCheckBoxWithoutGlyphsLooksPlain)
{
    for (bool checked : {false, true}) {
        auto plain = MakeBox("ab", 2);
        auto bit = MakeWidget<BitCheckBox>(100, 100, 10, 8);
        bit->Caption = "ab";
        bit->CaptionPadding = 2;
        bit->Update();
        plain->Checked = bit->Checked = checked;
        display.ClearCalls();
        plain->Paint();
        // A copy, not a reference, so it survives the clearing on the next line.
        const auto plainCalls = display.Calls();
        display.ClearCalls();
        bit->Paint();
        const auto bitCalls = display.Calls();
        // Sizes must match before the loop indexes both lists. Both boxes have the same place and
        // caption, so their coordinates can be compared directly.
        ASSERT_EQ(plainCalls.size(), bitCalls.size());
        for (size_t i = 0; i < plainCalls.size(); ++i) {
            EXPECT_EQ(plainCalls[i].op, bitCalls[i].op);
            EXPECT_EQ(plainCalls[i].ints, bitCalls[i].ints);
            EXPECT_EQ(plainCalls[i].color, bitCalls[i].color);
        }
    }
}

TEST_F(CheckBoxTest, BitCheckBoxGlyphsTintedWhenAsked)
{
    auto boxImage = MakeImage(10, 8);
    auto markImage = MakeImage(10, 8);
    auto bit = MakeWidget<BitCheckBox>(0, 0, 10, 8);
    bit->Box.image = boxImage.get();
    bit->Mark.image = markImage.get();
    bit->Color = Color(0, 0, 1, 1);
    bit->MarkColor = Color(0, 1, 0, 1);
    bit->Checked = true;
    for (bool apply : {false, true}) {
        bit->ApplyColor = apply;
        display.ClearCalls();
        bit->Paint();
        const auto draws = display.CallsOf("DrawTexture");
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].texture, boxImage->GetTexture());
        EXPECT_EQ(draws[1].texture, markImage->GetTexture());
        // Each glyph has its own tint, Color for the box and MarkColor for the mark. Without
        // ApplyColor both are drawn in white, which leaves the image colours unchanged.
        EXPECT_EQ(draws[0].color, apply ? 0xFFFF0000u : 0xFFFFFFFFu);
        EXPECT_EQ(draws[1].color, apply ? 0xFF00FF00u : 0xFFFFFFFFu);
        // The box image takes the place of the plain fill in both runs.
        EXPECT_EQ(display.Count("FillRect"), 0);
    }
}

TEST_F(CheckBoxTest, PropertiesRoundTrip)
{
    ControlManager manager;
    YRProject project(&manager);
    auto box = MakeWidget<BitCheckBox>(0, 0, 10, 8);
    YRObject object(&project, box.Get(), 5, "check");
    Strings names;
    for (const Property& p : object.Properties())
        names.push_back(p.GetName());
    // Takes the last 14 names, which start with the panel's own and end with those of the glyph
    // version. A property added to any of these classes shifts the window and has to be added
    // here.
    const Strings tail(names.end() - 14, names.end());
    EXPECT_EQ(tail, (Strings{"Color", "BevelStyle", "Caption", "Font", "MarkColor", "Checked", "UseCheckedFont",
                             "CheckedFont", "CaptionPadding", "OnUncheckedSound", "OnCheckedSound", "Box", "Mark",
                             "ApplyColor"}));
    EXPECT_EQ(object.PropertyNamed("BevelStyle")->GetText(), "BEVEL_LOWERED");
    object.PropertyNamed("Caption")->SetText("Remember me");
    object.PropertyNamed("Checked")->SetText("true");
    object.PropertyNamed("OnCheckedSound")->SetText("tick.wav");
    object.PropertyNamed("BevelStyle")->SetText("BEVEL_FLAT");
    object.PropertyNamed("MarkColor")->SetKind(PROP_STRING);  // a mismatched kind is skipped
    // Set on the widget only. The property now has the wrong kind, so applying must leave this
    // blue as it is.
    box->MarkColor = Color(0, 0, 1, 1);
    box->ApplyProperties(object, "");
    EXPECT_EQ(box->Caption, "Remember me");
    EXPECT_TRUE(box->Checked);
    EXPECT_EQ(box->OnCheckedSound, "tick.wav");
    EXPECT_EQ(box->BevelStyle, Panel::BEVEL_FLAT);
    EXPECT_EQ(box->MarkColor, Color(0, 0, 1, 1));
    // Setting a text does not turn the file property into a plain string.
    EXPECT_EQ(object.PropertyNamed("OnCheckedSound")->GetKind(), PROP_FILE);
}

}  // namespace
