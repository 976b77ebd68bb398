// The signed-in window driven the way its window delivers input: presses and
// releases at on-screen positions and keys, through the window context's
// event path, on the program's layouts at the default window size, with the
// result drawn and read back.
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "platform/gameform.h"
#include "platform/headlessgl.h"
#include "platform/windowevent.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/notepopupui.h"
#include "source/dialogs/viewnewui.h"
#include "source/frame/mainframehost.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/lists/listpages.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httprequest.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/realtimepages.h"
#include "source/realtime/viewblockui.h"
#include "source/shell/mainframeui.h"
#include "support/mediadirectory.h"

#include <gtest/gtest.h>

#include <thread>

#include <climits>

#include <chrono>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps what the screens send to the management service instead of sending it.
class RecordingCenter : public GameCenter {
public:
    RecordingCenter() : GameCenter(nullptr) {}
    bool Send(HTTPRequest* request, bool) override
    {
        std::string json;
        FindParamValue(request, "jsonData", json);
        sent.push_back(json);
        request->Release();
        return true;
    }
    std::vector<std::string> sent;
};

// Sum of the red, green and blue of a read-back pixel.
int Brightness(uint32_t pixel)
{
    return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
}

// The signed-in window's context on an off-screen surface of the default
// window size. Input goes in through HandleWindowEvent, which is what the
// context's OnWindowEvent runs for every event its window delivers.
class WindowPointerTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1536;
    static constexpr int kHeight = 864;

    void SetUp() override
    {
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << gl.Error();
        ASSERT_TRUE(LoadStringPresets());
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile("stock.txt"));
        RegisterListPages();
        RegisterRealtimePages();
        RegisterDialogPages();
        ViewStockUI::CurrentMode = 0;
        ViewPageframeUI::SetRememberedPage(0);
        GameCenter::SetMain(&center);
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(kWidth, kHeight, nullptr));
    }
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.Reset();
        MainFrameHost::SetCurrent(nullptr);
        MainThreadQueue::DrainAll();
        GameCenter::StockGroups().Clear();
        GameCenter::SetMain(nullptr);
        ViewStockUI::CurrentMode = 0;
        ViewPageframeUI::SetRememberedPage(0);
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        media_.reset();
    }

    MainFrameUI* OpenFrame()
    {
        auto* frame = new MainFrameUI;
        EXPECT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        return frame;
    }

    // One window event through the context, as the window hands it over.
    void Send(const WindowEvent& event) { context->HandleWindowEvent(event); }
    void Click(int x, int y)
    {
        Send(Pointer(WindowEvent::Type::MouseMove, x, y));
        Send(Pointer(WindowEvent::Type::MouseDown, x, y));
        Send(Pointer(WindowEvent::Type::MouseUp, x, y));
        Frames(2);
    }
    void Click(const Control* control)
    {
        ASSERT_NE(control, nullptr);
        Click(control->Left + control->Width / 2, control->Top + control->Height / 2);
    }
    void Key(int key)
    {
        WindowEvent down;
        down.type = WindowEvent::Type::KeyDown;
        down.key = key;
        Send(down);
        WindowEvent up = down;
        up.type = WindowEvent::Type::KeyUp;
        Send(up);
        Frames(2);
    }
    static WindowEvent Pointer(WindowEvent::Type type, int x, int y)
    {
        WindowEvent e;
        e.type = type;
        e.button = WindowEvent::kLeft;
        e.x = x;
        e.y = y;
        return e;
    }

    // Frames of the window, drawn as the window draws them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            context->Tick();
            MainThreadQueue::Drain();
        }
    }
    // The window's picture, written for a person to look at.
    void Picture(const std::string& name)
    {
        const std::string path = "/tmp/windowpointer-" + name + ".png";
        context->RequestScreenshot(0, 0, kWidth, kHeight, path);
        Frames(1);
    }

    static Control* Named(const UI* ui, const char* name)
    {
        const YRObject* object = ui ? ui->GetProject().FindObject(name) : nullptr;
        return object ? object->GetControl() : nullptr;
    }

    template <class T>
    T* Find() const
    {
        for (UI* ui : context->GetUIManager()->Snapshot())
            if (auto* found = dynamic_cast<T*>(ui); found && !ui->IsClosing())
                return found;
        return nullptr;
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            WindowEvent e;
            e.type = WindowEvent::Type::Char;
            e.text[0] = c;
            Send(e);
        }
        Frames(2);
    }

    HeadlessGL gl;
    RecordingCenter center;
    RefPtr<RTContext> context;

private:
    std::optional<MediaDirectory> media_;
};

// ---- the watch list ----

TEST_F(WindowPointerTest, AClickOnAWatchListRowOpensThatStockAndTheTabsSwitch)
{
    MainFrameUI* frame = OpenFrame();
    frame->ShowFirstMenuPage();
    Frames(3);
    CustomUI* page = frame->GetActivePage();
    ASSERT_NE(page, nullptr);
    ViewPageframeUI* pageFrame = nullptr;
    ViewStockUI* list = nullptr;
    for (UI* ui : context->GetUIManager()->Snapshot()) {
        if (!pageFrame)
            pageFrame = dynamic_cast<ViewPageframeUI*>(ui);
        if (!list)
            list = dynamic_cast<ViewStockUI*>(ui);
    }
    ASSERT_NE(list, nullptr);
    ASSERT_NE(pageFrame, nullptr);
    list->SetSymbols({"1104", "1107", "1109", "1115"}, true);
    Frames(3);
    Picture("watchlist-before");
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetSelectedRow()->code, "1104");

    const Control* panel = list->GetListPanel();
    ASSERT_NE(panel, nullptr);
    const StockInfo* third = list->FindRow("1109");
    ASSERT_NE(third, nullptr);
    const int x = panel->Left + panel->Width / 2;
    const int y = panel->Top + third->y + list->RowHeight() / 2;
    Click(x, y);
    Picture("watchlist-clicked");
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetSelectedRow()->code, "1109");
    EXPECT_EQ(pageFrame->GetSelectedCode(), "1109");
    // The clicked row is the one drawn lit.
    const StockInfo* second = list->FindRow("1107");
    ASSERT_NE(second, nullptr);
    const int probeX = panel->Left + panel->Width / 2;
    EXPECT_GT(Brightness(gl.ReadPixel(probeX, panel->Top + third->y + 3)),
              Brightness(gl.ReadPixel(probeX, panel->Top + second->y + 3)) + 60);

    for (int mode : {1, 2, 3, 0}) {
        SCOPED_TRACE(mode);
        char name[16];
        std::snprintf(name, sizeof name, "ModeButton%d", mode);
        Control* button = Named(list, name);
        ASSERT_NE(button, nullptr);
        Click(button);
        EXPECT_EQ(ViewStockUI::CurrentMode, mode);
        // Still drawn chosen once the pointer has moved on.
        Send(Pointer(WindowEvent::Type::MouseMove, kWidth / 2, kHeight / 2));
        Frames(1);
        EXPECT_TRUE(dynamic_cast<Button*>(button)->Down);
    }
    Picture("watchlist-tabs");
}

// Every page of the top bar: each button on show is the control a click at
// its middle reaches, not something of another screen lying over it.
TEST_F(WindowPointerTest, EveryShownButtonOfEveryMenuPageTakesAClickAtItsMiddle)
{
    MainFrameUI* frame = OpenFrame();
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    for (int menu = 0; menu < MainFrameUI::kMenuButtons; ++menu) {
        SCOPED_TRACE(menu);
        // Chosen by a click, and still drawn chosen after the pointer moved on.
        Click(frame->GetMenuButton(menu));
        Send(Pointer(WindowEvent::Type::MouseMove, kWidth / 2, kHeight - 4));
        Frames(3);
        EXPECT_EQ(frame->GetCurrentMenuIndex(), menu);
        EXPECT_TRUE(dynamic_cast<Button*>(frame->GetMenuButton(menu))->Down);
        Picture("menu" + std::to_string(menu));
        std::vector<std::string> covered;
        for (UI* ui : context->GetUIManager()->Snapshot()) {
            if (ui->IsClosing() || !ui->IsVisible() || !ui->IsEnabled())
                continue;
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                Control* control = project.GetObject(i)->GetControl();
                if (!dynamic_cast<Button*>(control) || !control->Visible || !control->Pickable || !control->Enabled)
                    continue;
                const int x = control->Left + control->Width / 2;
                const int y = control->Top + control->Height / 2;
                if (control->Width <= 0 || control->Height <= 0 || x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                Control* hit = controls.ControlAtPoint(x, y);
                if (hit == control)
                    continue;
                UI* owner = hit ? context->GetUIManager()->FindUIOfControl(hit) : nullptr;
                std::string over = owner ? owner->GetClassName() : "nothing";
                if (owner)
                    for (int k = 0; k < owner->GetProject().ObjectCount(); ++k)
                        if (owner->GetProject().GetObject(k)->GetControl() == hit)
                            over += "." + owner->GetProject().GetObject(k)->GetName();
                covered.push_back(std::string(ui->GetClassName()) + "." + project.GetObject(i)->GetName() +
                                  " under " + over);
            }
        }
        EXPECT_TRUE(covered.empty()) << ::testing::PrintToString(covered);
    }
}

// ---- the chart wall ----

void FillGroup(const std::vector<std::string>& codes)
{
    GCArray<GameCenter::StockGroup>& list = GameCenter::StockGroups();
    list.Clear();
    auto* group = new GameCenter::StockGroup;
    group->id = "g1";
    group->name = "Mine";
    group->sort = 1;
    int sort = 0;
    for (const std::string& code : codes) {
        auto* stock = new GameCenter::Stock;
        stock->stock_no = code;
        stock->sort = sort++;
        group->stockList.Append(stock);
    }
    list.Append(group);
}

TEST_F(WindowPointerTest, TheNewChartDialogIsDialogSizedAndItsButtonsAndKeysWork)
{
    FillGroup({"1107"});
    MainFrameUI* frame = OpenFrame();
    frame->ShowPageByName("ViewBlockUI", true);
    Frames(3);
    auto* wall = Find<ViewBlockUI>();
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->IsVisible());

    struct Case {
        const char* name;
        std::function<void(ViewNewUI*)> act;
        bool closes;
        size_t adds;
    };
    const Case cases[] = {
        {"ok", [this](ViewNewUI* d) { Click(Named(d, "OkButton")); }, false, 1},
        {"enter", [this](ViewNewUI*) { Key(13); }, false, 1},
        // Enter on the focused OK button is one more press of it, not two.
        {"ok then enter", [this](ViewNewUI* d) { Click(Named(d, "OkButton")); Key(13); }, false, 2},
        {"close box", [this](ViewNewUI* d) { Click(Named(d, "MinPanel")); }, true, 0},
        // OK keeps no focus after its click, and the wall's cells made anew
        // when the saved groups come back leave the dialog the active
        // screen: the first Escape closes the dialog, not the wall's cells.
        {"ok, saved, escape",
         [this, wall](ViewNewUI* d) {
             Click(Named(d, "OkButton"));
             bool handled = false;
             wall->OnEvent(UIEvent(GameCenter::kMsgSaveStockGroups, 0, 0, nullptr), &handled);
             Key(27);
             EXPECT_NE(wall->GetCells().Get(0), nullptr);
         },
         true, 1},
        // With the caret in the edit the first Escape only takes the caret away.
        {"escape", [this](ViewNewUI*) { Key(27); Key(27); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(Named(wall, "NewButton"));
        auto* dialog = Find<ViewNewUI>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->IsVisible());
        Picture(std::string("newchart-open-") + c.name);

        // Dialog-sized, centred, at the scale of the window's other screens.
        const Control* bg = Named(dialog, "BgPanel");
        ASSERT_NE(bg, nullptr);
        EXPECT_NEAR(bg->Width, 640 * kWidth / 1920, 8);
        EXPECT_NEAR(bg->Height, 400 * kWidth / 1920, 8);
        EXPECT_NEAR(bg->Left + bg->Width / 2, kWidth / 2, 4);
        EXPECT_NEAR(bg->Top + bg->Height / 2, kHeight / 2, 4);
        const Control* title = Named(dialog, "TitleLabel");
        ASSERT_NE(title, nullptr);
        EXPECT_GE(title->Top, bg->Top);
        EXPECT_LE(title->Top + title->Height, bg->Top + bg->Height);
        // What lies around it is the wall, drawn as before.
        EXPECT_LT(Brightness(gl.ReadPixel(kWidth / 2, bg->Top + bg->Height / 2)), 3 * 255);

        // A stock typed into the edit.
        Click(Named(dialog, "StockEdit"));
        Type("1104");
        const std::string typed = dialog->GetEdit()->GetText();
        EXPECT_EQ(typed.substr(0, 5), "1104 ");

        const size_t before = center.sent.size();
        c.act(dialog);
        Picture(std::string("newchart-after-") + c.name);
        EXPECT_EQ(dialog->IsVisible(), !c.closes);
        EXPECT_EQ(wall->IsEnabled(), c.closes);
        ASSERT_EQ(center.sent.size(), before + c.adds);
        if (c.adds > 0) {
            EXPECT_NE(center.sent.back().find("1104"), std::string::npos);
        }
        // Escape closes it, the first press taking the caret away where a field has it.
        for (int i = 0; i < 2 && dialog->IsVisible(); ++i)
            Key(27);
        EXPECT_FALSE(dialog->IsVisible());
        // The wall takes clicks again.
        EXPECT_TRUE(wall->IsEnabled());
    }
    // Opened and closed at once: one Escape is enough.
    Click(Named(wall, "NewButton"));
    auto* dialog = Find<ViewNewUI>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsVisible());
    Key(27);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(wall->IsEnabled());
}

// ---- the School notice ----

TEST_F(WindowPointerTest, TheSchoolNoticeRestsClearOfThePagesControlsShowsTheNewestOnceAndLeavesThePageItsClicks)
{
    SchoolStomp::Notifications().Clear();
    SchoolStomp feed(nullptr);
    FeedBroadcast::SetSink([this](const UIEvent& event) { context->Post(event); });
    MainFrameUI* frame = OpenFrame();
    frame->ShowFirstMenuPage();
    Frames(3);
    auto* list = Find<ViewStockUI>();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"1104", "1107", "1109", "1115"}, true);
    NotePopupUI* notice = Find<NotePopupUI>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsVisible());

    // Three notices arrive before the window's next frame.
    auto push = [&feed](const std::string& id, const std::string& text) {
        feed.OnMessage("/topic/PCPusher.M1", "/topic/PCPusher.M1",
                       R"([{"id":")" + id + R"(","type":"1","content":")" + text + R"("}])");
    };
    push("n1", "2330 多方訊號");
    push("n2", "2317 空方訊號");
    push("n3", "1104 多方訊號");
    // It slides in over a moment of wall time; frames until it rests.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int still = 0, lastTop = INT_MIN; still < 20 && std::chrono::steady_clock::now() < deadline;) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Control* moving = Named(notice, "BgPanel");
        const int top = notice->IsVisible() && moving ? moving->Top : INT_MIN;
        still = top != INT_MIN && top == lastTop ? still + 1 : 0;
        lastTop = top;
    }
    Picture("notice");
    ASSERT_TRUE(notice->IsVisible());
    EXPECT_EQ(notice->GetTitleLabel()->Caption, "1104 多方訊號");

    // A box at the window's right edge at the scale of the window's
    // screens, over none of the controls of the stock page under it that are
    // no larger than itself: the top bar's buttons, the page's tabs, the
    // order book's lists.
    const Control* bg = Named(notice, "BgPanel");
    ASSERT_NE(bg, nullptr);
    EXPECT_NEAR(bg->Width, 560 * kWidth / 1920, 8);
    EXPECT_NEAR(bg->Height, 200 * kWidth / 1920, 8);
    EXPECT_NEAR(bg->Left + bg->Width, kWidth, 2);
    EXPECT_GE(bg->Top, 0);
    EXPECT_LE(bg->Top + bg->Height, kHeight);
    const std::vector<ShapeRect> inUse = notice->ControlsInUse();
    EXPECT_GT(inUse.size(), 20u);
    for (const ShapeRect& r : inUse) {
        const bool apart = bg->Left >= r.right || r.left >= bg->Left + bg->Width || bg->Top >= r.bottom ||
                           r.top >= bg->Top + bg->Height;
        const bool larger = r.Width() > bg->Width && r.Height() > bg->Height;
        EXPECT_TRUE(apart || larger) << "the notice lies over a control at " << r.left << "," << r.top << " "
                                     << r.Width() << "x" << r.Height();
    }
    // Its text is drawn inside it: light pixels on the box's dark face.
    int light = 0;
    const Control* title = notice->GetTitleLabel();
    for (int x = title->Left; x < title->Left + title->Width; x += 2)
        for (int y = title->Top; y < title->Top + title->Height; y += 2)
            light += Brightness(gl.ReadPixel(x, y)) > 500 ? 1 : 0;
    EXPECT_GT(light, 10);

    // The page beside it still takes its clicks.
    const Control* panel = list->GetListPanel();
    const StockInfo* row = list->FindRow("1107");
    ASSERT_NE(row, nullptr);
    Click(panel->Left + panel->Width / 2, panel->Top + row->y + list->RowHeight() / 2);
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetSelectedRow()->code, "1107");
    EXPECT_TRUE(notice->IsVisible());

    // Closed once, it stays closed until a new notice comes.
    Click(Named(notice, "CancelButton"));
    Frames(60);
    EXPECT_FALSE(notice->IsVisible());
    push("n4", "1107 空方訊號");
    Frames(60);
    EXPECT_TRUE(notice->IsVisible());
    EXPECT_EQ(notice->GetTitleLabel()->Caption, "1107 空方訊號");

    FeedBroadcast::SetSink(nullptr);
    SchoolStomp::Notifications().Clear();
}

} // namespace
