// The futures quote list in a window whose surface keeps its pixels: a quote
// that moves no row redraws that row's band only, a quote that lifts a row
// to the top redraws the rows it moved, and either picture equals a whole
// redraw of the same state to the pixel. Sixty contracts of one volume, so
// that rows that tie are many (as before the first trade of the day).
#include "source/frame/rtcontext.h"

#include "Vexo/base/clock.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/lists/futuresui.h"
#include "source/market/futurepreset.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "support/futuresquotebody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kContracts = 60;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class FuturesListFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096] = {};
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDir_ = cwd;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        // The feed connects nowhere: quotes are handed to it.
        setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
        Clock::SetManual(true);
        std::string table = "id\ttype\tCode\tStockNo\tStockName\tName\n";
        for (int i = 0; i < kContracts; ++i)
            table += std::to_string(i + 1) + "\t4\tF" + std::to_string(100 + i) + "\t" +
                     std::to_string(2000 + i) + "\tS\tFut" + std::to_string(100 + i) + "\n";
        PresetDB& db = FuturePreset::Table();
        db.Clear();
        db.RegisterPrototype(new FuturePreset);
        db.SetKeyColumn(2);
        db.LoadFromText(table, true);
        if (!gl_.Create(kWidth, kHeight))
            GTEST_SKIP() << gl_.Error();
        context_ = RefPtr<RTContext>::Adopt(new RTContext);
        context_->MakeCurrent();
        ASSERT_TRUE(context_->Init(kWidth, kHeight, nullptr));
        context_->SetKeepsPixels(true);
        feed_ = std::make_unique<BrisvaneFutureStomp>();
        dialog_ = new FuturesUI;
        ASSERT_TRUE(dialog_->Open(true));
        dialog_->SetVisible(true);
        ASSERT_EQ(dialog_->GetRows().size(), static_cast<size_t>(kContracts));
        // One volume for all, prices apart.
        for (int i = 0; i < kContracts; ++i)
            Quote(dialog_->GetRows()[static_cast<size_t>(i)]->topic, 95.0 + i % 10, 500);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    void TearDown() override
    {
        if (context_)
            context_->Shutdown();
        context_.Reset();
        MainThreadQueue::DrainAll();
        feed_.reset();
        gl_.Destroy();
        FuturePreset::Table().Clear();
        StringPreset::Table().Clear();
        Clock::SetManual(false);
        unsetenv("MORVANTESKA_HOST");
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    void Quote(const std::string& topic, double price, int volume)
    {
        feed_->OnMessage(topic, topic, FuturesQuoteBody(price, volume));
    }
    // One frame's time, the feed's messages handed on, one frame.
    bool Frame()
    {
        Clock::Advance(16);
        feed_->Tick(0.016f);
        return context_->Tick();
    }
    // Draws the whole window, then runs frames until it rests.
    void Settle()
    {
        context_->RequestFrame();
        int still = 0;
        for (int i = 0; i < 200 && still < 3; ++i)
            still = Frame() ? 0 : still + 1;
        ASSERT_GE(still, 3) << "the window never came to rest";
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> order;
        for (const auto& row : dialog_->GetRows())
            order.push_back(row->code);
        return order;
    }
    // The rows on show, top to bottom.
    std::vector<const FuturesUI::QuoteRow*> Shown() const
    {
        std::vector<const FuturesUI::QuoteRow*> shown;
        for (const auto& row : dialog_->GetRows())
            if (row->inView && row->hasTexts)
                shown.push_back(row.get());
        return shown;
    }
    // The number of pixels that differ from a whole redraw of the present state.
    size_t DifferenceFromWholeRedraw()
    {
        const std::vector<uint32_t> partial = gl_.ReadPixels();
        context_->RequestFrame();
        EXPECT_TRUE(context_->Tick()) << "the whole redraw drew nothing";
        const std::vector<uint32_t> whole = gl_.ReadPixels();
        if (partial.size() != whole.size())
            return whole.size();
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differing += partial[i] != whole[i];
        return differing;
    }

    HeadlessGL gl_;
    RefPtr<RTContext> context_;
    std::unique_ptr<BrisvaneFutureStomp> feed_;
    FuturesUI* dialog_ = nullptr;
    std::string savedDir_;
};

TEST_F(FuturesListFrameTest, AQuoteRedrawsWhatItChangedAndThePictureEqualsAWholeRedraw)
{
    struct Case {
        const char* what;
        bool lift;       // the quote's volume lifts its row to the top
        int shownIndex;  // the row quoted, among those on show
        int maxTileRows; // the drawn box's height at most, in tiles
    } const cases[] = {
        {"a price in the middle of the list, no row moves", false, 5, 3},
        {"a price in the top row", false, 0, 3},
        {"a trade lifts the tenth row to the top", true, 9, 40},
    };
    int volume = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<const FuturesUI::QuoteRow*> shown = Shown();
        ASSERT_GT(shown.size(), static_cast<size_t>(c.shownIndex));
        const FuturesUI::QuoteRow* row = shown[static_cast<size_t>(c.shownIndex)];
        const std::string code = row->code;
        const std::vector<std::string> before = Order();
        Quote(row->topic, row->lastPrice + 0.35, c.lift ? ++volume : row->volume);
        ASSERT_TRUE(Frame()) << "the quote drew no picture";
        std::vector<std::string> expected = before;
        if (c.lift) {
            expected.erase(std::find(expected.begin(), expected.end(), code));
            expected.insert(expected.begin(), code);
        }
        EXPECT_EQ(Order(), expected);
        int left = 0, top = 0, right = 0, bottom = 0;
        context_->GetLastDrawnBox(left, top, right, bottom);
        EXPECT_LT(left, right);
        EXPECT_LE(bottom - top, c.maxTileRows * 32) << left << "," << top << " " << right << "," << bottom;
        EXPECT_LT(right - left, kWidth / 2);
        EXPECT_EQ(DifferenceFromWholeRedraw(), 0u);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
}

} // namespace
