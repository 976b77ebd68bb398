// The real program's stock-picking page against the local services: the
// stock its list chooses first shows its financial report (財報) in the
// page's stock frame, whether the report tab is chosen there once the stock
// is chosen or before the list comes, or was the tab shown last in another
// frame.
#include "journeysession.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/widgets/button.h"
#include "source/fundamentals/analysereportui.h"
#include "source/lists/choicestockframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/market/stockinfo.h"
#include "source/lists/viewpageframeui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/programpages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Deadlines only: a loaded machine waits longer, never fails sooner.
constexpr double kStartSeconds = 120.0;
constexpr double kSignInSeconds = 60.0;
constexpr double kDataSeconds = 60.0;
// The menu's stock-picking button, and the stock frame's report page.
constexpr int kPickingMenu = 3;
constexpr int kReportPage = 8;

class JourneyPicking : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProgramPages(); }

    void SetUp() override
    {
        session.SetMarketTime(JourneyTradingDayAt(10, 30));
        std::string error;
        ASSERT_TRUE(session.Start(1920, 1080, 1536, 864, error)) << error;
        ASSERT_TRUE(SignIn()) << "the demo account did not sign in";
        // The first page shows once the reference tables are current (the
        // main frame's loading screen stands there until then).
        ASSERT_TRUE(session.RunUntil(
            [&] {
                MainFrameUI* frame = MainFrameUI::Current();
                return frame && frame->GetActivePage() && !session.FindScreen("MainUI");
            },
            kDataSeconds));
    }

    bool SignIn()
    {
        return session.SignInDemo(kStartSeconds, kSignInSeconds, [&] { session.Run(0.5); });
    }

    void ShowMenu(int index)
    {
        MainFrameUI* frame = MainFrameUI::Current();
        ASSERT_NE(frame, nullptr);
        Control* button = frame->GetMenuButton(index);
        ASSERT_TRUE(button && button->Visible);
        session.Click(button);
    }

    // The page frame on show: the picking page's embedded one, else the first
    // visible one.
    ViewPageframeUI* Frame()
    {
        if (auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI")))
            if (picking->IsVisible())
                return picking->GetPageFrame();
        for (UI* ui : session.VisibleScreens())
            if (auto* frame = dynamic_cast<ViewPageframeUI*>(ui))
                return frame;
        return nullptr;
    }

    bool ShowPage(int page)
    {
        ViewPageframeUI* frame = Frame();
        for (int i = 0; frame && i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            if (frame->GetPageOfButton(i) == page && button && button->Visible) {
                session.Click(button);
                return true;
            }
        }
        return false;
    }

    AnalyseReportUI* Report()
    {
        for (UI* ui : session.VisibleScreens())
            if (auto* report = dynamic_cast<AnalyseReportUI*>(ui))
                return report;
        return nullptr;
    }

    // The report page on show holds the rows of its first tab's chart for
    // the frame's stock.
    bool ReportShown()
    {
        AnalyseReportUI* report = Report();
        ViewPageframeUI* frame = Frame();
        if (!report || !frame || frame->GetSelectedCode().empty() || report->GetSymbol() != frame->GetSelectedCode())
            return false;
        const std::vector<ReportRow>* rows = report->GetShownRows(0);
        return rows && !rows->empty();
    }

    std::string State()
    {
        ViewPageframeUI* frame = Frame();
        AnalyseReportUI* report = Report();
        const std::vector<ReportRow>* rows = report ? report->GetShownRows(0) : nullptr;
        return std::string("stock ") + (frame ? frame->GetSelectedCode() : "(no frame)") + ", report " +
               (report ? "shown for " + report->GetSymbol() : std::string("not shown")) + ", rows " +
               std::to_string(rows ? rows->size() : 0);
    }

    std::string ListState()
    {
        auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI"));
        ViewPageframeUI* frame = picking ? picking->GetPageFrame() : nullptr;
        auto* list = frame ? dynamic_cast<CustomViewStockUI*>(frame->GetListView()) : nullptr;
        std::string text = std::string("page ") + (picking ? std::to_string(picking->GetPage()) : "none") +
                           (picking && picking->IsVisible() ? " shown" : " hidden") + ", rows";
        int shown = 0;
        if (list)
            for (const auto& row : list->GetRows()) {
                text += " " + row->code;
                shown += row->shown;
            }
        return text + " (" + std::to_string(shown) + " shown), frame stock '" +
               (frame ? frame->GetSelectedCode() : std::string()) + "'";
    }

    // The picking page on show, with its list's first stock chosen.
    void ShowPicking()
    {
        ShowMenu(kPickingMenu);
        const bool chosen = session.RunUntil(
            [&] {
                auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI"));
                return picking && picking->IsVisible() && picking->GetPageFrame() &&
                       !picking->GetPageFrame()->GetSelectedCode().empty();
            },
            kDataSeconds);
        ASSERT_TRUE(chosen) << "the picking page chose no stock: " << ListState();
    }

    JourneySession session;
};

// One session (the program's services and data stay the process's): the
// report tab chosen on the picking page as soon as it shows, then on the
// watch list's frame, which the picking page's frame follows when shown
// again, and on another list of the page.
TEST_F(JourneyPicking, TheFirstStockShowsItsReport)
{
    ShowMenu(kPickingMenu);
    ASSERT_TRUE(session.RunUntil(
        [&] {
            auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI"));
            return picking && picking->IsVisible();
        },
        kDataSeconds));
    ASSERT_TRUE(ShowPage(kReportPage));
    EXPECT_TRUE(session.RunUntil([&] { return ReportShown(); }, kDataSeconds))
        << "the report tab chosen on the picking page: " << State() << "; " << ListState();

    ShowMenu(0);
    EXPECT_TRUE(session.RunUntil([&] { return ReportShown(); }, kDataSeconds))
        << "the watch list's frame on the report tab: " << State();

    ShowPicking();
    EXPECT_TRUE(session.RunUntil([&] { return ReportShown(); }, kDataSeconds))
        << "the picking page shown again, on the report tab: " << State() << "; " << ListState();

    auto* picking = dynamic_cast<ChoiceStockFrameUI*>(session.FindScreen("ChoiceStockFrameUI"));
    ASSERT_NE(picking, nullptr);
    const std::string before = Frame() ? Frame()->GetSelectedCode() : std::string();
    Button* next = picking->GetPageButton(2);
    ASSERT_TRUE(next && next->Visible);
    session.Click(next);
    EXPECT_TRUE(session.RunUntil(
        [&] { return Frame() && Frame()->GetSelectedCode() != before && ReportShown(); }, kDataSeconds))
        << "another list of the picking page: " << State() << "; " << ListState();
}

}  // namespace
