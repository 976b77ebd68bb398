// The TAIEX overview page in a window context at rest: its once-a-second
// re-sort of the weight board finds nothing new and builds no frame, rows of
// equal change keep their places, and a price that changes the board builds
// a frame and moves its row.
#include "../lists/listfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uievent.h"
#include "platform/headlessgl.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/overview/market1ui.h"
#include "source/overview/overviewpages.h"
#include "support/taiwantime.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class Market1QuietTest : public ListFixture {
protected:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    // A tick of the window's loop, on the stepped clock.
    static constexpr uint32_t kTickMs = 40;

    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterOverviewPages();
        codes = AddStocks(40);
        Clock::SetManual(true);
        // After the close: no feed moves, the page only re-sorts.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 20, 0));
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(kWidth, kHeight, nullptr));
        page = new Market1UI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
        // Forty weight stocks, most of them unchanged (equal keys), each
        // with its quote in the feed.
        std::vector<Market1UI::WeightRow> rows;
        for (size_t i = 0; i < codes.size(); ++i) {
            const double price = i % 8 == 0 ? 101.0 + static_cast<double>(i) / 10.0 : 100.0;
            Quote(codes[i], 100.0, price, 110.0, 90.0);
            Market1UI::WeightRow row;
            row.symbol = codes[i];
            row.name = "Stock" + std::to_string(i);
            row.subscriptionId = "sub-" + codes[i];
            page->RefreshWeightRow(row);
            rows.push_back(row);
        }
        page->GetWeightRows() = rows;
    }

    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.Reset();
        Clock::SetManual(false);
        ListFixture::TearDown();
    }

    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            Clock::Advance(kTickMs);
            context->Tick();
        }
    }

    std::vector<std::string> Order()
    {
        std::vector<std::string> order;
        for (const Market1UI::WeightRow& row : page->GetWeightRows())
            order.push_back(row.symbol);
        return order;
    }

    std::vector<std::string> codes;
    HeadlessGL gl;
    RefPtr<RTContext> context;
    Market1UI* page = nullptr;
};

TEST_F(Market1QuietTest, AtRestNoFrameIsBuiltAndAPriceChangeBuildsOne)
{
    // The page's first frames, its first sort and their pictures.
    Tick(100);
    const std::vector<std::string> settled = Order();
    // Five seconds at rest: five re-sorts that find nothing new.
    const uint64_t built = context->GetBuiltFrames();
    const uint64_t pictures = context->GetPictureCount();
    Tick(125);
    EXPECT_EQ(context->GetBuiltFrames(), built);
    EXPECT_EQ(context->GetPictureCount(), pictures);
    // Rows of equal change keep their places.
    EXPECT_EQ(Order(), settled);

    // A price arrives for a stock in the middle of the board, now the
    // largest rise: the quote's frame is drawn, and the next re-sort brings
    // its row to the top and draws that.
    const std::string& mover = codes[5];
    Quote(mover, 100.0, 109.5, 110.0, 90.0);
    UIEvent quote(kEventStockQuote, 0, 0, nullptr);
    quote.text = "sub-" + mover;
    ASSERT_TRUE(context->Post(quote));
    Tick(50);
    EXPECT_GE(context->GetPictureCount(), pictures + 2);
    ASSERT_FALSE(page->GetWeightRows().empty());
    EXPECT_EQ(page->GetWeightRows().front().symbol, mover);
    EXPECT_EQ(page->GetWeightRows().front().changeText, "+9.50%");

    // And it rests again.
    const uint64_t after = context->GetBuiltFrames();
    Tick(125);
    EXPECT_EQ(context->GetBuiltFrames(), after);
}

}  // namespace
