// The boards drawn on an off-screen GL context at the window's size, with
// the fixed-metrics font (every glyph a filled cell in the text colour): the
// limit marker behind the price, the colour of the change text, and rows
// cut to their board.
#include "toplegalfixture.h"
#include "../frame/windowpixelsfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

const uint32_t kRise = Rgb(0xff, 0x3e, 0x27);
const uint32_t kFall = Rgb(0x31, 0xa9, 0x31);
const uint32_t kWhite = Rgb(255, 255, 255);

class TopLegalPixels : public WindowPixels<TopLegalFixture> {
protected:
    void SetUp() override
    {
        WindowPixels::SetUp();
        if (Ready())
            screen->SetVisible(true);
    }
    // Paints a board as the control manager does: the panel, then its hook.
    void PaintBoard(int board)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        Control* panel = screen->GetBoard(board);
        panel->Paint();
        panel->handlers.onPaint(panel);
        ShapeDisplay::SetCurrent(&display);
    }
    // Pixels of a colour inside a widget moved down by dy.
    int Count(const Control* control, int dy, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : gl.ReadRect(control->Left, control->Top + dy, control->Width, control->Height))
            n += p == colour ? 1 : 0;
        return n;
    }
};

TEST_F(TopLegalPixels, LimitMarkersAndChangeColours)
{
    struct Case {
        const char* name;
        double price;
        uint32_t panel;  // 0: no marker
        uint32_t text;
    };
    const Case cases[] = {
        {"exactly limit up", 110.0, kRise, kWhite},
        {"exactly limit down", 90.0, kFall, kWhite},
        {"unchanged", 100.0, 0, kWhite},
        {"up", 104.0, 0, kRise},
        {"down", 96.5, 0, kFall},
    };
    std::vector<TopLegalRow>& rows = screen->GetRows(0);
    const int height = Widget("NameLabel")->Height;
    for (const Case& c : cases) {
        TopLegalRow row = Row(kListed, 100);
        row.ApplyQuote(*Quote("110.00,90.00,100.00", c.price));
        row.height = height;
        rows.push_back(row);
    }
    // The test's font measures every size alike, so a caption shrunk to fit
    // would fit at no size and not be drawn; the change text is drawn at its
    // own size here (shrinking is the label's own tests' business).
    if (auto* difLabel = dynamic_cast<Label*>(Widget("DifLabel")))
        difLabel->CaptionAutoScale = false;
    screen->RestackBoards();
    PaintBoard(0);
    const Control* state = Widget("CurrStatePanel");
    const Control* dif = Widget("DifLabel");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int dy = static_cast<int>(i) * height;
        EXPECT_TRUE(rows[i].drawn);
        // The marker's bottom corner lies below the two lines of text.
        const uint32_t corner = gl.ReadPixel(state->Left + 2, state->Top + dy + state->Height - 3);
        if (c.panel) {
            EXPECT_EQ(corner, c.panel);
        } else {
            EXPECT_NE(corner, kRise);
            EXPECT_NE(corner, kFall);
        }
        EXPECT_GT(Count(dif, dy, c.text), 20) << "change text in its colour";
        for (uint32_t other : {kWhite, kRise, kFall}) {
            if (other != c.text && other != c.panel) {
                EXPECT_EQ(Count(dif, dy, other), 0);
            }
        }
    }
}

TEST_F(TopLegalPixels, RowsAreCutToTheirBoardAndOnlyVisibleOnesAreDrawn)
{
    Control* panel = screen->GetBoard(0);
    const int height = Widget("NameLabel")->Height;
    std::vector<TopLegalRow>& rows = screen->GetRows(0);
    const int count = panel->Height / height + 5;
    for (int i = 0; i < count; ++i) {
        TopLegalRow row = Row(kListed, i + 1);
        row.ApplyQuote(*Quote("110.00,90.00,100.00", 110.0));
        rows.push_back(row);
    }
    screen->RestackBoards();
    ScrollBar* bar = screen->GetBoardScrollBar(0);
    ASSERT_GT(bar->Max, 0);
    bar->Position = height / 2;
    PaintBoard(0);
    int drawn = 0;
    for (const TopLegalRow& row : rows)
        drawn += row.drawn ? 1 : 0;
    EXPECT_EQ(drawn, panel->Height / height + 1) << "half rows at both ends";
    EXPECT_FALSE(rows.back().drawn);
    // Nothing red above the board, though the first marker starts above it.
    int above = 0;
    for (uint32_t p : gl.ReadRect(panel->Left, panel->Top - 10, panel->Width, 10))
        above += p == kRise ? 1 : 0;
    EXPECT_EQ(above, 0);
    // The first row's marker shows its lower half, below the text.
    EXPECT_EQ(gl.ReadPixel(Widget("CurrStatePanel")->Left + 2, panel->Top + height / 2 - 3), kRise);
}

// A name and code as wide as the name cell holds keep a gap before the
// price and change beside them, so that a long fund's name never reads on
// into the change column.
TEST_F(TopLegalPixels, LongNamesKeepClearOfTheChangeColumn)
{
    // The test's font measures every size alike, so a name wider than its
    // cell at its own size is not drawn at all (a real font draws it
    // smaller); the widest ones fill the cell without any margin.
    const struct {
        const char* name;
        const char* symbol;
        bool drawn;
    } cases[] = {{"AB", "2330", true},
                 {"ABCDEFGHI", "0050", true},
                 {"ABCDEFGHIJKL", "00679B", true},
                 {"ABCDEFGHIJKLMNOPQRS", "0050", false},
                 {"ABCDEFGHIJKLMNOPQRST", "0050", false}};
    std::vector<TopLegalRow>& rows = screen->GetRows(0);
    const int height = Widget("NameLabel")->Height;
    for (const auto& c : cases) {
        TopLegalRow row = Row(kListed, 100);
        row.ApplyQuote(*Quote("110.00,90.00,100.00", 104.0));
        row.name = c.name;
        row.symbol = c.symbol;
        row.height = height;
        rows.push_back(row);
    }
    // The test's font measures every size alike: the change is drawn at its
    // own size, as in the real window where it fits.
    if (auto* difLabel = dynamic_cast<Label*>(Widget("DifLabel")))
        difLabel->CaptionAutoScale = false;
    screen->RestackBoards();
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    PaintBoard(0);
    ShapeDisplay::SetTextObserver(nullptr);
    for (const auto& c : cases) {
        const std::string caption = std::string(c.name) + c.symbol;
        SCOPED_TRACE(caption);
        const ShapeDisplay::DrawnText* name = nullptr;
        for (const auto& t : texts)
            if (t.text == caption)
                name = &t;
        if (!name) {
            EXPECT_FALSE(c.drawn) << "name not drawn";
            continue;
        }
        bool beside = false;
        for (const auto& t : texts) {
            if (&t == name || t.box.bottom <= name->box.top || t.box.top >= name->box.bottom ||
                t.box.left < name->box.left)
                continue;
            beside = true;
            EXPECT_GE(t.box.left - name->box.right, 8) << t.text;
        }
        EXPECT_TRUE(beside) << "no figure beside the name";
    }
}

// The strategy boards' holding share reads in whole percent, coloured by the
// share as it reads: one that rounds to 0 reads "0%", white and unsigned,
// as an unchanged figure does; the rest take the colour of their sign.
TEST_F(TopLegalPixels, AShareThatReadsZeroPercentTakesNoSidesColour)
{
    constexpr int kStrategyBoard = 4;
    struct Case {
        float rate;
        const char* text;
        uint32_t colour;
    } const cases[] = {
        {0.3f, "0%", kWhite}, {-0.4f, "0%", kWhite}, {0.0f, "0%", kWhite},
        {3.2f, "3%", kRise},  {0.6f, "1%", kRise},   {-2.6f, "-3%", kFall},
    };
    std::vector<TopLegalRow>& rows = screen->GetRows(kStrategyBoard);
    const int height = Widget("NameLabel")->Height;
    for (const Case& c : cases) {
        TopLegalRow row = Row(kListed, 100, 0, c.rate);
        row.ApplyQuote(*Quote("110.00,90.00,100.00", 100.0));
        row.height = height;
        rows.push_back(row);
    }
    auto* share = dynamic_cast<Label*>(Widget("NumLabel0"));
    ASSERT_NE(share, nullptr);
    share->CaptionAutoScale = false;
    screen->RestackBoards();
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    PaintBoard(kStrategyBoard);
    ShapeDisplay::SetTextObserver(nullptr);
    // The board is drawn where its panel lies; the label's place is the first board's.
    const int dx = screen->GetBoard(kStrategyBoard)->Left - screen->GetBoard(0)->Left;
    const int top = screen->GetBoard(kStrategyBoard)->Top - screen->GetBoard(0)->Top;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.rate);
        const int dy = top + static_cast<int>(i) * height;
        const std::vector<uint32_t> cell = gl.ReadRect(share->Left + dx, share->Top + dy, share->Width, share->Height);
        auto count = [&cell](uint32_t colour) { return std::count(cell.begin(), cell.end(), colour); };
        EXPECT_GT(count(c.colour), 20) << "the share in its colour";
        for (uint32_t other : {kWhite, kRise, kFall})
            if (other != c.colour)
                EXPECT_EQ(count(other), 0) << std::hex << other;
        bool read = false;
        for (const ShapeDisplay::DrawnText& t : texts)
            read = read || (t.text == c.text && t.box.top >= share->Top + dy - 2 &&
                            t.box.bottom <= share->Top + dy + share->Height + 2);
        EXPECT_TRUE(read) << "reads " << c.text;
    }
}

} // namespace
