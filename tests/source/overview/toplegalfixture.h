#pragma once
// The institutional ranking boards on the program's own layout, in a signed-
// in frame's stock table: rows are placed on the boards directly, quotes are
// quote objects parsed from feed bodies.
#include "../shell/mainframefixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/market/gamecenter.h"
#include "source/net/brisvanestock.h"
#include "source/overview/toplegalui.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class TopLegalFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        screen = new TopLegalUI;
        ASSERT_TRUE(screen->Open(false));
    }

    template <class T = Control>
    T* Widget(const std::string& name) const
    {
        return dynamic_cast<T*>(Named(screen, name.c_str()));
    }
    Button* ButtonNamed(const std::string& name) const { return Widget<Button>(name); }

    // A feed body carrying limit-up, limit-down and reference prices and a
    // last match at price; empty figures leave the member out.
    static std::string QuoteBody(const std::string& limits, double price, int dayVolume = 120)
    {
        char match[160];
        std::snprintf(match, sizeof match, "%.2f,5,%d,%.2f,20261211100000,%.2f,%.2f,1", price, dayVolume, price,
                      price - 0.05, price + 0.05);
        std::string inner = "{";
        if (!limits.empty())
            inner += "\\\"bullBearRefPx\\\":\\\"" + limits + "\\\",";
        inner += "\\\"match\\\":\\\"" + std::string(match) + "\\\"}";
        return "{\"content\":\"" + inner + "\"}";
    }
    static std::unique_ptr<BrisvaneStock> Quote(const std::string& limits, double price)
    {
        auto stock = std::make_unique<BrisvaneStock>();
        stock->ParseContent(QuoteBody(limits, price));
        return stock;
    }
    static TopLegalRow Row(const std::string& symbol, int value, float change = 0, float rate1 = 0)
    {
        TopLegalRow row;
        row.symbol = symbol;
        row.name = symbol;
        row.value = value;
        row.changePercent = change;
        row.rate1 = rate1;
        return row;
    }
    // The symbols of a board in their order.
    std::vector<std::string> Symbols(int board) const
    {
        std::vector<std::string> out;
        for (const TopLegalRow& row : screen->GetRows(board))
            out.push_back(row.symbol);
        return out;
    }

    TopLegalUI* screen = nullptr;
};
