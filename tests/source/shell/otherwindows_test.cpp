// The windows the signed-in window opens beside itself (the browse window,
// the single-stock window, a market page's own window) and the top bar's
// browse button, on real windows of the test's own Xvfb: opened by clicks
// that go through the window's event path, then drawn and read back.
#include "support/contextwindow.h"

#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "platform/windowevent.h"
#include "source/dialogs/dialogpages.h"
#include "source/frame/mainthreadqueue.h"
#include "source/lists/listpages.h"
#include "source/lists/viewbrowseui.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/overview/overviewpages.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/realtimepages.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewbrowserealtimeui.h"
#include "source/shell/app.h"
#include "source/shell/mainframeui.h"
#include "source/shell/viewpageframeliteui.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1536;
constexpr int kHeight = 864;

class OtherWindowsTest : public ContextWindowTest {
protected:
    void SetUp() override
    {
        ContextWindowTest::SetUp();
        if (IsSkipped())
            return;
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile("stock.txt"));
        RegisterListPages();
        RegisterRealtimePages();
        RegisterDialogPages();
        RegisterOverviewPages();
        ViewStockUI::CurrentMode = 0;
        ViewPageframeUI::SetRememberedPage(0);
        App::SetMainFrameFactory([]() -> CustomUI* { return new MainFrameUI; });
    }
    void TearDown() override
    {
        App::CloseOtherWindows();
        App::SetMainFrameFactory(nullptr);
        ContextWindowTest::TearDown();
        MainThreadQueue::DrainAll();
        ViewStockUI::CurrentMode = 0;
        ViewPageframeUI::SetRememberedPage(0);
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    // The signed-in window at the default size with its frame shown.
    MainFrameUI* OpenMainWindow()
    {
        OpenContextWindow();
        int w = kWidth, h = kHeight;
        form->SetClientSize(w, h);
        form->GetClientSize(w, h);
        WindowEvent size;
        size.type = WindowEvent::Type::Size;
        size.width = w;
        size.height = h;
        context->OnWindowEvent(*form, size);
        auto* frame = new MainFrameUI;
        EXPECT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        return frame;
    }

    // A click through the main window's event path.
    void Click(const Control* control)
    {
        ASSERT_NE(control, nullptr);
        const int x = control->Left + control->Width / 2;
        const int y = control->Top + control->Height / 2;
        for (WindowEvent::Type type :
             {WindowEvent::Type::MouseMove, WindowEvent::Type::MouseDown, WindowEvent::Type::MouseUp}) {
            WindowEvent e;
            e.type = type;
            e.x = x;
            e.y = y;
            context->OnWindowEvent(*form, e);
        }
        Frames(2);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            form->Frame();
            MainThreadQueue::Drain();
        }
    }

    // The other window of that title, drawn a few frames and pictured.
    RTContext* OtherWindow(const std::string& title, const std::string& picture)
    {
        GameForm* other = GameForm::FindByTitle(title);
        if (!other)
            return nullptr;
        auto* sink = dynamic_cast<RTContext*>(other->EventSink());
        if (!sink)
            return nullptr;
        // Frames as the program's loop runs them, with the window's own events between.
        for (int i = 0; i < 4; ++i) {
            Settle();
            other->Frame();
        }
        int w = 0, h = 0;
        other->GetClientSize(w, h);
        sink->RequestScreenshot(0, 0, w, h, "/tmp/otherwindows-" + picture + ".png");
        other->Frame();
        form->MakeCurrent();
        return sink;
    }

    // The other window of that title drawn once more and read back.
    bool WindowPicture(const std::string& title, DecodedPicture& picture)
    {
        GameForm* other = GameForm::FindByTitle(title);
        auto* sink = other ? dynamic_cast<RTContext*>(other->EventSink()) : nullptr;
        if (!sink)
            return false;
        char folder[] = "/tmp/otherwindows-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        const std::string path = std::string(folder) + "/window.png";
        int w = 0, h = 0;
        other->GetClientSize(w, h);
        sink->RequestScreenshot(0, 0, w, h, path);
        other->Frame();
        form->MakeCurrent();
        const bool read = ReadPngFile(path, picture, false, false) && picture.channels >= 3;
        std::remove(path.c_str());
        rmdir(folder);
        return read;
    }

    static Control* Named(const UI* ui, const char* name)
    {
        const YRObject* object = ui ? ui->GetProject().FindObject(name) : nullptr;
        return object ? object->GetControl() : nullptr;
    }
    // The signed-in window on its watch list of 1104, 1107 and 1109, with
    // 1107 chosen.
    void OpenWatchListOn1107(MainFrameUI*& frame)
    {
        frame = OpenMainWindow();
        frame->ShowFirstMenuPage();
        Frames(2);
        auto* list = Find<ViewStockUI>(context.Get());
        ASSERT_NE(list, nullptr);
        list->SetSymbols({"1104", "1107", "1109"}, true);
        Frames(3);
        auto* pageFrame = Find<ViewPageframeUI>(context.Get());
        ASSERT_NE(pageFrame, nullptr);
        pageFrame->SelectStock("1107");
        Frames(2);
    }

    template <class T>
    static T* Find(RTContext* context)
    {
        for (UI* ui : context->GetUIManager()->Snapshot())
            if (auto* found = dynamic_cast<T*>(ui); found && !ui->IsClosing())
                return found;
        return nullptr;
    }

private:
    std::string savedDir_;
};

// Every visible control of the screen lies inside a window of that size.
void ExpectInside(const UI* ui, int width, int height)
{
    const YRProject& project = ui->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const Control* c = project.GetObject(i)->GetControl();
        if (!c || !c->Visible)
            continue;
        SCOPED_TRACE(project.GetObject(i)->GetName());
        EXPECT_GE(c->Left, -1);
        EXPECT_GE(c->Top, -1);
        EXPECT_LE(c->Left + c->Width, width + 1);
        EXPECT_LE(c->Top + c->Height, height + 1);
    }
}

TEST_F(OtherWindowsTest, TheWatchListsWindowButtonsOpenWindowsThatShowTheirPageWholeAndReadable)
{
    MainFrameUI* frame = OpenMainWindow();
    frame->ShowFirstMenuPage();
    Frames(2);
    auto* list = Find<ViewStockUI>(context.Get());
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"1104", "1107", "1109"}, true);
    Frames(3);
    CustomUI* page = frame->GetActivePage();
    ASSERT_NE(page, nullptr);
    auto* pageFrame = Find<ViewPageframeUI>(context.Get());
    ASSERT_NE(pageFrame, nullptr);
    const Control* mainTop = Named(pageFrame, "TopPanel");
    ASSERT_NE(mainTop, nullptr);

    // The single-stock window: the stock's pages at the size they have here.
    Click(Named(page, "WindowButton"));
    const StockPreset* stock = StockPreset::Find("1104");
    ASSERT_NE(stock, nullptr);
    RTContext* single = OtherWindow(stock->Name + " 1104", "single");
    ASSERT_NE(single, nullptr);
    {
        GameForm* window = GameForm::FindByTitle(stock->Name + " 1104");
        int w = 0, h = 0;
        window->GetClientSize(w, h);
        auto* lite = Find<ViewPageframeLiteUI>(single);
        ASSERT_NE(lite, nullptr);
        EXPECT_TRUE(lite->IsVisible());
        const Control* top = Named(lite, "TopPanel");
        ASSERT_NE(top, nullptr);
        // Its bar (and the text on it) is as tall as the same bar in the main window.
        EXPECT_NEAR(top->Height, mainTop->Height, mainTop->Height / 8);
        EXPECT_GE(top->Top, 0);
        EXPECT_LE(top->Left + top->Width, w + 1);
        // Nothing of it, nor of the page it shows, lies beyond the window.
        ExpectInside(lite, w, h);
        CustomUI* shown = lite->GetActivePage();
        ASSERT_NE(shown, nullptr);
        ExpectInside(shown, w, h);
    }

    // The browse window: the page from its top-left corner, nothing beyond the window.
    Click(Named(page, "BrowseButton"));
    RTContext* browse = OtherWindow(StringPreset::GetString(1102), "browse");
    ASSERT_NE(browse, nullptr);
    {
        GameForm* window = GameForm::FindByTitle(StringPreset::GetString(1102));
        int w = 0, h = 0;
        window->GetClientSize(w, h);
        auto* browsePage = Find<ViewBrowseUI>(browse);
        ASSERT_NE(browsePage, nullptr);
        EXPECT_TRUE(browsePage->IsVisible());
        EXPECT_EQ(browsePage->GetSelectedCode(), "1104");
        EXPECT_EQ(browsePage->GetPosition().y, 0);
        EXPECT_LE(browsePage->GetPosition().y + browsePage->GetClientSize().y, h);
        ExpectInside(browsePage, w, h);
        // Its chart shows the order book and the trade list side by side in
        // the window, each as wide as half the chart, not a thumbnail.
        auto* chart = dynamic_cast<ViewBrowseRealtimeUI*>(browsePage->GetChart());
        ASSERT_NE(chart, nullptr);
        const int chartWidth = chart->GetClientSize().x;
        FivePriceViewUI* books[] = {chart->GetLadderView(), chart->GetFivePrice()};
        for (FivePriceViewUI* book : books) {
            ASSERT_NE(book, nullptr);
            EXPECT_TRUE(book->IsVisible());
            EXPECT_GE(book->GetClientSize().x * 100, chartWidth * 45);
            EXPECT_LE(book->GetPosition().x + book->GetClientSize().x, w + 1);
            EXPECT_LE(book->GetPosition().y + book->GetClientSize().y, h + 1);
            // Drawn over the chart's ground and the page's, not under them.
            const std::vector<Control*> order = browse->GetUIManager()->GetControlManager().GetControls();
            for (const Control* ground : {Named(chart, "BgPanel"), Named(chart, "FivePricePanel"),
                                          Named(browsePage, "BgBasePanel"), Named(browsePage, "BgPanel")}) {
                size_t groundAt = order.size(), bookAt = order.size();
                for (size_t i = 0; i < order.size(); ++i) {
                    if (order[i] == ground)
                        groundAt = i;
                    if (bookAt == order.size() && browse->GetUIManager()->FindUIOfControl(order[i]) == book)
                        bookAt = i;
                }
                EXPECT_LT(bookAt, groundAt) << "the book lies under a ground of the page";
            }
            // Each of its shown widgets over its own ground: a window lower
            // than the layout must not bring the ground back over the list.
            const Control* ground = Named(book, "BgPanel");
            ASSERT_NE(ground, nullptr);
            ASSERT_TRUE(ground->Visible);
            const size_t groundAt = std::find(order.begin(), order.end(), ground) - order.begin();
            ASSERT_LT(groundAt, order.size()) << "the book's ground is not drawn";
            const YRProject& project = book->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const Control* c = project.GetObject(i)->GetControl();
                if (!c || c == ground || !c->Visible)
                    continue;
                const size_t at = std::find(order.begin(), order.end(), c) - order.begin();
                EXPECT_LT(at, groundAt) << project.GetObject(i)->GetName() << " lies under the book's ground";
            }
        }
        // Read back: the trade list's header row has its column names on it,
        // not the bare ground.
        DecodedPicture picture;
        ASSERT_TRUE(WindowPicture(StringPreset::GetString(1102), picture));
        FivePriceViewUI* trades = chart->GetFivePrice();
        const Control* list = trades ? trades->GetDetailList() : nullptr;
        ASSERT_NE(list, nullptr);
        std::set<uint32_t> colours;
        for (int y = list->Top + 2; y < list->Top + 28 && y < picture.height; ++y)
            for (int x = list->Left + 2; x < list->Left + list->Width - 2 && x < picture.width; ++x) {
                const uint8_t* p = picture.TopRow(y, false) + x * picture.channels;
                colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            }
        EXPECT_GT(colours.size(), 4u) << "the trade list's header is not drawn";
    }
}

TEST_F(OtherWindowsTest, TheTopBarsBrowseButtonShowsTheBrowsePageOfTheListsStock)
{
    MainFrameUI* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWatchListOn1107(frame));

    Click(Named(frame, "BrowseButton"));
    Frames(2);
    context->RequestScreenshot(0, 0, kWidth, kHeight, "/tmp/otherwindows-main-browse.png");
    Frames(1);
    ASSERT_NE(frame->GetActivePage(), nullptr);
    EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "ViewBrowseUI");
    auto* browsePage = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
    ASSERT_NE(browsePage, nullptr);
    EXPECT_TRUE(browsePage->IsVisible());
    EXPECT_EQ(browsePage->GetSelectedCode(), "1107");
}

// From a page of no stocks (the news) the top bar's browse button browses
// the watch list: its stock, and the next button steps to the list's next.
TEST_F(OtherWindowsTest, FromAPageOfNoStocksTheBrowseButtonBrowsesTheWatchList)
{
    MainFrameUI* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWatchListOn1107(frame));
    Click(frame->GetMenuButton(7));
    Frames(2);
    ASSERT_NE(frame->GetActivePage(), nullptr);
    ASSERT_STREQ(frame->GetActivePage()->GetClassName(), "NewsUI");

    Click(Named(frame, "BrowseButton"));
    Frames(2);
    auto* browsePage = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
    ASSERT_NE(browsePage, nullptr);
    EXPECT_EQ(browsePage->GetSelectedCode(), "1107");
    Click(Named(browsePage, "NextButton"));
    Frames(1);
    EXPECT_EQ(browsePage->GetSelectedCode(), "1109");
}

TEST_F(OtherWindowsTest, TheMarketPagesNewWindowButtonOpensItsPageInAWindow)
{
    MainFrameUI* frame = OpenMainWindow();
    frame->ShowMarketTab(0);
    Frames(3);
    CustomUI* market = frame->GetActivePage();
    ASSERT_NE(market, nullptr);
    ASSERT_STREQ(market->GetClassName(), "MarketPageframeUI");
    auto* chosen = dynamic_cast<Button*>(Named(market, "PageButton0"));
    ASSERT_NE(chosen, nullptr);
    const std::string title = chosen->Caption;
    // The pointer passes over the chosen tab on its way to the button.
    for (int x : {chosen->Left + 2, chosen->Left + chosen->Width / 2, chosen->Left + chosen->Width + 40}) {
        WindowEvent move;
        move.type = WindowEvent::Type::MouseMove;
        move.x = x;
        move.y = chosen->Top + chosen->Height / 2;
        context->OnWindowEvent(*form, move);
    }
    Frames(1);
    EXPECT_TRUE(chosen->Down);

    Click(Named(market, "WindowButton"));
    RTContext* other = OtherWindow(title, "market");
    ASSERT_NE(other, nullptr);
    MainFrameUI* otherFrame = nullptr;
    for (UI* ui : other->GetUIManager()->Snapshot())
        if (!otherFrame)
            otherFrame = dynamic_cast<MainFrameUI*>(ui);
    ASSERT_NE(otherFrame, nullptr);
    ASSERT_NE(otherFrame->GetActivePage(), nullptr);
    EXPECT_STREQ(otherFrame->GetActivePage()->GetClassName(), "MarketPageframeUI");
}

TEST_F(OtherWindowsTest, TheSecondWindowsChartWallFitsItAndShowsItsCells)
{
    GameCenter::StockGroups().Clear();
    auto* group = new GameCenter::StockGroup;
    group->id = "g1";
    group->name = "Mine";
    for (const char* code : {"1104", "1107", "1115", "1128", "1151", "1155", "1156", "1158", "1169", "1179", "1194", "1200",
                             "1213", "1215", "1220", "1222", "1236"}) {
        auto* stock = new GameCenter::Stock;
        stock->stock_no = code;
        group->stockList.Append(stock);
    }
    group->Renumber();
    GameCenter::StockGroups().Append(group);

    MainFrameUI* frame = OpenMainWindow();
    Click(Named(frame, "EyeButton"));
    RTContext* other = OtherWindow(StringPreset::GetString(1101), "wall");
    ASSERT_NE(other, nullptr);
    GameForm* window = GameForm::FindByTitle(StringPreset::GetString(1101));
    int w = 0, h = 0;
    window->GetClientSize(w, h);
    auto* wall = Find<ViewBlockUI>(other);
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->IsVisible());
    // The wall, its bars and its cell panel lie in the window; more rows
    // than it holds scroll.
    ExpectInside(wall, w, h);
    EXPECT_TRUE(Named(wall, "VScrollBar")->Visible);
    // Its cells show over its background, under its bars: a point in each
    // cell that lies whole in the window reaches that cell.
    ControlManager& controls = other->GetUIManager()->GetControlManager();
    int whole = 0;
    for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i) {
        const Point at = cell->GetPosition();
        const Point size = cell->GetClientSize();
        if (at.y + size.y > h)
            continue;
        ++whole;
        Control* hit = controls.ControlAtPoint(at.x + size.x / 2, at.y + size.y / 2);
        UI* owner = hit ? other->GetUIManager()->FindUIOfControl(hit) : nullptr;
        EXPECT_TRUE(hit && cell->ContainsControl(hit))
            << "cell " << i << " lies under " << (owner ? owner->GetClassName() : "nothing");
    }
    EXPECT_GE(whole, 4);
    GameCenter::StockGroups().Clear();
}

} // namespace
