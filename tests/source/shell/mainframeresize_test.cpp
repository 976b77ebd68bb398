// The signed-in window's frame with every page of the program, on an
// off-screen GL context, at the window sizes that matter: on every page the
// menu and the stock frame reach, every visible control lies inside the
// window and its screen, no page is drawn under the background of the frame
// around it, the frame fills the window from its menu at the top to the
// page's bottom, and the stock header reads in full. Resized the way the window
// delivers it, every screen is placed as in a window opened at that size,
// and so is every visible control with each page on show as the window is
// resized under it.
// The stock frame's pages, each shown once and then left hidden, put no
// pixel on the screen when the stock changes or the day resets. Through a
// walk of resizes the browse page's chart and books fill its right half again
// and the warrant page keeps below the stock frame's page buttons, with a
// warrant's two intraday halves tiling its frame's page area; from each
// window size, the warrant's frame keeps its controls within reach over the
// page buttons and its header's line inside its box.
// Pictures of a few steps go to /tmp/mainframeresize-*.png.

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/headlessgl.h"
#include "platform/windowevent.h"
#include "source/frame/appevents.h"
#include "source/frame/mainframehost.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewbrowseui.h"
#include "source/lists/warrantlistui.h"
#include "source/charts/warrantchartframeui.h"
#include "source/charts/warrantkchartui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stockinfo.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/viewbrowserealtimeui.h"
#include "source/shell/app.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "source/shell/programpages.h"
#include "support/mediadirectory.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct WindowSize {
    int width;
    int height;
};

class MainFrameResizeTest : public ::testing::Test {
protected:
    static constexpr const char* kStock = "2330";
    static constexpr const char* kBondStock = "1194";
    static constexpr const char* kEtf = "00126";
    static constexpr const char* kWarrant = "733094";
    static constexpr int kMaxW = 1920;
    static constexpr int kMaxH = 1080;

    void SetUp() override
    {
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        if (!gl.Create(kMaxW, kMaxH))
            GTEST_SKIP() << gl.Error();
        ASSERT_TRUE(LoadStringPresets());
        const std::string header =
            "id\ttype\tStockNo\tName\tClass\tIndustryCode\tIndustryName\tClassifyCode\tClassification\tGroupName\t"
            "NumberOfShares\tCommonStock\tUpdateTime\tIsListed\tIsETF\tDayTradingForbidden\tStopTrading\tInAttention\t"
            "FullDelivery\tInSplit\tSplitMinutes\tInDisposal\tEPS\tPER\tYIELD\tAllowBuyFirst\tAllowSellFirst\tCBCode\t"
            "CBReceiveDate\n";
        const std::string row = "1\t2\t" + std::string(kStock) + "\t晶元電\tTWSE\t24\t半導體業\tC01\t晶圓代工\t\t1000\t10000\t"
                                "2026/12/11 08:00:00\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\t10\t2\t1\t1\t\t\n";
        // A listed stock with a convertible bond (every page offered) and an
        // ETF (two pages fewer).
        const std::string bond = "2\t2\t" + std::string(kBondStock) + "\t璟玥機械\tTWSE\t05\t電機機械\tC02\t電動車\t\t"
                                 "1000\t10000\t2026/12/11 08:00:00\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\t10\t2\t1\t1\t"
                                 "11944\t2026/02/11\n";
        const std::string etf = "3\t2\t" + std::string(kEtf) + "\t沐霆科技ETF\tTWSE\t32\t其他\tC08\t機器人\t\t1000\t"
                                "10000\t2026/12/11 08:00:00\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t4\t1\t1\t\t\n";
        // A warrant of the listed stock, with a name of the usual length.
        const std::string warrant = "4\t2\t" + std::string(kWarrant) + "\t珩璞電子群益02購02\tOTC\t21\t其他\tC03\t低軌衛星\t\t1000\t"
                                       "10000\t2026/12/11 08:00:00\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t1\t\t\n";
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile(folder.Write("stock.txt", header + row + bond + etf + warrant)));
        RegisterProgramPages();
        ViewPageframeUI::SetRememberedPage(0);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
    }
    void TearDown() override
    {
        CloseWindow();
        GameCenter::SetMain(nullptr);
        center.reset();
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        ViewPageframeUI::SetRememberedPage(0);
        media_.reset();
    }

    void OpenWindow(WindowSize size)
    {
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(size.width, size.height, nullptr));
        frame = new MainFrameUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        // The battery list's arrival: the controller shows the first page
        // and closes.
        context->GetUIManager()->SendEvent(UIEvent(SchoolStomp::kMsgBattery, 0, 0, nullptr));
        Frames(3);
    }
    void CloseWindow()
    {
        if (!context)
            return;
        context->Shutdown();
        context.Reset();
        frame = nullptr;
    }

    // As the window delivers a new client size: the application core, then
    // the window's context.
    void ResizeWindow(WindowSize size)
    {
        WindowEvent event;
        event.type = WindowEvent::Type::Size;
        event.width = size.width;
        event.height = size.height;
        App::Resize(size.width, size.height);
        context->HandleWindowEvent(event);
        Frames(3);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            context->Tick();
    }

    // The window as drawn, for a person to look at.
    void Picture(const std::string& name)
    {
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        const std::string path = "/tmp/mainframeresize-" + name + ".png";
        EXPECT_TRUE(context->CaptureScreen(0, 0, w, h, path)) << path;
    }

    // Every page the menu reaches, and every analysis page of the watch
    // list's stock frame, with a stock selected: one description of the
    // screens on show per step, each step checked. Pictures of the steps
    // that show the watch list, the market tab and the industry page.
    std::vector<std::string> Tour(const std::string& tag)
    {
        std::vector<std::string> steps;
        auto step = [&](const std::string& name) {
            Frames(2);
            SCOPED_TRACE(tag + " " + name);
            for (const std::string& fault : Misplaced())
                ADD_FAILURE() << fault;
            for (const std::string& fault : Covered())
                ADD_FAILURE() << fault;
            for (const std::string& fault : Bands())
                ADD_FAILURE() << fault;
            steps.push_back(name + "\n" + Dump());
            if (name == "watch" || name == "menu1" || name == "menu2")
                Picture(tag + "-" + name);
        };
        frame->ShowStock(kStock, false);
        step("watch");
        ViewPageframeUI* pages = nullptr;
        if (MainFrameUI::PageEntry* watch = frame->FindPage("CustomStockFrameUI"))
            for (UI* child : watch->page->GetChildren().Snapshot())
                if (!pages)
                    pages = dynamic_cast<ViewPageframeUI*>(child);
        EXPECT_NE(pages, nullptr);
        if (pages) {
            if (auto* header = dynamic_cast<HTMLViewer*>(pages->GetWidget("DescriptionViewer")))
                CheckHeader(*header, tag);
            for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
                Click(pages->GetPageButton(i));
                step("analysis" + std::to_string(i));
            }
            Click(pages->GetPageButton(0));
        }
        for (int i = 1; i < MainFrameUI::kMenuButtons; ++i) {
            Click(frame->GetMenuButton(i));
            step("menu" + std::to_string(i));
        }
        Click(frame->GetMenuButton(0));
        step("menu0");
        return steps;
    }

    // The stock header names the stock in one line that fits its viewer,
    // drawn inside it: its text (white) is there, clear of the viewer's
    // margin at the top (text moved up is cut off there).
    void CheckHeader(HTMLViewer& header, const std::string& tag)
    {
        SCOPED_TRACE(tag + " header");
        EXPECT_GT(header.Width, header.Height);
        HTMLDocument* document = header.GetDocument();
        ASSERT_NE(document, nullptr);
        int height = 0;
        for (const auto& line : document->GetLines())
            height += line->height;
        EXPECT_GT(height, 0);
        EXPECT_LE(height, header.Height);
        // Clear of the buttons of the bar above it.
        const int left = header.Left + header.Width / 4;
        const int right = header.Left + header.Width / 2;
        EXPECT_GT(TextPixels(left, header.Top, right, header.Top + header.Height), 0);
        EXPECT_EQ(TextPixels(left, header.Top, right, header.Top + header.ClientMargin), 0);
    }

    // The last frame's pixels of the whole window.
    std::vector<uint32_t> Screen() const
    {
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        return gl.ReadRect(0, gl.Height() - h, w, h);
    }

    // Pixels of the last frame in the window's rectangle that are not of its
    // commonest colour: 0 for a blank (one-colour) rectangle.
    int DrawnPixels(int left, int top, int width, int height) const
    {
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        if (width <= 0 || height <= 0)
            return 0;
        const std::vector<uint32_t> pixels = gl.ReadRect(left, top + gl.Height() - h, width, height);
        std::map<uint32_t, int> counts;
        int most = 0;
        for (uint32_t p : pixels)
            most = std::max(most, ++counts[p & 0xFFFFFF]);
        return static_cast<int>(pixels.size()) - most;
    }

    // The stock frame of the watch list's menu page.
    ViewPageframeUI* StockPages() const
    {
        ViewPageframeUI* pages = nullptr;
        if (MainFrameUI::PageEntry* watch = frame->FindPage("CustomStockFrameUI"))
            for (UI* child : watch->page->GetChildren().Snapshot())
                if (!pages)
                    pages = dynamic_cast<ViewPageframeUI*>(child);
        return pages;
    }

    // The window at 1536x864 with the stock's warrant page on show (its tab
    // clicked): the stock frame, the page and the warrant frame over it, all
    // null (with a failure) when one is missing.
    struct WarrantPages {
        ViewPageframeUI* pages = nullptr;
        WarrantListUI* list = nullptr;
        WarrantChartFrameUI* frame = nullptr;
    };
    static constexpr int kWarrantListPage = 19;
    WarrantPages ShowWarrantPage(WindowSize size = {1536, 864})
    {
        WarrantPages shown;
        OpenWindow(size);
        if (HasFatalFailure())
            return shown;
        frame->ShowStock(kStock, false);
        Frames(2);
        ViewPageframeUI* pages = StockPages();
        for (int i = 0; pages && i < pages->GetPageButtonCount(); ++i)
            if (pages->GetPageOfButton(i) == kWarrantListPage)
                Click(pages->GetPageButton(i));
        Frames(2);
        auto* list = pages ? dynamic_cast<WarrantListUI*>(pages->GetActivePage()) : nullptr;
        auto* warrantFrame = list ? dynamic_cast<WarrantChartFrameUI*>(list->GetChartFrame()) : nullptr;
        if (!warrantFrame) {
            ADD_FAILURE() << "the warrant page or its frame is not on show";
            return shown;
        }
        shown.pages = pages;
        shown.list = list;
        shown.frame = warrantFrame;
        return shown;
    }

    // A warrant opened in its frame, as a tap on its row opens it.
    void OpenWarrant(WarrantChartFrameUI* warrantFrame, GameCenter::WarrantItem* warrant)
    {
        warrantFrame->SetWarrant(warrant);
        warrantFrame->SetVisible(true);
        warrantFrame->BringToFront(nullptr);
        Frames(2);
    }

    // What a person would find wrong with the warrant's frame on show over
    // the stock frame: the frame off the main frame's content area; a
    // visible control of the frame, of a page it shows or of a page's book
    // drawn under a page button of the stock frame it overlaps, or a
    // clickable one that a click at its centre does not reach; the header's
    // line wrapped, or a text of it cut by the header's box (beyond the
    // room its line leaves above and below the letters).
    std::vector<std::string> WarrantFrameFaults(ViewPageframeUI* pages, WarrantChartFrameUI* warrantFrame)
    {
        std::vector<std::string> out;
        UIManager* manager = context->GetUIManager();
        ControlManager& controls = manager->GetControlManager();
        const ShapeRect content = frame->GetContentRect();
        const Point at = warrantFrame->GetPosition(), size = warrantFrame->GetClientSize();
        if (at.x != content.left || at.y != content.top || size.x != content.Width() || size.y != content.Height())
            out.push_back("the frame lies at " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                          std::to_string(size.x) + "x" + std::to_string(size.y) + ", not over the content area");
        std::set<const UI*> mine = {warrantFrame};
        for (CustomUI* page : {static_cast<CustomUI*>(warrantFrame->GetWarrantPage()),
                               static_cast<CustomUI*>(warrantFrame->GetUnderlyingPage()),
                               static_cast<CustomUI*>(warrantFrame->GetKLinePage())})
            if (page) {
                mine.insert(page);
                for (UI* child : page->GetChildren().Snapshot())
                    mine.insert(child);
            }
        std::vector<const Control*> buttons;
        for (int i = 0; i < pages->GetPageButtonCount(); ++i)
            if (const Control* b = pages->GetPageButton(i); b && b->Visible)
                buttons.push_back(b);
        if (buttons.empty())
            out.push_back("the stock frame shows no page button");
        // Front first, as drawn back to front.
        std::map<const Control*, size_t> depth;
        const std::vector<Control*> front = controls.GetControls();
        for (size_t i = 0; i < front.size(); ++i)
            depth[front[i]] = i;
        for (const UI* ui : mine) {
            if (!ui->IsVisible())
                continue;
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const std::string name = std::string(ui->GetClassName()) + "." + project.GetObject(i)->GetName();
                Control* c = project.GetObject(i)->GetControl();
                if (!c || !c->Visible || c->Width <= 0 || c->Height <= 0)
                    continue;
                for (const Control* b : buttons) {
                    const bool overlaps = c->Left < b->Left + b->Width && b->Left < c->Left + c->Width &&
                                          c->Top < b->Top + b->Height && b->Top < c->Top + c->Height;
                    if (overlaps && !(depth.count(c) && depth.count(b) && depth[c] < depth[b])) {
                        out.push_back(name + " lies under the page button at " + std::to_string(b->Left) + "," +
                                      std::to_string(b->Top));
                        break;
                    }
                }
                if (!c->handlers.onClick || !c->Pickable || !c->Enabled)
                    continue;
                Control* hit = controls.ControlAtPoint(c->Left + c->Width / 2, c->Top + c->Height / 2);
                if (hit && hit != c && !c->IsOrContains(hit) && !hit->IsOrContains(c) &&
                    !mine.count(manager->FindUIOfControl(hit))) {
                    const UI* owner = manager->FindUIOfControl(hit);
                    out.push_back("a click on " + name + " reaches " + (owner ? owner->GetClassName() : "no screen"));
                }
            }
        }
        HTMLViewer* header = warrantFrame->GetDescriptionViewer();
        if (!header || !header->GetDocument()) {
            out.push_back("no header");
            return out;
        }
        if (header->GetDocument()->GetLines().size() != 1)
            out.push_back("the header takes " + std::to_string(header->GetDocument()->GetLines().size()) + " lines");
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        context->RequestFrame();
        context->Tick();
        ShapeDisplay::SetTextObserver(nullptr);
        int drawn = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            const ShapeRect& clip = t.clip;
            if (!t.clipping || t.text.find_first_not_of(' ') == std::string::npos || clip.left < header->Left - 1 ||
                clip.top < header->Top - 1 || clip.right > header->Left + header->Width + 1 ||
                clip.bottom > header->Top + header->Height + 1)
                continue;
            ++drawn;
            // A line's box runs a little above and below its letters.
            const int room = std::max(2, t.box.Height() / 4);
            if (t.box.top < clip.top - room || t.box.bottom > clip.bottom + room || t.box.right > clip.right + 1)
                out.push_back("the header's \"" + t.text + "\" (rows " + std::to_string(t.box.top) + " to " +
                              std::to_string(t.box.bottom) + ", type " + std::to_string(t.size) +
                              ") is cut by its box (rows " + std::to_string(clip.top) + " to " +
                              std::to_string(clip.bottom) + ")");
        }
        if (drawn == 0)
            out.push_back("the header draws no text");
        return out;
    }

    // Near-white pixels of the last frame in the window's rectangle.
    int TextPixels(int left, int top, int right, int bottom) const
    {
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        // The window's display takes the surface's bottom rows.
        const int offset = gl.Height() - h;
        const std::vector<uint32_t> pixels = gl.ReadRect(left, top + offset, right - left, bottom - top);
        int count = 0;
        for (uint32_t p : pixels)
            count += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200;
        return count;
    }

    static void Click(Control* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->handlers.onClick);
        control->handlers.onClick(control);
    }

    // The screens on show, in the manager's order. A visible screen is
    // drawn whether or not the screen it belongs to is.
    std::vector<UI*> ShownScreens() const
    {
        std::vector<UI*> shown;
        for (UI* ui : context->GetUIManager()->Snapshot())
            if (ui->IsVisible() && !ui->IsClosing())
                shown.push_back(ui);
        return shown;
    }

    // The screens on show, each with its place and the places of its
    // controls (hidden ones too: which of them show depends on the data,
    // where they go only on the size), in name order.
    std::string Dump() const
    {
        std::string out;
        for (UI* ui : ShownScreens()) {
            const Point p = ui->GetPosition();
            const Point s = ui->GetClientSize();
            char line[256];
            std::snprintf(line, sizeof line, "%s at %d,%d size %dx%d\n", ui->GetClassName(), p.x, p.y, s.x, s.y);
            out += line;
            std::vector<std::string> controls;
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* c = object->GetControl();
                if (!c)
                    continue;
                std::snprintf(line, sizeof line, "  %s %d,%d %dx%d\n", object->GetName().c_str(), c->Left, c->Top,
                              c->Width, c->Height);
                controls.push_back(line);
            }
            std::sort(controls.begin(), controls.end());
            for (const std::string& control : controls)
                out += control;
        }
        return out;
    }

    // Every visible control of every screen on show that does not lie inside
    // the window and inside its screen.
    std::vector<std::string> Misplaced()
    {
        std::vector<std::string> out;
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        for (UI* ui : ShownScreens()) {
            const Point p = ui->GetPosition();
            const Point size = ui->GetClientSize();
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* c = object->GetControl();
                if (!c || !c->Visible || object->GetName() == "BasePanel")
                    continue;
                // Sizes round up by 0.6 and positions by 0.5: a control at
                // the far edge may pass it by the one pixel of that rounding.
                const int r = 1;
                const bool inWindow =
                    c->Left >= 0 && c->Top >= 0 && c->Left + c->Width <= w + r && c->Top + c->Height <= h + r;
                const bool inScreen = c->Left >= p.x && c->Top >= p.y && c->Left + c->Width <= p.x + size.x + r &&
                                      c->Top + c->Height <= p.y + size.y + r;
                if (inWindow && inScreen && c->Width >= 0 && c->Height >= 0)
                    continue;
                char line[320];
                std::snprintf(line, sizeof line, "%s.%s (%d,%d %dx%d) outside %s (%d,%d %dx%d)", ui->GetClassName(),
                              object->GetName().c_str(), c->Left, c->Top, c->Width, c->Height,
                              inWindow ? "its screen" : "the window", p.x, p.y, size.x, size.y);
                out.push_back(line);
            }
        }
        return out;
    }

    // Rows of the window the frame leaves empty: above its top bar (the
    // menu) and below the page it shows. The frame fills its window.
    std::vector<std::string> Bands()
    {
        std::vector<std::string> out;
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        const Control* bar = frame->GetWidget("TopPanel");
        if (!bar) {
            out.push_back("no top bar");
            return out;
        }
        if (bar->Top != 0)
            out.push_back("the top bar starts at row " + std::to_string(bar->Top) + ", not at the window's top");
        if (const CustomUI* page = frame->GetActivePage()) {
            const int bottom = page->GetPosition().y + page->GetClientSize().y;
            if (bottom != h)
                out.push_back(std::string(page->GetClassName()) + " ends at row " + std::to_string(bottom) +
                              " of " + std::to_string(h));
        }
        return out;
    }

    // Screens on show whose controls are drawn under the background panel of
    // a screen around them: they are there but nobody sees them.
    std::vector<std::string> Covered()
    {
        std::vector<std::string> out;
        UIManager* manager = context->GetUIManager();
        std::map<const Control*, size_t> order;
        // Front first; drawn back to front.
        const std::vector<Control*> front = manager->GetControlManager().GetControls();
        for (size_t i = 0; i < front.size(); ++i)
            order[front[i]] = front.size() - 1 - i;
        const std::vector<UI*> shown = ShownScreens();
        auto lowest = [&order](const UI* ui) {
            size_t low = SIZE_MAX;
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                auto it = order.find(project.GetObject(i)->GetControl());
                if (it != order.end())
                    low = std::min(low, it->second);
            }
            return low;
        };
        for (UI* outer : shown) {
            const YRObject* object = outer->GetProject().FindObject("BgPanel");
            const auto* panel = object ? dynamic_cast<const Panel*>(object->GetControl()) : nullptr;
            if (!panel || !panel->Visible || panel->Color.a <= 0.0f || !order.count(panel))
                continue;
            for (UI* inner : shown) {
                if (inner == outer)
                    continue;
                const Point p = inner->GetPosition();
                const Point size = inner->GetClientSize();
                const bool inside = p.x >= panel->Left && p.y >= panel->Top &&
                                    p.x + size.x <= panel->Left + panel->Width &&
                                    p.y + size.y <= panel->Top + panel->Height && size.x > 0 && size.y > 0;
                if (inside && lowest(inner) < order[panel])
                    out.push_back(std::string(inner->GetClassName()) + " under " + outer->GetClassName());
            }
        }
        return out;
    }

    HeadlessGL gl;
    TempFolder folder;
    std::unique_ptr<GameCenter> center;
    RefPtr<RTContext> context;
    MainFrameUI* frame = nullptr;

private:
    std::optional<MediaDirectory> media_;
};

const WindowSize kSizes[] = {{1280, 800}, {1536, 864}, {1920, 1080}};

std::string Named(WindowSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// The tours of windows opened at each size, as the first case took them
// with every step checked, for the resize case to compare against: a
// window opened at a size tours the same in every case, so that case takes
// them again only when it runs without the first one (or the first one
// failed).
std::map<std::string, std::vector<std::string>>& CheckedFreshTours()
{
    static std::map<std::string, std::vector<std::string>> tours;
    return tours;
}

TEST_F(MainFrameResizeTest, EveryScreenLiesInsideTheWindowAndItsScreenAtEachSize)
{
    for (WindowSize size : kSizes) {
        SCOPED_TRACE(Named(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        std::vector<std::string> steps = Tour("fresh-" + Named(size));
        if (!HasFailure())
            CheckedFreshTours()[Named(size)] = std::move(steps);
        CloseWindow();
    }
}

TEST_F(MainFrameResizeTest, AfterEachResizeEveryScreenIsPlacedAsInAWindowOpenedAtThatSize)
{
    std::map<std::string, std::vector<std::string>> fresh;
    for (WindowSize size : kSizes) {
        const auto checked = CheckedFreshTours().find(Named(size));
        if (checked != CheckedFreshTours().end()) {
            fresh[Named(size)] = checked->second;
            continue;
        }
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        fresh[Named(size)] = Tour("open-" + Named(size));
        CloseWindow();
    }
    // Opened at the default size with every page made once, then resized
    // without signing in again; the pages hidden at each resize are shown
    // again by the tour.
    OpenWindow({1536, 864});
    Tour("before-resize");
    const WindowSize walk[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (size_t i = 0; i < sizeof walk / sizeof walk[0]; ++i) {
        SCOPED_TRACE("resized to " + Named(walk[i]));
        ResizeWindow(walk[i]);
        const std::vector<std::string> resized = Tour("resized" + std::to_string(i) + "-" + Named(walk[i]));
        const std::vector<std::string>& expected = fresh[Named(walk[i])];
        ASSERT_EQ(resized.size(), expected.size());
        for (size_t n = 0; n < resized.size(); ++n)
            EXPECT_EQ(resized[n], expected[n]);
    }
}

// One page of the window, shown by a step: each page of the frame's registry
// by its key, and each page of the watch list's stock frame by its tab.
struct PageStep {
    std::string name;
    std::function<void()> show;
};

// The place of every visible control of every screen on show, one line each,
// in name order: the screen's controls by name, with the visible controls
// made inside them (rows, entries, cells, a list's bars) by their path below
// it, and the range of every scroll bar. Hidden controls are left out: a
// list's hidden bars are placed only when its rows first need them, so where
// they wait depends on what the window did before. A bar's PageSize (the
// step of a click on its track) is left out too: the layout scales it with
// the window and a chart sets it again only when it lays out its figures,
// and it moves nothing on the screen.
std::vector<std::string> Layout(const std::vector<UI*>& shown)
{
    std::vector<std::string> out;
    // The warrant list's "no data" cover shows once the list is rebuilt with
    // no rows: on a resize before the first list arrives, but not on show
    // while it is still asked for. Its place is compared shown or not.
    const std::set<std::string> eitherWay = {"WarrantListUI.NoDataPanel", "WarrantListUI.NoDataLabel"};
    std::function<void(const std::string&, const Control*)> add = [&](const std::string& path, const Control* c) {
        if (!c->Visible && !eitherWay.count(path))
            return;
        // The main-force page spaces the check boxes of its strips by their
        // margin after a resize and by half of it when it shows: which
        // came last sets their columns, so only their rows are compared.
        const bool spacedByHistory = path.rfind("AnalyseMainforceUI.BitCheckBox", 0) == 0;
        char line[400];
        std::snprintf(line, sizeof line, "%s %s,%d %dx%d", path.c_str(),
                      spacedByHistory ? "-" : std::to_string(c->Left).c_str(), c->Top, c->Width, c->Height);
        std::string text = line;
        if (const auto* bar = dynamic_cast<const ScrollBar*>(c))
            text += " range " + std::to_string(bar->Min) + ".." + std::to_string(bar->Max);
        out.push_back(text);
        // A bar lays its arrows and thumb out from its own place in its
        // first update on show; one with nothing to scroll may not have yet.
        if (dynamic_cast<const ScrollBar*>(c))
            return;
        const auto& children = c->GetChildren();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i])
                add(path + "/" + std::to_string(i), children[i].Get());
    };
    for (UI* ui : shown) {
        const Point p = ui->GetPosition();
        const Point s = ui->GetClientSize();
        out.push_back(std::string(ui->GetClassName()) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                      " size " + std::to_string(s.x) + "x" + std::to_string(s.y));
        const YRProject& project = ui->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const YRObject* object = project.GetObject(i);
            if (const Control* c = object->GetControl())
                add(std::string(ui->GetClassName()) + "." + object->GetName(), c);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The lines of one layout that the other lacks, marked - and +, at most a
// dozen of each.
std::string LayoutDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::vector<std::string> lost, gained;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(lost));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(gained));
    std::string out;
    for (size_t i = 0; i < lost.size() && i < 12; ++i)
        out += "  - " + lost[i] + "\n";
    for (size_t i = 0; i < gained.size() && i < 12; ++i)
        out += "  + " + gained[i] + "\n";
    return out;
}

// Each page on show while the window is resized under it lays itself out
// again: every control of every screen on show (the frame, the page and the
// screens of the page) lies where it lies with the same page shown in a
// window opened at the new size.
TEST_F(MainFrameResizeTest, EachPageResizedWhileOnShowIsLaidOutAsInAWindowOpenedAtTheNewSize)
{
    // The pages in the order they are shown: the watch list's stock frame
    // with each of its tabs first, then every page of the registry.
    auto steps = [this] {
        std::vector<PageStep> out;
        frame->ShowStock(kStock, false);
        Frames(2);
        ViewPageframeUI* pages = StockPages();
        EXPECT_NE(pages, nullptr);
        // The stock has no convertible bond: that tab is hidden.
        for (int i = 0; pages && i < pages->GetPageButtonCount(); ++i) {
            if (!pages->GetPageButton(i) || !pages->GetPageButton(i)->Visible)
                continue;
            out.push_back({"stock tab " + std::to_string(i), [this, i] {
                               frame->ShowStock(kStock, false);
                               ViewPageframeUI* stockPages = StockPages();
                               ASSERT_NE(stockPages, nullptr);
                               Click(stockPages->GetPageButton(i));
                           }});
        }
        for (const MainFrameUI::PageEntry& entry : frame->GetPages()) {
            Control* key = entry.key;
            const std::string name = entry.page ? entry.page->GetClassName() : "";
            out.push_back({"page " + std::to_string(out.size()) + " " + name,
                           [this, key] { frame->ShowPage(key, false); }});
        }
        return out;
    };
    auto named = [](const std::string& step, const CustomUI* page) {
        return step + (page ? std::string(" (") + page->GetClassName() + ")" : std::string());
    };
    // The page a step shows: the stock frame's page, or the frame's.
    auto shownPage = [this]() -> const CustomUI* {
        const CustomUI* active = frame->GetActivePage();
        ViewPageframeUI* pages = StockPages();
        if (pages && active && pages->GetActivePage())
            for (UI* child : active->GetChildren().Snapshot())
                if (child == pages)
                    return pages->GetActivePage();
        return active;
    };
    // Windows opened at each size, with each page shown in turn.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> fresh;
    auto openAt = [&](WindowSize size) {
        auto& layouts = fresh[Named(size)];
        if (!layouts.empty())
            return;
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        for (const PageStep& step : steps()) {
            step.show();
            Frames(2);
            layouts[step.name] = Layout(ShownScreens());
        }
        CloseWindow();
    };
    const struct {
        WindowSize from, to;
    } resizes[] = {{{1280, 800}, {1920, 1080}}, {{1920, 1080}, {1280, 800}}, {{1536, 864}, {1280, 800}}};
    for (const auto& resize : resizes) {
        SCOPED_TRACE(Named(resize.from) + " resized to " + Named(resize.to));
        openAt(resize.to);
        if (HasFatalFailure())
            return;
        const auto& expected = fresh[Named(resize.to)];
        OpenWindow(resize.from);
        if (HasFatalFailure())
            return;
        const std::vector<PageStep> walk = steps();
        EXPECT_EQ(walk.size(), expected.size());
        for (const PageStep& step : walk) {
            step.show();
            Frames(2);
            const std::string name = named(step.name, shownPage());
            ResizeWindow(resize.to);
            const std::vector<std::string> resized = Layout(ShownScreens());
            const auto it = expected.find(step.name);
            if (it == expected.end())
                ADD_FAILURE() << name << " is not in the window opened at " << Named(resize.to);
            else if (resized != it->second)
                ADD_FAILURE() << name << " resized from " << Named(resize.from) << " to " << Named(resize.to)
                              << " lies otherwise than opened at that size:\n"
                              << LayoutDifference(it->second, resized);
            ResizeWindow(resize.from);
        }
        CloseWindow();
    }
}

// The stock frame with each page it offers shown once, then left for other
// pages of the menu: the frame and its pages stay loaded, hidden. A change of
// the frame's stock (to another kind, which offers other pages) and event 26,
// the day's reset and a lost feed, change no pixel of the page on screen.
// On show, the frame shows only the page of its tab. Back on the frame, its
// page and header are those of the last stock.
TEST_F(MainFrameResizeTest, HiddenStockPagesPutNothingOnTheScreen)
{
    OpenWindow({1536, 864});
    if (HasFatalFailure())
        return;
    frame->ShowStock(kBondStock, false);
    Frames(2);
    ViewPageframeUI* pages = StockPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetSelectedCode(), kBondStock);
    std::vector<int> shown;
    for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
        if (!pages->GetPageButton(i)->Visible)
            continue;
        Click(pages->GetPageButton(i));
        Frames(2);
        shown.push_back(pages->GetPageOfButton(i));
        ASSERT_NE(pages->GetPage(shown.back()), nullptr);
        EXPECT_TRUE(pages->GetPage(shown.back())->IsVisible()) << "page " << shown.back();
    }
    EXPECT_EQ(shown.size(), static_cast<size_t>(ViewPageframeUI::kPageButtons)) << "every tab is offered";
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"the stock changed to an ETF", [&] { pages->SelectStock(kEtf); }},
        {"the day's reset",
         [&] { context->GetUIManager()->SendEvent(UIEvent(kEventDailyReset, 0, 0, nullptr)); }},
        {"a lost feed",
         [&] {
             context->GetUIManager()->SendEvent(
                 UIEvent(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr));
         }},
        {"the stock changed to a listed one", [&] { pages->SelectStock(kStock); }},
    };
    // On the frame, with each tab on show in turn: no other page, nor any
    // screen of one, is on show after each step.
    auto strays = [&] {
        std::vector<std::string> out;
        std::function<void(UI*, const std::string&)> children = [&](UI* ui, const std::string& path) {
            for (UI* child : ui->GetChildren().Snapshot()) {
                const std::string named = path + "/" + child->GetClassName();
                if (child->IsVisible() && !child->IsClosing())
                    out.push_back(named);
                children(child, named);
            }
        };
        for (int page : shown) {
            CustomUI* ui = pages->GetPage(page);
            if (ui == pages->GetActivePage())
                continue;
            const std::string named = "page " + std::to_string(page) + " " + ui->GetClassName();
            if (ui->IsVisible())
                out.push_back(named);
            children(ui, named);
        }
        return out;
    };
    for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
        Click(pages->GetPageButton(i));
        Frames(2);
        SCOPED_TRACE("tab " + std::to_string(pages->GetPageOfButton(i)) + " on show");
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            Frames(3);
            for (const std::string& stray : strays())
                ADD_FAILURE() << stray << " is on show";
        }
        pages->SelectStock(kBondStock);
        Frames(2);
    }
    // Left for each other page of the menu in turn: the pixels of the page
    // on show, but for the headers of stock frames on show, which name their
    // own stock and follow its quote (the day's reset empties them).
    for (int left = 1; left < MainFrameUI::kMenuButtons; ++left) {
        Click(frame->GetMenuButton(left));
        Frames(3);
        CustomUI* onShow = frame->GetActivePage();
        if (pages->IsVisible() || !onShow)
            continue;
        SCOPED_TRACE(std::string("menu page ") + onShow->GetClassName());
        for (int page : shown)
            EXPECT_FALSE(pages->GetPage(page)->IsVisible()) << "page " << page;
        const Point at = onShow->GetPosition(), size = onShow->GetClientSize();
        std::vector<const Control*> headers;
        for (UI* ui : ShownScreens())
            if (auto* other = dynamic_cast<ViewPageframeUI*>(ui))
                if (other->GetDescriptionViewer())
                    headers.push_back(other->GetDescriptionViewer());
        auto counted = [&](int x, int y) {
            if (x < at.x || y < at.y || x >= at.x + size.x || y >= at.y + size.y)
                return false;
            for (const Control* c : headers)
                if (x >= c->Left && y >= c->Top && x < c->Left + c->Width && y < c->Top + c->Height)
                    return false;
            return true;
        };
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            Frames(2);
            const std::vector<uint32_t> before = Screen();
            step.act();
            Frames(3);
            const std::vector<uint32_t> after = Screen();
            ASSERT_EQ(after.size(), before.size());
            ASSERT_EQ(after.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
            size_t changed = 0;
            for (size_t p = 0; p < after.size(); ++p)
                changed += after[p] != before[p] && counted(static_cast<int>(p % w), static_cast<int>(p / w));
            EXPECT_EQ(changed, 0u) << "pixels of the page on show changed";
        }
        pages->SelectStock(kBondStock);
        Frames(2);
    }
    pages->SelectStock(kEtf);
    Click(frame->GetMenuButton(0));
    Frames(3);
    EXPECT_TRUE(pages->IsVisible());
    EXPECT_EQ(pages->GetSelectedCode(), kEtf);
    CustomUI* active = pages->GetActivePage();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->IsVisible());
    if (auto* header = dynamic_cast<HTMLViewer*>(pages->GetWidget("DescriptionViewer")))
        CheckHeader(*header, "after the hidden changes");
}

// The browse page's header with a long quote line, one that fits its line
// only in a smaller type, keeps it on one line inside its viewer through the
// resize walk: the fitting puts the layout's type back at each new size, and
// the volume at the end of the line would wrap below the line and be cut.
TEST_F(MainFrameResizeTest, TheBrowseHeaderStaysOnOneLineInsideItsViewerAfterEachResize)
{
    OpenWindow({1536, 864});
    if (HasFatalFailure())
        return;
    frame->ShowBrowse(kBondStock, {kBondStock});
    Frames(3);
    auto* page = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    StockInfo* stock = page->GetStock();
    HTMLViewer* header = page->GetDescriptionViewer();
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(header, nullptr);
    stock->changeText = "<font color=#ff3e27>1065.50 +96.50(+9.96%)</font>";
    stock->volumeText = "3889 張";
    const auto oneLine = [&](const std::string& tag) {
        SCOPED_TRACE(tag);
        HTMLDocument* document = header->GetDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetLines().size(), 1u) << header->Document.GetText(false);
        int height = 0;
        for (const auto& line : document->GetLines())
            height += line->height;
        EXPECT_GT(height, 0);
        EXPECT_LE(height, header->Height);
        EXPECT_NE(header->Document.GetText(false).find("3889"), std::string::npos);
    };
    page->UpdateDescription();
    Frames(2);
    oneLine("opened at 1536x864");
    const WindowSize walk[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (WindowSize size : walk) {
        ResizeWindow(size);
        oneLine("resized to " + Named(size));
    }
}

// The browse page opened at the default size and resized as a person does,
// once while it is on show and once while another page is (it is shown again
// after the resize): at each size its chart takes the page's chart area, the
// right half of the page, with the price chart and under it the two books,
// each inside the area with a size, and each of them drawn (not a blank
// rectangle of one colour).
TEST_F(MainFrameResizeTest, TheBrowseChartAndBooksFillTheRightHalfAfterEachResize)
{
    OpenWindow({1536, 864});
    if (HasFatalFailure())
        return;
    frame->ShowBrowse(kStock, {kStock});
    Frames(3);
    auto* page = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    auto check = [&](WindowSize size, const std::string& tag) {
        SCOPED_TRACE(tag);
        Frames(2);
        ASSERT_EQ(frame->GetActivePage(), page);
        auto* chart = dynamic_cast<ViewBrowseRealtimeUI*>(page->GetChart());
        const Control* area = page->GetWidget("BgBasePanel");
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(chart->IsVisible());
        // The area is the page's right half.
        EXPECT_GE(area->Left * 10, size.width * 4);
        EXPECT_GE((area->Left + area->Width) * 100, size.width * 99);
        const Point at = chart->GetPosition();
        const Point extent = chart->GetClientSize();
        EXPECT_EQ(at.x, area->Left);
        EXPECT_EQ(at.y, area->Top);
        EXPECT_EQ(extent.x, area->Width);
        EXPECT_EQ(extent.y, area->Height);
        struct Part {
            const char* name;
            int left, top, width, height;
        };
        std::vector<Part> parts;
        if (const Control* prices = chart->GetWidget("RealTimePanel"))
            parts.push_back({"the price chart", prices->Left, prices->Top, prices->Width, prices->Height});
        else
            ADD_FAILURE() << "no price chart";
        const std::pair<const char*, FivePriceViewUI*> books[] = {{"the ladder", chart->GetLadderView()},
                                                                  {"the trade list", chart->GetFivePrice()}};
        for (const auto& [name, book] : books) {
            ASSERT_NE(book, nullptr) << name;
            EXPECT_TRUE(book->IsVisible()) << name;
            const Point p = book->GetPosition();
            const Point s = book->GetClientSize();
            parts.push_back({name, p.x, p.y, s.x, s.y});
        }
        for (const Part& part : parts) {
            SCOPED_TRACE(part.name);
            EXPECT_GT(part.width * 5, area->Width) << "a strip, not a part of the area";
            EXPECT_GT(part.height * 8, area->Height) << "a strip, not a part of the area";
            EXPECT_GE(part.left, area->Left);
            EXPECT_GE(part.top, area->Top);
            EXPECT_LE(part.left + part.width, area->Left + area->Width + 1);
            EXPECT_LE(part.top + part.height, area->Top + area->Height + 1);
            const int drawn = DrawnPixels(part.left, part.top, part.width, part.height);
            EXPECT_GT(drawn * 200, part.width * part.height) << "blank: " << drawn << " pixels drawn";
        }
        for (const std::string& fault : Covered())
            ADD_FAILURE() << fault;
        Picture("browse-" + tag);
    };
    check({1536, 864}, "opened-1536x864");
    const WindowSize walk[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (WindowSize size : walk) {
        ResizeWindow(size);
        check(size, "on-show-resized-to-" + Named(size));
    }
    for (WindowSize size : walk) {
        Click(frame->GetMenuButton(0));
        Frames(2);
        ResizeWindow(size);
        frame->ShowBrowse(kStock, {kStock});
        check(size, "shown-after-a-resize-to-" + Named(size));
    }
}

// The warrant page of the stock frame, and the frame of one warrant opened
// over it with its charts and books, through the resize walk: on show at the
// resize, shown after it from another tab, or after another page of the menu
// was on show at the resize. The list keeps below the stock frame's row of
// page buttons; none of their visible controls lies under a page button (the
// warrant's frame covers the content area, drawn over the buttons).
TEST_F(MainFrameResizeTest, TheWarrantPagesKeepBelowThePageButtonsAfterEachResize)
{
    const WarrantPages shown = ShowWarrantPage();
    if (!shown.frame)
        return;
    ViewPageframeUI* pages = shown.pages;
    WarrantListUI* list = shown.list;
    WarrantChartFrameUI* warrantFrame = shown.frame;
    Control* warrantButton = nullptr;
    Control* otherButton = nullptr;
    for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
        if (pages->GetPageOfButton(i) == kWarrantListPage)
            warrantButton = pages->GetPageButton(i);
        else if (!otherButton && pages->GetPageButton(i)->Visible)
            otherButton = pages->GetPageButton(i);
    }
    ASSERT_NE(warrantButton, nullptr);
    ASSERT_NE(otherButton, nullptr);
    RefPtr<GameCenter::WarrantItem> warrant = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
    warrant->key = "733094";
    auto openWarrant = [&] { OpenWarrant(warrantFrame, warrant.Get()); };
    auto check = [&](const std::string& tag) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(pages->GetActivePage(), list);
        ASSERT_TRUE(list->IsVisible());
        int buttonsBottom = 0;
        std::vector<const Control*> buttons;
        for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
            const Control* b = pages->GetPageButton(i);
            if (b && b->Visible) {
                buttons.push_back(b);
                buttonsBottom = std::max(buttonsBottom, b->Top + b->Height);
            }
        }
        ASSERT_FALSE(buttons.empty());
        // Front first, as drawn back to front.
        std::map<const Control*, size_t> depth;
        const std::vector<Control*> front = context->GetUIManager()->GetControlManager().GetControls();
        for (size_t i = 0; i < front.size(); ++i)
            depth[front[i]] = i;
        const auto drawnOver = [&](const Control* c, const Control* b) {
            return depth.count(c) && depth.count(b) && depth[c] < depth[b];
        };
        // The warrant's frame with the pages it shows and their books.
        std::vector<CustomUI*> screens = {list, warrantFrame};
        for (CustomUI* page : {static_cast<CustomUI*>(warrantFrame->GetWarrantPage()),
                               static_cast<CustomUI*>(warrantFrame->GetUnderlyingPage()),
                               static_cast<CustomUI*>(warrantFrame->GetKLinePage())})
            if (page) {
                screens.push_back(page);
                for (UI* child : page->GetChildren().Snapshot())
                    if (auto* custom = dynamic_cast<CustomUI*>(child))
                        screens.push_back(custom);
            }
        for (CustomUI* ui : screens) {
            if (!ui->IsVisible())
                continue;
            SCOPED_TRACE(ui->GetClassName());
            // The list in the page area below the buttons; the warrant's frame
            // over the whole content area, drawn over the buttons.
            if (ui == list)
                EXPECT_GE(ui->GetPosition().y, buttonsBottom) << "the page starts above the buttons' foot";
            const YRProject& project = ui->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* c = object->GetControl();
                if (!c || !c->Visible || c->Width <= 0 || c->Height <= 0)
                    continue;
                for (const Control* b : buttons) {
                    const bool overlaps = c->Left < b->Left + b->Width && b->Left < c->Left + c->Width &&
                                          c->Top < b->Top + b->Height && b->Top < c->Top + c->Height;
                    if (overlaps && !drawnOver(c, b))
                        ADD_FAILURE() << object->GetName() << " (" << c->Left << "," << c->Top << " " << c->Width
                                      << "x" << c->Height << ") lies under a page button (" << b->Left << ","
                                      << b->Top << " " << b->Width << "x" << b->Height << ")";
                }
            }
        }
    };
    check("the list opened at 1536x864");
    openWarrant();
    ASSERT_TRUE(warrantFrame->IsVisible());
    check("a warrant opened at 1536x864");
    const WindowSize walk[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (WindowSize size : walk) {
        ResizeWindow(size);
        ASSERT_TRUE(warrantFrame->IsVisible());
        check("a warrant on show, resized to " + Named(size));
    }
    warrantFrame->SetVisible(false);
    Frames(2);
    for (WindowSize size : walk) {
        ResizeWindow(size);
        check("the list on show, resized to " + Named(size));
    }
    for (WindowSize size : walk) {
        Click(otherButton);
        Frames(2);
        ResizeWindow(size);
        Click(warrantButton);
        Frames(2);
        check("the list shown after a resize to " + Named(size));
        openWarrant();
        check("a warrant opened after a resize to " + Named(size));
        warrantFrame->SetVisible(false);
        Frames(2);
    }
    // Left for another page of the menu, and back on the watch list's page
    // after the resize, where the warrant tab is still the one chosen.
    for (WindowSize size : walk) {
        openWarrant();
        Click(frame->GetMenuButton(1));
        Frames(2);
        ResizeWindow(size);
        Click(frame->GetMenuButton(0));
        Frames(3);
        check("back on the watch list after a resize to " + Named(size));
        openWarrant();
        check("a warrant opened back on the watch list after a resize to " + Named(size));
        warrantFrame->SetVisible(false);
        Frames(2);
    }
}

// The warrant's frame opened over the warrant list, through the resize walk
// (on show at the resize, or opened after it): its two intraday halves, the warrant's above the underlying stock's, tile
// the frame's page area, meeting with no gap (where the list under the frame
// would show through) and no overlap, from its top to its foot.
TEST_F(MainFrameResizeTest, TheWarrantHalvesTileThePageAreaAfterEachResize)
{
    const WarrantPages shown = ShowWarrantPage();
    if (!shown.frame)
        return;
    WarrantChartFrameUI* warrantFrame = shown.frame;
    RefPtr<GameCenter::WarrantItem> warrant = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
    warrant->key = "733094";
    OpenWarrant(warrantFrame, warrant.Get());
    auto check = [&](const std::string& tag) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(warrantFrame->IsVisible());
        const CustomUI* upper = warrantFrame->GetWarrantPage();
        const CustomUI* lower = warrantFrame->GetUnderlyingPage();
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        const ShapeRect area = warrantFrame->GetPageAreaRect();
        ASSERT_GT(area.Width(), 0);
        ASSERT_GT(area.Height(), 0);
        // The halves' rectangles: side by side with the area, the upper from
        // its top, the lower from the upper's foot to the area's foot.
        const Point a = upper->GetPosition(), as = upper->GetClientSize();
        const Point b = lower->GetPosition(), bs = lower->GetClientSize();
        for (const auto& [name, at, size] : {std::tuple{"the warrant's half", a, as}, {"the stock's half", b, bs}}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(at.x, area.left);
            EXPECT_EQ(at.x + size.x, area.right);
        }
        EXPECT_EQ(a.y, area.top);
        EXPECT_EQ(b.y, a.y + as.y) << "the halves do not meet";
        EXPECT_EQ(b.y + bs.y, area.bottom) << "the lower half ends short of the area's foot";
        // What each half draws fills its rectangle: its background is its
        // layout's, and a band of the rectangle it leaves uncovered shows the
        // list behind the frame.
        for (const CustomUI* half : {upper, lower}) {
            SCOPED_TRACE(half == upper ? "the warrant's half" : "the stock's half");
            const Control* bg = half->GetWidget("BgPanel");
            ASSERT_NE(bg, nullptr);
            const Point at = half->GetPosition(), size = half->GetClientSize();
            EXPECT_EQ(bg->Left, at.x);
            EXPECT_EQ(bg->Top, at.y);
            EXPECT_EQ(bg->Left + bg->Width, at.x + size.x);
            EXPECT_EQ(bg->Top + bg->Height, at.y + size.y) << "a band at the half's foot is left to the list";
        }
        Picture("warrant-" + tag);
    };
    check("opened-1536x864");
    const WindowSize walk[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (WindowSize size : walk) {
        ResizeWindow(size);
        check("resized-to-" + Named(size));
    }
    // Hidden at the resize and opened again after it.
    for (WindowSize size : walk) {
        warrantFrame->SetVisible(false);
        Frames(2);
        ResizeWindow(size);
        warrantFrame->SetVisible(true);
        warrantFrame->BringToFront(nullptr);
        Frames(2);
        check("opened-after-a-resize-to-" + Named(size));
    }
}

// The warrant's frame through the resize walk from each window size, in
// both directions, on show at each resize or hidden behind its list then:
// at each size the frame covers the content area with its charts' and
// books' controls within reach, none of them under the stock frame's row of
// page buttons that the frame's page area lies over; and its header shows a
// long warrant's line whole, inside its box, as at a fresh window of that
// size. The header's line is of several lengths: one the smaller window
// shrinks to the very type size the larger window's layout gives.
TEST_F(MainFrameResizeTest, TheWarrantFrameKeepsItsControlsAndHeaderThroughTheResizeWalks)
{
    // What is on show at each resize: the warrant's frame, the list behind
    // it (the frame hidden with its back button), another tab of the stock
    // frame, or another page of the menu (with the frame left open).
    enum class AtResize { kFrame, kList, kOtherTab, kOtherMenuPage };
    const struct {
        WindowSize start;
        std::vector<WindowSize> walk;
        AtResize shown;
        const char* what;
    } cases[] = {
        {{1536, 864}, {{1280, 800}, {1920, 1080}, {1536, 864}}, AtResize::kFrame, "the frame on show"},
        {{1536, 864}, {{1280, 800}, {1920, 1080}, {1536, 864}}, AtResize::kList, "the list on show"},
        {{1280, 800}, {{1920, 1080}, {1536, 864}, {1280, 800}}, AtResize::kOtherTab, "another tab on show"},
        {{1920, 1080}, {{1536, 864}, {1280, 800}, {1920, 1080}}, AtResize::kOtherMenuPage,
         "another menu page on show"},
        {{1280, 800}, {{1920, 1080}, {1536, 864}, {1280, 800}}, AtResize::kFrame, "the frame on show"},
        {{1920, 1080}, {{1536, 864}, {1280, 800}, {1920, 1080}}, AtResize::kList, "the list on show"},
    };
    // The header's change and volume: the longer ones take a smaller type to
    // keep the line on one line.
    const std::vector<std::string> volumes = {"9840 張", "9840 張 ［低軌衛］", "9840 張 ［低軌衛星］［其他電子業］"};
    for (const auto& c : cases) {
        std::string named = "from " + Named(c.start);
        for (WindowSize size : c.walk)
            named += " to " + Named(size);
        SCOPED_TRACE(named + ", " + c.what + " at each resize");
        const WarrantPages shown = ShowWarrantPage(c.start);
        if (!shown.frame)
            return;
        ViewPageframeUI* pages = shown.pages;
        WarrantChartFrameUI* warrantFrame = shown.frame;
        Control* warrantButton = nullptr;
        Control* otherButton = nullptr;
        for (int i = 0; i < pages->GetPageButtonCount(); ++i) {
            if (pages->GetPageOfButton(i) == kWarrantListPage)
                warrantButton = pages->GetPageButton(i);
            else if (!otherButton && pages->GetPageButton(i)->Visible)
                otherButton = pages->GetPageButton(i);
        }
        ASSERT_NE(warrantButton, nullptr);
        ASSERT_NE(otherButton, nullptr);
        RefPtr<GameCenter::WarrantItem> warrant = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
        warrant->key = kWarrant;
        // The warrant's frame on show with the header's line of the volume.
        auto open = [&](const std::string& volume) {
            if (!warrantFrame->IsVisible())
                OpenWarrant(warrantFrame, warrant.Get());
            StockInfo* stock = warrantFrame->GetStock();
            ASSERT_NE(stock, nullptr);
            stock->changeText = "<font color=#ff3e27>2.83 +0.35(+14.11%)▲</font>";
            stock->volumeText = volume;
            warrantFrame->UpdateDescription();
            Frames(2);
        };
        for (const std::string& volume : volumes) {
            SCOPED_TRACE(volume);
            open(volume);
            for (const std::string& fault : WarrantFrameFaults(pages, warrantFrame))
                ADD_FAILURE() << "at " << Named(c.start) << ": " << fault;
            for (WindowSize size : c.walk) {
                if (c.shown == AtResize::kList || c.shown == AtResize::kOtherTab) {
                    Click(warrantFrame->GetWidget("BackButton"));
                    Frames(2);
                    ASSERT_FALSE(warrantFrame->IsVisible());
                }
                if (c.shown == AtResize::kOtherTab)
                    Click(otherButton);
                if (c.shown == AtResize::kOtherMenuPage)
                    Click(frame->GetMenuButton(1));
                Frames(2);
                ResizeWindow(size);
                if (c.shown == AtResize::kOtherMenuPage)
                    Click(frame->GetMenuButton(0));
                if (c.shown == AtResize::kOtherTab)
                    Click(warrantButton);
                Frames(2);
                ASSERT_EQ(pages->GetActivePage(), shown.list);
                open(volume);
                for (const std::string& fault : WarrantFrameFaults(pages, warrantFrame))
                    ADD_FAILURE() << "resized to " << Named(size) << ": " << fault;
            }
        }
        CloseWindow();
    }
}

} // namespace


