// The main-force page as drawn: the foreign panel's scale figures read back
// from a headless GL context with the fixed-metrics font (every glyph a
// filled cell in its text colour), on the program's layout at its design
// size.
#include "analysemainforcefixture.h"
#include "flowpixelsfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kMainforceRise = 0xFF273EFFu;  // #ff3e27
constexpr uint32_t kMainforceFall = 0xFF31A931u;  // #31a931
constexpr uint32_t kMainforceWhite = 0xFFFFFFFFu;

using AnalyseMainforcePixelsTest = FlowPixelsTest<AnalyseMainforceTest>;

// Each figure of the foreign panel's scale takes the colour of its own
// sign: red above 0, green below, white at 0, from the top of the panel
// down, whatever side of 0 the range lies on. (The top figure's cell also
// holds the panel caption's white text.)
TEST_F(AnalyseMainforcePixelsTest, ForeignScaleFiguresTakeTheColourOfTheirSign)
{
    struct Case {
        const char* name;
        float first1, first2, second1, second2;
    } const cases[] = {{"both sides of 0", -12.3f, 15.9f, 13, -14},
                       {"above 0 only", 12.3f, 15.9f, 13, 14},
                       {"below 0 only", -12.3f, -15.9f, -13, -14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCloses(std::vector<float>(40, 100.0f));
        SetIndicators({{1, {7, 0, c.first1, c.first2}}, {2, {-3, 0, c.second1, c.second2}}});
        AnalyseMainforceUI* page = OpenMainforce();
        Draw();
        Control* panel = page->GetWidget("ForienerPanel");
        auto* label = dynamic_cast<Label*>(page->GetWidget("LNumLabel"));
        ASSERT_TRUE(panel && label);
        const int64_t top = page->GetForienerTop(), bottom = page->GetForienerBottom();
        ASSERT_GT(top, bottom);
        for (int k = 0; k < 5; ++k) {
            const int64_t v = top - k * ((top - bottom) / 4);
            SCOPED_TRACE(std::to_string(k) + ": " + std::to_string(v));
            int red = 0, green = 0, white = 0;
            const int y = panel->Top + panel->Height * k / 4 - label->Height / 2;
            for (uint32_t p : gl.ReadRect(label->Left, y, label->Width, label->Height)) {
                red += (p | 0xFF000000u) == kMainforceRise ? 1 : 0;
                green += (p | 0xFF000000u) == kMainforceFall ? 1 : 0;
                white += (p | 0xFF000000u) == kMainforceWhite ? 1 : 0;
            }
            EXPECT_EQ(red > 0, v > 0) << red;
            EXPECT_EQ(green > 0, v < 0) << green;
            if (v == 0)
                EXPECT_GT(white, 0);
        }
        page->Close();
    }
}

// The credit and self panels' scales run from their top figure to their
// bottom one through 0 in the middle: the two figures over the middle are
// red, the middle one white and the two under it green, down each panel.
TEST_F(AnalyseMainforcePixelsTest, CreditAndSelfScalesAreRedOverTheMiddleWhiteAtItAndGreenUnder)
{
    SetCloses(std::vector<float>(40, 100.0f));
    SetIndicators({{1, {7, 0, -12.3f, 15.9f}}, {2, {-3, 0, 13, -14}}});
    AnalyseMainforceUI* page = OpenMainforce();
    Draw();
    auto* label = dynamic_cast<Label*>(page->GetWidget("LNumLabel"));
    ASSERT_NE(label, nullptr);
    enum Colour { kRed, kWhite, kGreen };
    const Colour expected[5] = {kRed, kRed, kWhite, kGreen, kGreen};
    for (const char* name : {"CreditPanel", "SelfPanel"}) {
        Control* panel = page->GetWidget(name);
        ASSERT_NE(panel, nullptr) << name;
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(std::string(name) + " figure " + std::to_string(k));
            int red = 0, green = 0;
            const int y = panel->Top + panel->Height * k / 4 - label->Height / 2;
            for (uint32_t p : gl.ReadRect(label->Left, y, label->Width, label->Height)) {
                red += (p | 0xFF000000u) == kMainforceRise ? 1 : 0;
                green += (p | 0xFF000000u) == kMainforceFall ? 1 : 0;
            }
            EXPECT_EQ(red > 0, expected[k] == kRed) << red;
            EXPECT_EQ(green > 0, expected[k] == kGreen) << green;
        }
    }
    page->Close();
}

// The table's figures take the colour of their sign as they are drawn: a
// net bought or a positive line value red, a net sold or a negative one
// green, whatever the column; a zero reads as a dash in the list's own colour.
TEST_F(AnalyseMainforcePixelsTest, TableFiguresAreDrawnInTheColourOfTheirSign)
{
    SetCloses(std::vector<float>(40, 100.0f));
    SetIndicators({{0, {7, -3, 12.5f, -1.25f}}, {1, {-41, 52, -6.5f, 8.75f}}, {2, {0, 0, 0, 0}}});
    AnalyseMainforceUI* page = OpenMainforce();
    ListBox* list = page->GetDataList();
    ASSERT_NE(list, nullptr);
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    Draw();
    ShapeDisplay::SetTextObserver(nullptr);
    const uint32_t rise = kMainforceRise & 0xFFFFFFu, fall = kMainforceFall & 0xFFFFFFu;
    struct Case {
        const char* shown;
        int sign;
    } const cases[] = {{"7", 1}, {"-3", -1}, {"12.50", 1}, {"-1.25", -1},
                       {"-41", -1}, {"52", 1}, {"-6.50", -1}, {"8.75", 1}, {"-", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        int seen = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            if (t.text != c.shown || t.box.left < list->Left || t.box.left >= list->Left + list->Width)
                continue;
            ++seen;
            const uint32_t colour = t.color & 0xFFFFFFu;
            if (c.sign > 0)
                EXPECT_EQ(colour, rise) << std::hex << t.color;
            else if (c.sign < 0)
                EXPECT_EQ(colour, fall) << std::hex << t.color;
            else
                EXPECT_TRUE(colour != rise && colour != fall) << std::hex << t.color;
        }
        EXPECT_GT(seen, 0) << "not drawn in the table";
    }
    page->Close();
}

} // namespace
