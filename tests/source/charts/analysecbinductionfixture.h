#pragma once
// The convertible-bond chart page on the program's layouts, with daily
// candles and the bond table filled by hand.
#include "analysekuifixture.h"

#include "Vexo/markup/jsondocument.h"
#include "source/charts/analysecbinductionui.h"
#include "source/market/presetrefresh.h"

#include <string>
#include <vector>

// The dates of a bond row, under their labels.
struct BondDates {
    std::string approved, received, listed, conversionFrom, conversionTo, maturity;
};
// One bond row of the table: the 24 values.
inline std::string BondRow(const std::string& code, const std::string& stock, const std::string& name,
                           const BondDates& d, const std::string& put = "")
{
    std::vector<std::string> v(24);
    v[0] = code;
    v[1] = stock;
    v[2] = stock;
    v[3] = name;
    v[5] = "50000";
    v[8] = "61.5";
    v[10] = "0%";
    v[11] = "5";
    v[12] = d.approved;
    v[15] = d.received;
    v[16] = d.listed;
    v[17] = d.conversionFrom;
    v[18] = d.conversionTo;
    v[21] = d.maturity;
    v[19] = put;
    std::string row = "[";
    for (size_t i = 0; i < v.size(); ++i)
        row += (i ? ",\"" : "\"") + JsonEscape(v[i]) + "\"";
    return row + "]";
}
inline void SetBonds(const std::vector<std::string>& rows)
{
    std::string body = "{\"Data\":[";
    for (size_t i = 0; i < rows.size(); ++i)
        body += (i ? "," : "") + rows[i];
    ASSERT_TRUE(PresetRefresh::ApplyReplyText(13, body + "]}", false));
}
// "YYYYMMDD" as a bond date "YYYY/MM/DD".
inline std::string Dated(const std::string& key)
{
    return key.substr(0, 4) + "/" + key.substr(4, 2) + "/" + key.substr(6, 2);
}

class AnalyseCBTest : public AnalyseKTest {
protected:
    void TearDown() override
    {
        manager.reset();
        PresetRefresh::Reset();
        AnalyseKTest::TearDown();
    }

    // The page, opened and shown without a frame, on the code, with its
    // bars built and its bonds loaded.
    AnalyseCBInductionUI* OpenPage(const std::string& code)
    {
        auto* page = new AnalyseCBInductionUI(nullptr);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        page->SetStock(code);
        Run(0.2f);
        return page;
    }
};
