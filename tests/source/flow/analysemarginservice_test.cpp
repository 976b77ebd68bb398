// The margin trading page against the local stand-in services: the request
// chain of an empty data service (daily candles, then the institutional
// rows), nothing sent while both lists are held, and the rows built from the
// replies. Time is stepped by hand.
#include "flowservicefixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/flow/analysemarginui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using AnalyseMarginServiceTest = FlowServiceTest<AnalyseMarginUI, kListedStock>;

TEST_F(AnalyseMarginServiceTest, AnEmptyServiceAsksForCandlesThenInstitutionalRows)
{
    ASSERT_NO_FATAL_FAILURE(ExpectCandlesThenInstitutionalRows());

    // Every day with the service's margin figures is listed, five cells each;
    // older candles than its rows have none and are not listed as zeros.
    const size_t withFigures = static_cast<size_t>(std::count_if(
        page->GetRows().begin(), page->GetRows().end(), [](const AnalyseMarginUI::FlowRow& r) { return r.figures; }));
    EXPECT_GT(withFigures, 60u);
    EXPECT_EQ(page->GetDetailList()->Items.size(), withFigures * AnalyseMarginUI::kColumns);

    // The newest days carry the service's margin figures (changes signed,
    // balances never below 0) and the candle's own column.
    const std::vector<AnalyseMarginUI::FlowRow>& rows = page->GetRows();
    ASSERT_GT(rows.size(), 60u);
    int filled = 0, negativeA = 0, withX = 0;
    for (size_t i = rows.size() - 60; i < rows.size(); ++i) {
        const AnalyseMarginUI::FlowRow& r = rows[i];
        filled += r.e > 0 && r.f > 0 && r.g > 0;
        negativeA += r.a < 0;
        withX += r.x > 0;
        EXPECT_GE(r.h, 0) << i;
        EXPECT_GE(r.e, 0) << i;
    }
    EXPECT_GE(filled, 55);
    EXPECT_GT(negativeA, 0);
    EXPECT_GE(withX, 55);
    const std::vector<std::string>& items = page->GetDetailList()->Items;
    const AnalyseMarginUI::FlowRow& newest = rows.back();
    const int expected[4] = {newest.a, newest.x, newest.b, newest.h};
    EXPECT_EQ(items[0], newest.shortDate);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(items[static_cast<size_t>(1 + k)], StringPreset::GetString(16, expected[k])) << k;
}

}  // namespace
