// The chart wall in the signed-in window at the window sizes that matter, on
// the program's layouts and fonts: the name line of each index cell and of
// the futures cell (name, value and change) reads whole on its one line,
// also on a day of five-digit values and the widest change a day allows.
// The wall's new-chart dialog, after a box it raised (a stock already on the
// wall) is answered, takes the keys again: one Escape closes it, and the wall
// takes its input back.
#include "support/windowtexts.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/messageboxui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/widgets/edit.h"
#include "platform/windowevent.h"
#include "source/dialogs/rowpickui.h"
#include "source/dialogs/viewnewui.h"
#include "source/frame/appevents.h"
#include "source/market/gamecenter.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewtxfchartui.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

class ChartWallFitTest : public WindowTextsTest {
protected:
    void SetUp() override
    {
        WindowTextsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each frame drawn, also one that looks like the last.
        RTContext::SetDrawEveryFrame(true);
        indexes = std::make_unique<KezExponentStompClient>();
        futures = std::make_unique<BrisvaneFutureStomp>();
    }
    void TearDown() override
    {
        CloseWindow();
        GameCenter::StockGroups().Clear();
        Clock::SetManual(false);
        RTContext::SetDrawEveryFrame(false);
        futures.reset();
        indexes.reset();
        WindowTextsTest::TearDown();
    }

    // An index at price with the previous close `reference`, traded at 10:30.
    void IndexQuote(const std::string& topic, double price, double reference)
    {
        auto* index = dynamic_cast<SubscribedExponent*>(indexes->FindSubscription(topic));
        if (!index) {
            auto made = std::make_unique<SubscribedExponent>();
            index = made.get();
            indexes->AddSubscription(topic, std::move(made));
        }
        char body[300];
        std::snprintf(body, sizeof body, R"({"high":"%.2f","low":"%.2f","previousClose":"%.2f"})",
                      std::max(price, reference), std::min(price, reference), reference);
        ASSERT_TRUE(index->ParseBody(body));
        std::snprintf(body, sizeof body, R"({"data":"%.2f,100,0,912345678900,20261211103000,%.2f"})", price,
                      reference);
        ASSERT_TRUE(index->ParseBody(body));
    }
    // The index futures at price with the reference `reference`.
    void FuturesQuote(const std::string& topic, double price, double reference)
    {
        auto* future = dynamic_cast<SubscribedFuture*>(futures->FindSubscription(topic));
        if (!future) {
            auto made = std::make_unique<SubscribedFuture>();
            future = made.get();
            futures->AddSubscription(topic, std::move(made));
        }
        char body[400];
        std::snprintf(body, sizeof body,
                      R"({"bullBearRefPx":"%.2f,%.2f,%.2f","dayHighLow":"%.2f,%.2f",)"
                      R"("match":"%.2f,123456,123456,%.2f,20261211103000,%.2f,%.2f,1"})",
                      reference * 1.1, reference * 0.9, reference, std::max(price, reference),
                      std::min(price, reference), price, price, price - 1, price + 1);
        ASSERT_TRUE(future->ParseBody(body));
    }

    // Time moves only with the frames: a box's fades run their course in the
    // frames each step gives them, however busy the machine.
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            Clock::Advance(50);
            Frames(1);
        }
    }
    // A watch-list group holding 2330, the stock the wall's dialog offers again.
    static void AddGroupHolding2330()
    {
        auto* group = new GameCenter::StockGroup;
        group->id = "g1";
        group->name = "Mine";
        auto* member = new GameCenter::Stock;
        member->stock_no = "2330";
        group->stockList.Append(member);
        group->Renumber();
        GameCenter::StockGroups().Append(group);
    }
    // The wall in a fresh 1536x864 window, with its cells.
    ViewBlockUI* ShowWall()
    {
        OpenWindow({1536, 864});
        if (HasFatalFailure())
            return nullptr;
        frame->ShowPageByName("ViewBlockUI", true);
        RunFrames(3);
        MainFrameUI::PageEntry* entry = frame->FindPage("ViewBlockUI");
        auto* wall = entry ? dynamic_cast<ViewBlockUI*>(entry->page) : nullptr;
        EXPECT_NE(wall, nullptr);
        if (!wall)
            return nullptr;
        EXPECT_TRUE(wall->IsVisible());
        EXPECT_GT(wall->GetCells().Count(), 0u);
        return wall;
    }

    std::unique_ptr<KezExponentStompClient> indexes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
};

TEST_F(ChartWallFitTest, TheIndexAndFuturesNameLinesReadWholeAtEachSize)
{
    struct Case {
        const char* what;
        double price;
        double reference;
    } cases[] = {
        {"a quiet day", 16962.27, 16999.99},
        {"five digits falling by the day's widest change", 29999.99, 33333.32},
        {"five digits rising by the day's widest change", 29999.99, 27272.72},
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        frame->ShowPageByName("ViewBlockUI", true);
        Frames(3);
        MainFrameUI::PageEntry* entry = frame->FindPage("ViewBlockUI");
        auto* wall = entry ? dynamic_cast<ViewBlockUI*>(entry->page) : nullptr;
        ASSERT_NE(wall, nullptr);
        ASSERT_TRUE(wall->IsVisible());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<HTMLViewer*> lines;
            for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i) {
                if (auto* txf = dynamic_cast<ViewTxfChartUI*>(cell)) {
                    FuturesQuote(txf->GetQuoteTopic(), c.price, c.reference);
                    txf->RefreshQuote();
                } else if (auto* index = dynamic_cast<ViewExpChartUI*>(cell)) {
                    IndexQuote(index->GetQuoteTopic(), c.price, c.reference);
                    index->RebuildChart();
                } else {
                    continue;
                }
                auto* viewer = dynamic_cast<HTMLViewer*>(dynamic_cast<CustomUI*>(cell)->GetWidget("NameViewer"));
                ASSERT_NE(viewer, nullptr);
                lines.push_back(viewer);
            }
            ASSERT_EQ(lines.size(), 3u) << "two index cells and the futures cell";
            Frames(2);
            for (HTMLViewer* viewer : lines) {
                std::string line;
                for (int i = 0; i < viewer->Document.Count(); ++i)
                    line += viewer->Document[i];
                EXPECT_LE(viewer->GetContentWidth(), viewer->Width) << line;
                // One line: its leading may pass the viewer's bottom by a few
                // pixels, a second line would not fit.
                EXPECT_LE(viewer->GetContentHeight(), viewer->Height + viewer->Height / 4) << line;
            }
            // As drawn: every piece of the lines inside its viewer, none
            // wrapped onto a line below it or pushed past its right edge,
            // where a check of cut texts would take it for scrolled away.
            const std::vector<ShapeDisplay::DrawnText> texts = DrawnTexts();
            int pieces = 0;
            for (const ShapeDisplay::DrawnText& t : texts) {
                for (HTMLViewer* viewer : lines) {
                    const ShapeRect area(viewer->Left, viewer->Top, viewer->Left + viewer->Width,
                                         viewer->Top + viewer->Height);
                    if (!t.clipping || t.clip.left < area.left - 2 || t.clip.top < area.top - 2 ||
                        t.clip.right > area.right + 2 || t.clip.bottom > area.bottom + 2)
                        continue;
                    ++pieces;
                    const int vertical = t.box.Height() / 4;
                    EXPECT_TRUE(t.box.left >= t.clip.left - 1 && t.box.right <= t.clip.right + 1 &&
                                t.box.top >= t.clip.top - vertical && t.box.bottom <= t.clip.bottom + vertical)
                        << t.text << " (" << t.box.left << "," << t.box.top << ")-(" << t.box.right << ","
                        << t.box.bottom << ") in (" << t.clip.left << "," << t.clip.top << ")-(" << t.clip.right
                        << "," << t.clip.bottom << ")";
                }
            }
            EXPECT_GE(pieces, 3) << "the name lines were not drawn";
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
        }
        Picture("chartwallfit-" + WindowTextsName(size));
        CloseWindow();
    }
}

// A key as the window hands it over: down, then up.
void PressKey(RTContext& context, int key)
{
    WindowEvent event;
    event.type = WindowEvent::Type::KeyDown;
    event.key = key;
    context.HandleWindowEvent(event);
    event.type = WindowEvent::Type::KeyUp;
    context.HandleWindowEvent(event);
}

// A left click at the middle of a control, as the window hands it over.
void ClickOn(RTContext& context, const Control& control)
{
    WindowEvent event;
    event.button = WindowEvent::kLeft;
    event.x = control.Left + control.Width / 2;
    event.y = control.Top + control.Height / 2;
    for (WindowEvent::Type type : {WindowEvent::Type::MouseMove, WindowEvent::Type::MouseDown,
                                   WindowEvent::Type::MouseUp}) {
        event.type = type;
        context.HandleWindowEvent(event);
    }
}

// A box over the wall's new-chart dialog: the wall's own, when the dialog asks
// for a stock the wall already shows, or the window's, for a text posted to
// it (a service's notice). However the box is answered (its button or
// Escape), the dialog is the screen the keys go to again: the next Escape
// closes it, not the wall's cells under it, nor only a focus the box left.
TEST_F(ChartWallFitTest, AfterABoxOverItIsAnsweredTheNewChartDialogClosesWithOneEscape)
{
    constexpr int kEnter = 13;
    constexpr int kEscape = 27;
    const struct {
        const char* box;
        std::function<UI*(RTContext&, ViewBlockUI&, ViewNewUI&)> raise;
    } boxes[] = {
        {"the wall's box for a stock already on it",
         [](RTContext& context, ViewBlockUI& wall, ViewNewUI& dialog) {
             dialog.GetEdit()->SetText("2330");
             PressKey(context, kEnter);
             return wall.GetMessageBoxUI();
         }},
        {"the window's box for a text posted to it",
         [](RTContext& context, ViewBlockUI&, ViewNewUI&) -> UI* {
             UIEvent notice(kEventShowText, 0, 0, nullptr);
             notice.text = "notice";
             context.GetUIManager()->SendEvent(notice);
             for (UI* ui : context.GetUIManager()->Snapshot())
                 if (dynamic_cast<MessageBoxUI*>(ui) && !ui->GetParent())
                     return ui;
             return nullptr;
         }},
    };
    const struct {
        const char* how;
        std::function<void(RTContext&, UI&)> answer;
    } answers[] = {
        {"its button clicked",
         [](RTContext& context, UI& box) {
             const Control* ok = box.ControlOf(box.GetCreateContext().Ok);
             ASSERT_NE(ok, nullptr);
             ClickOn(context, *ok);
         }},
        {"Escape", [](RTContext& context, UI&) { PressKey(context, kEscape); }},
    };
    Clock::SetManual(true);
    AddGroupHolding2330();
    for (const auto& b : boxes)
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(b.box) + ", " + a.how);
            ViewBlockUI* wall = ShowWall();
            if (!wall || HasFailure())
                return;
            const size_t cells = wall->GetCells().Count();
            ASSERT_GT(cells, 0u);
            wall->OpenNewCellDialog();
            RunFrames(3);
            ViewNewUI* dialog = nullptr;
            for (UI* child : wall->GetChildren().Snapshot())
                if (!dialog)
                    dialog = dynamic_cast<ViewNewUI*>(child);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->IsVisible());
            ASSERT_NE(dialog->GetEdit(), nullptr);
            UI* box = b.raise(*context, *wall, *dialog);
            RunFrames(10);
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->IsVisible()) << "no box";
            a.answer(*context, *box);
            RunFrames(20);
            ASSERT_FALSE(box->IsVisible()) << "the box was not answered";
            ASSERT_TRUE(dialog->IsVisible()) << "the dialog went with the box";
            PressKey(*context, kEscape);
            RunFrames(3);
            EXPECT_TRUE(wall->IsVisible()) << "the Escape went to the wall under the dialog";
            EXPECT_EQ(wall->GetCells().Count(), cells) << "the Escape closed the wall's cells";
            EXPECT_FALSE(dialog->IsVisible()) << "one Escape left the dialog open";
            EXPECT_TRUE(wall->IsEnabled()) << "the wall stays locked behind the closed dialog";
            CloseWindow();
        }
}

// Typed text, one character at a time, as the window hands it over.
void TypeText(RTContext& context, const std::string& text)
{
    for (char c : text) {
        WindowEvent event;
        event.type = WindowEvent::Type::Char;
        event.text[0] = c;
        context.HandleWindowEvent(event);
    }
}

// The wall's new-chart dialog walked as a person walks it: opened with the
// wall's button, a stock the wall holds already typed and confirmed (OK
// clicked, or Enter in the edit), so the wall's own box comes up over the
// dialog. While the box is up it alone takes the input: the dialog under it
// is locked too, with no focused edit left to eat the keys. However the box
// is answered (OK clicked, Escape, Enter), the dialog is the active screen
// again and takes input, the wall stays locked under it; one Escape closes
// the dialog, after which the wall takes input again and its column button
// opens the column picker.
TEST_F(ChartWallFitTest, TheNewChartDialogGetsItsInputBackFromTheWallsBoxAndThenTheWallItsOwn)
{
    constexpr int kEnter = 13;
    constexpr int kEscape = 27;
    const struct {
        const char* how;
        std::function<void(RTContext&, ViewNewUI&)> confirm;
    } confirms[] = {
        {"OK clicked",
         [](RTContext& context, ViewNewUI& dialog) {
             const Control* ok = dialog.GetWidget("OkButton");
             ASSERT_NE(ok, nullptr);
             ASSERT_TRUE(ok->Visible);
             ClickOn(context, *ok);
         }},
        {"Enter in the edit", [](RTContext& context, ViewNewUI&) { PressKey(context, kEnter); }},
    };
    const struct {
        const char* how;
        std::function<void(RTContext&, UI&)> answer;
    } answers[] = {
        {"its OK clicked",
         [](RTContext& context, UI& box) {
             const Control* ok = box.ControlOf(box.GetCreateContext().Ok);
             ASSERT_NE(ok, nullptr);
             ClickOn(context, *ok);
         }},
        {"Escape", [](RTContext& context, UI&) { PressKey(context, kEscape); }},
        {"Enter", [](RTContext& context, UI&) { PressKey(context, kEnter); }},
    };
    Clock::SetManual(true);
    AddGroupHolding2330();
    for (const auto& c : confirms)
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(c.how) + ", the box answered by " + a.how);
            ViewBlockUI* wall = ShowWall();
            if (!wall || HasFailure())
                return;
            UIManager* manager = context->GetUIManager();
            const size_t cells = wall->GetCells().Count();
            ASSERT_NE(wall->GetWidget("NewButton"), nullptr);
            ClickOn(*context, *wall->GetWidget("NewButton"));
            RunFrames(3);
            ViewNewUI* dialog = nullptr;
            for (UI* child : wall->GetChildren().Snapshot())
                if (!dialog)
                    dialog = dynamic_cast<ViewNewUI*>(child);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->IsVisible());
            ASSERT_NE(dialog->GetEdit(), nullptr);
            // The start of the stock's number typed: its one match fills the edit.
            ClickOn(*context, *dialog->GetEdit());
            TypeText(*context, "2");
            RunFrames(2);
            ASSERT_EQ(dialog->GetEdit()->GetText().substr(0, 4), "2330");
            c.confirm(*context, *dialog);
            RunFrames(10);
            UI* box = wall->GetMessageBoxUI();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->IsVisible()) << "no box for a stock the wall holds, or the key that raised it answered it";
            EXPECT_TRUE(box->IsActive());
            EXPECT_FALSE(dialog->IsEnabled()) << "the dialog under the box takes input";
            EXPECT_FALSE(wall->IsEnabled());
            EXPECT_EQ(manager->GetControlManager().GetFocused(), nullptr) << "a widget under the box keeps the focus";
            a.answer(*context, *box);
            RunFrames(20);
            ASSERT_FALSE(box->IsVisible()) << "the box was not answered";
            ASSERT_TRUE(dialog->IsVisible()) << "the dialog went with the box";
            EXPECT_TRUE(dialog->IsActive()) << "the keys go to "
                                            << (manager->GetFocusedUI() ? manager->GetFocusedUI()->GetClassName()
                                                                        : "no screen");
            EXPECT_TRUE(dialog->IsEnabled()) << "the dialog stays locked after the box";
            EXPECT_FALSE(wall->IsEnabled()) << "the wall takes input under the dialog";
            PressKey(*context, kEscape);
            RunFrames(3);
            EXPECT_FALSE(dialog->IsVisible()) << "one Escape left the dialog open";
            EXPECT_TRUE(wall->IsVisible()) << "the Escape went to the wall under the dialog";
            EXPECT_EQ(wall->GetCells().Count(), cells) << "the Escape closed the wall's cells";
            EXPECT_TRUE(wall->IsEnabled()) << "the wall stays locked behind the closed dialog";
            EXPECT_TRUE(wall->IsActive());
            Control* columns = wall->GetWidget("ColumnButton");
            ASSERT_NE(columns, nullptr);
            ClickOn(*context, *columns);
            RunFrames(3);
            RowPickUI* picker = wall->GetColumnPicker();
            ASSERT_NE(picker, nullptr) << "the column button opened nothing";
            EXPECT_TRUE(picker->IsVisible()) << "the column button opened nothing";
            CloseWindow();
        }
}

}  // namespace
