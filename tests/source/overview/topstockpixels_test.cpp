// The top-stock boards drawn on an off-screen GL context at the window's
// size: a bar as long as the percent change from the percent label's left
// edge, in the side's colour, and the short board's rows at its bottom.
#include "boardpixels.h"

#include "Vexo/widgets/label.h"
#include "source/overview/topstockui.h"

#include <string>
#include <vector>

namespace {

class TopStockPixels : public BoardPixels {
protected:
    void SetUp() override
    {
        BoardPixels::SetUp();
        if (HasFatalFailure())
            return;
        codes = AddStocks(4);
        dialog = new TopStockUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
        StartGL();
    }
    // Pixels of the colour on one line across twice the percent label's width
    // from its left edge, on the long board.
    int BarPixels(int line, uint32_t colour, int shift = 0)
    {
        const Control* num = Named(dialog, "NumLabel");
        return Count(num->Left + shift, line, 2 * num->Width, colour);
    }

    std::vector<std::string> codes;
    TopStockUI* dialog = nullptr;
};

TEST_F(TopStockPixels, BarsAreAsLongAsThePercentFromTheLabelsEdge)
{
    const uint32_t rise = Rgb(0xff, 0x3e, 0x27);
    const uint32_t fall = Rgb(0x31, 0xa9, 0x31);
    struct Case {
        double price;
        uint32_t colour;
        double widths;
    };
    const std::vector<Case> cases = {{110.0, rise, 1.0}, {115.0, rise, 1.5}, {90.0, fall, 1.0}, {105.0, rise, 0.5}};
    const Control* num = Named(dialog, "NumLabel");
    Control* longBoard = dialog->GetBoard(0);
    for (const Case& c : cases) {
        dialog->SetSymbols({codes[0]});
        char body[300];
        std::snprintf(body, sizeof body,
                      "{\"bullBearRefPx\":\"120.00,80.00,100.00\",\"match\":\"%.2f,3,1200,%.2f,20261211100000,"
                      "%.2f,%.2f,7\"}",
                      c.price, c.price, c.price, c.price);
        BrisvaneStock quote;
        ASSERT_TRUE(quote.ParseBody(body));
        dialog->ApplyQuote(dialog->GetItems()[0], quote);
        // Texts are left out: the line is the bar's alone.
        dialog->GetItems()[0].percentText.clear();
        dialog->GetItems()[0].changeText.clear();
        dialog->GetItems()[0].name.clear();
        dialog->LayoutItems();
        PaintBoard(longBoard);
        const int row = dialog->GetItems()[0].height;
        const int barHeight = num->Height / 2;
        const int line = longBoard->Top + (row - barHeight) / 2 + barHeight / 2;
        EXPECT_EQ(BarPixels(line, c.colour), static_cast<int>(c.widths * num->Width)) << c.price;
        // Above and below the bar: nothing of its colour.
        EXPECT_EQ(BarPixels(longBoard->Top + (row - barHeight) / 2 - 2, c.colour), 0) << c.price;
        EXPECT_EQ(BarPixels(longBoard->Top + (row + barHeight) / 2 + 1, c.colour), 0) << c.price;
    }

    // The short board: its one row against the bottom edge, shifted across.
    Control* shortBoard = dialog->GetBoard(1);
    PaintBoard(shortBoard);
    const int row = dialog->GetItems()[0].height;
    const int barHeight = num->Height / 2;
    const int bottomLine = shortBoard->Top + shortBoard->Height - row + (row - barHeight) / 2 + barHeight / 2;
    const int shift = shortBoard->Left - longBoard->Left;
    EXPECT_EQ(BarPixels(bottomLine, rise, shift), num->Width / 2);
    EXPECT_EQ(BarPixels(shortBoard->Top + (row - barHeight) / 2 + barHeight / 2, rise, shift), 0);
}

} // namespace
