#pragma once
// The industry page of the signed-in window walked as a person uses it:
// shown, each classification pressed with its sectors arriving, a refresh
// that recolours the heat map, a sector chosen in the map, the sort and the
// period changed, and the window resized between the sizes that matter.
// A test names how its window takes a press and a new size; the steps are
// the same whatever window they walk.
#include "Vexo/base/clock.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/appevents.h"
#include "source/frame/loadingui.h"
#include "source/frame/rtcontext.h"
#include "source/frame/ui_fadectrl.h"
#include "source/market/gamecenter.h"
#include "source/overview/industrypageframeui.h"
#include "source/shell/mainframeui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

class IndustryWalk {
public:
    struct Step {
        std::string name;
        std::function<void()> act;
        // The window moves on after it (an animation runs) instead of
        // coming to rest: a test draws a number of frames.
        bool moves = false;
    };
    // How long a test draws the frames after a step that moves: longer
    // than the busy indicator waits for a request.
    static constexpr uint32_t kMovingMs = 1300;
    // How long a test waits for the window to rest after a step before it
    // calls it a fault: every animation after a step ends well within it,
    // however slowly the frames come.
    static constexpr uint32_t kRestLimitMs = 300000;
    // The window's size after each step that resizes it.
    struct Size {
        int width;
        int height;
    };

    virtual ~IndustryWalk() = default;

    // The steps, in order, for a window that starts at 1920 x 1080.
    std::vector<Step> Steps()
    {
        std::vector<Step> steps = {
            {"the industry page shown", [this] { PressControl(WalkFrame()->GetMenuButton(2)); }},
            {"its sectors arrive", [this] { DeliverSectors(); }},
            // Each request shows the busy indicator a second after it
            // begins, unless it has ended by then. The groups' request ends
            // within the window's next turn, however slowly its frames come:
            // the indicator never shows for it (a request that outlasts the
            // second follows below).
            {"集團 pressed", [this] { PressButton("集團"); }},
            {"the groups' request begun and answered at once", [this] {
                 PostBusy(1, kGroupsRequest);
                 DeliverSectors();
                 PostBusy(0, kGroupsRequest);
             }},
            {"概念 pressed", [this] { PressButton("概念"); }},
            {"the concepts arrive", [this] { DeliverSectors(); }},
            {"類股 pressed", [this] { PressButton("類股"); }},
            {"the sectors arrive again", [this] { DeliverSectors(); }},
            // The map's cells keep their places and change their colours.
            {"the sectors' changes move", [this] { DeliverSectors(2.6f); }},
            {"the sectors' changes move back", [this] { DeliverSectors(); }},
            {"a sector chosen in the heat map", [this] { PressCell(2); }},
            // The busy indicator circles over the page while the sectors
            // are asked for again, and fades out when they arrive: shown at
            // once, and for a request that takes more than a second.
            {"the busy indicator shown", [this] { PostBusy(1); }, true},
            {"the sectors arrive under it", [this] { DeliverSectors(1.3f); }, true},
            {"the busy indicator ends", [this] { PostBusy(0); }},
            {"a slow request begun", [this] { PostBusy(1, kSlowRequest); }, true},
            {"the slow request still out", [] {}, true},
            {"the slow request's sectors arrive", [this] {
                 DeliverSectors();
                 PostBusy(0, kSlowRequest);
             }},
            // The pointer over the map's cells and the list's rows, and the
            // list scrolled by the wheel.
            {"the pointer over the heat map", [this] { HoverCells(); }},
            {"the sector list scrolled", [this] { WheelList(-1.0f); }},
            {"the sector list scrolled back", [this] { WheelList(1.0f); }},
            {"sorted by change", [this] { PressButton("漲跌"); }},
            {"sorted by share", [this] { PressButton("比重"); }},
            {"five days", [this] { PressButton("5日"); }},
            {"集團 pressed over five days", [this] { PressButton("集團"); }},
            {"the groups arrive over five days", [this] { DeliverSectors(); }},
        };
        // At each size a classification pressed and its sectors arriving.
        const struct {
            Size size;
            const char* button;
        } sizes[] = {{{1280, 800}, "概念"}, {{1536, 864}, "集團"}, {{1920, 1080}, "類股"}};
        for (const auto& s : sizes) {
            const std::string at = " at " + std::to_string(s.size.width) + "x" + std::to_string(s.size.height);
            const Size size = s.size;
            const std::string button = s.button;
            steps.push_back({"resized to " + at.substr(4), [this, size] { ResizeWindow(size); }});
            steps.push_back({button + " pressed" + at, [this, button] { PressButton(button.c_str()); }});
            steps.push_back({"its sectors arrive" + at, [this] { DeliverSectors(); }});
        }
        steps.push_back({"集團 pressed at last", [this] { PressButton("集團"); }});
        steps.push_back({"the groups arrive at last", [this] { DeliverSectors(); }});
        return steps;
    }

    // How a picture (rows of width pixels) differs from a whole redraw:
    // the count of pixels, their box and the first of them; empty when
    // none does.
    static std::string PixelDifference(const std::vector<uint32_t>& partial, const std::vector<uint32_t>& whole,
                                       int width)
    {
        if (partial.size() != whole.size() || width <= 0)
            return "the pictures' sizes differ";
        size_t differing = 0;
        int left = width, top = INT_MAX, right = -1, bottom = -1;
        std::string first;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (partial[i] == whole[i])
                continue;
            const int x = static_cast<int>(i % static_cast<size_t>(width));
            const int y = static_cast<int>(i / static_cast<size_t>(width));
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            if (differing++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text, "at (%d, %d): %08X where a whole redraw has %08X", x, y,
                              partial[i], whole[i]);
                first = text;
            }
        }
        if (differing == 0)
            return std::string();
        char box[96];
        std::snprintf(box, sizeof box, " within (%d,%d)-(%d,%d)", left, top, right + 1, bottom + 1);
        return std::to_string(differing) + " pixels differ" + box + ", first " + first;
    }

    // The busy indicator as the window holds it now: shown or not, its
    // dots' angles and its fade, for a fault to name the moment it saw.
    std::string BusyIndicatorState()
    {
        UIManager* manager = WalkContext()->GetUIManager();
        if (!manager)
            return "no window";
        for (Control* control : manager->GetControlManager().GetControls()) {
            auto* loading = dynamic_cast<LoadingUI*>(manager->FindUIOfControl(control));
            if (!loading)
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "busy indicator %s, dots at %.4f and %.4f, alpha %.4f",
                          loading->IsVisible() ? "shown" : "hidden", loading->GetAngle(0), loading->GetAngle(1),
                          loading->GetFadeCtrl()->GetCurrent());
            return text;
        }
        return "no busy indicator";
    }

    // When MORV_WALK_DUMP names a folder, both pictures of a fault go there
    // as binary PPM files (<tag>-partial.ppm, <tag>-whole.ppm), to be looked
    // at side by side. Pixels are 0x00RRGGBB, or 0xAABBGGRR when abgr.
    static void DumpPictures(const std::vector<uint32_t>& partial, const std::vector<uint32_t>& whole, int width,
                             bool abgr, const std::string& tag)
    {
        const char* folder = std::getenv("MORV_WALK_DUMP");
        if (!folder || !*folder || width <= 0 || partial.size() != whole.size())
            return;
        const size_t height = whole.size() / static_cast<size_t>(width);
        const std::vector<uint32_t>* pictures[2] = {&partial, &whole};
        const char* names[2] = {"-partial.ppm", "-whole.ppm"};
        for (int k = 0; k < 2; ++k) {
            const std::string path = std::string(folder) + "/" + tag + names[k];
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                continue;
            std::fprintf(file, "P6\n%d %zu\n255\n", width, height);
            std::vector<unsigned char> row;
            row.reserve(static_cast<size_t>(width) * 3u);
            for (size_t i = 0; i < pictures[k]->size(); ++i) {
                const uint32_t v = (*pictures[k])[i];
                const unsigned char r = static_cast<unsigned char>(abgr ? v : v >> 16);
                const unsigned char b = static_cast<unsigned char>(abgr ? v >> 16 : v);
                row.insert(row.end(), {r, static_cast<unsigned char>(v >> 8), b});
                if (row.size() == static_cast<size_t>(width) * 3u) {
                    std::fwrite(row.data(), 1, row.size(), file);
                    row.clear();
                }
            }
            std::fclose(file);
        }
    }

    IndustryPageframeUI* Page()
    {
        MainFrameUI* frame = WalkFrame();
        MainFrameUI::PageEntry* entry = frame ? frame->FindPage("IndustryPageframeUI") : nullptr;
        return entry ? dynamic_cast<IndustryPageframeUI*>(entry->page) : nullptr;
    }

protected:
    // The window's parts.
    virtual RTContext* WalkContext() = 0;
    virtual MainFrameUI* WalkFrame() = 0;
    virtual GameCenter* WalkCenter() = 0;
    // A press and a release of the left button at a window point, handed
    // on as the window hands them.
    virtual void PressAt(int x, int y) = 0;
    // The window takes a new size.
    virtual void ResizeWindow(Size size) = 0;
    // The pointer moved to a window point, no button down.
    virtual void MoveTo(int x, int y) = 0;
    // The wheel turned by notches (one notch: 1) at a window point.
    virtual void WheelAt(int x, int y, float notches) = 0;

    // How the picture on the window differs from a whole redraw of its
    // present state (PixelDifference); empty when it does not.
    virtual std::string DifferenceFromWholeRedraw() = 0;

    // How a test draws the frames after a step.
    struct FramePace {
        int restFrames;  // frames in a row that draw nothing: the window rests
        int maxFrames;
    };

    // Frames as the window draws them after a step (`drawFrame` draws the
    // next one, says whether it drew), until it rests, or for kMovingMs
    // when it moves on: each one drawn within boxes is compared with a
    // whole redraw, and so is the picture left at the end. The faults,
    // each naming its frame and the boxes it drew; `limited` counts the
    // frames drawn within boxes.
    std::vector<std::string> CompareFrames(const std::function<bool()>& drawFrame, bool rest, FramePace pace,
                                           int* limited = nullptr)
    {
        std::vector<std::string> faults;
        RTContext* context = WalkContext();
        int width = 0, height = 0;
        context->GetUIManager()->GetScreenSize(width, height);
        int still = 0;
        const uint32_t start = Clock::TickMs();
        for (int frameNo = 0; frameNo < pace.maxFrames && (!rest || still < pace.restFrames); ++frameNo) {
            const uint32_t elapsed = Clock::TickMs() - start;
            if (elapsed >= (rest ? kRestLimitMs : kMovingMs))
                break;
            if (!drawFrame()) {
                ++still;
                continue;
            }
            still = 0;
            int l = 0, t = 0, r = 0, b = 0;
            context->GetLastDrawnBox(l, t, r, b);
            if (l == 0 && t == 0 && r == width && b == height)
                continue;
            if (limited)
                ++*limited;
            const std::string busy = BusyIndicatorState();
            const std::string difference = DifferenceFromWholeRedraw();
            if (!difference.empty()) {
                char where[96];
                std::snprintf(where, sizeof where, "frame %d, drawn within (%d,%d)-(%d,%d): ", frameNo, l, t, r, b);
                faults.push_back(where + difference + "; drawn with the " + busy + ", redrawn with the " +
                                 BusyIndicatorState());
            }
        }
        if (rest && still < pace.restFrames)
            faults.push_back("the window never came to rest");
        // At rest, the picture left on the window is its present state.
        const std::string difference = DifferenceFromWholeRedraw();
        if (!difference.empty())
            faults.push_back("the picture left: " + difference);
        return faults;
    }

    void PressControl(const Control* control)
    {
        ASSERT_NE(control, nullptr);
        PressAt(control->Left + control->Width / 2, control->Top + control->Height / 2);
    }

    // The page's button with the caption, pressed.
    void PressButton(const char* caption)
    {
        IndustryPageframeUI* page = Page();
        ASSERT_NE(page, nullptr);
        const YRProject& project = page->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i)
            if (auto* button = dynamic_cast<Button*>(project.GetObject(i)->GetControl()))
                if (button->Visible && button->Caption == caption)
                    return PressControl(button);
        FAIL() << "no button " << caption;
    }

    // The heat map's cell, pressed in its middle.
    void PressCell(size_t index)
    {
        IndustryPageframeUI* page = Page();
        const Control* map = page ? page->GetWidget("IndustryRatePanel") : nullptr;
        ASSERT_NE(map, nullptr);
        ASSERT_GT(page->GetCells().size(), index);
        const TreemapRect& cell = page->GetCells()[index];
        PressAt(map->Left + static_cast<int>((cell.x0 + cell.x1) / 2),
                map->Top + static_cast<int>((cell.y0 + cell.y1) / 2));
    }

    // The pointer across each cell of the heat map in turn.
    void HoverCells()
    {
        IndustryPageframeUI* page = Page();
        const Control* map = page ? page->GetWidget("IndustryRatePanel") : nullptr;
        ASSERT_NE(map, nullptr);
        for (const TreemapRect& cell : page->GetCells())
            MoveTo(map->Left + static_cast<int>((cell.x0 + cell.x1) / 2),
                   map->Top + static_cast<int>((cell.y0 + cell.y1) / 2));
    }

    // The wheel turned over the sector list.
    void WheelList(float notches)
    {
        IndustryPageframeUI* page = Page();
        const Control* list = page ? page->GetWidget("IndustryListPanel") : nullptr;
        ASSERT_NE(list, nullptr);
        WheelAt(list->Left + list->Width / 4, list->Top + list->Height / 3, notches);
    }

    // A request begins (1) or ends (0) that shows the busy indicator at
    // once, or (request not 0) a second after it begins, unless it ends by
    // then.
    void PostBusy(int value, intptr_t request = 0)
    {
        WalkContext()->Post(UIEvent(kMsgBusy, value, request, nullptr));
    }
    static constexpr intptr_t kGroupsRequest = 0x5100;
    static constexpr intptr_t kSlowRequest = 0x5200;

    // The data service's replies for the page's classification: the long
    // and short rankings, then the summary of each period, posted to the
    // window; each change moved by the shift (a later refresh), the amounts
    // as they were.
    void DeliverSectors(float shift = 0.0f)
    {
        IndustryPageframeUI* page = Page();
        GameCenter* center = WalkCenter();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(center, nullptr);
        const int kind = page->GetKind();
        std::vector<GCArray<GameCenter::Industry>*> lists = {center->SectorLongRankingList(kind),
                                                             center->SectorShortRankingList(kind)};
        for (int days : {3, 5, 10, 20})
            lists.push_back(center->SectorSummaryList(kind, days));
        for (size_t l = 0; l < lists.size(); ++l) {
            ASSERT_NE(lists[l], nullptr);
            lists[l]->Clear();
            // The short ranking repeats none of the long one's sectors.
            if (l == 1)
                continue;
            for (const SectorDatum& s : SectorsOf(kind)) {
                auto* record = new GameCenter::Industry;
                record->key = s.name;
                record->name = s.name;
                // Each period its own amounts, so its map differs.
                const float period = l == 0 ? 1.0f : 1.0f + 0.15f * static_cast<float>(l);
                record->stat60 = s.amount * period;
                record->stat68 = s.amount * 0.5f;
                record->stat160 = s.change / period + shift;
                lists[l]->Append(record);
            }
        }
        for (int id : {GameCenter::kMsgSectorShortRanking, GameCenter::kMsgSectorSummary})
            WalkContext()->Post(UIEvent(id, 0, 0, nullptr));
    }

private:
    // One sector as the data service lists it.
    struct SectorDatum {
        const char* name;
        float amount;
        float change;
    };

    // Sectors of each classification, with rises and falls of every colour
    // level and a flat one, so that the heat map's cells take many colours.
    static const std::vector<SectorDatum>& SectorsOf(int kind)
    {
        static const std::vector<SectorDatum> kSectors = {
            {"半導體業", 9.3e9f, 8.4f},  {"電子零組件", 6.1e9f, 5.2f}, {"航運業", -5.5e9f, -9.1f},
            {"金融保險", 4.2e9f, 2.6f},  {"生技醫療", -3.9e9f, -6.3f}, {"光電業", 3.1e9f, 0.0f},
            {"鋼鐵工業", -2.6e9f, -3.4f}, {"塑膠工業", 2.2e9f, 1.1f},  {"汽車工業", -1.7e9f, -1.2f},
            {"觀光餐旅", 1.2e9f, 7.7f},  {"水泥工業", -9.1e8f, -7.9f}, {"食品工業", 6.6e8f, 3.3f},
        };
        static const std::vector<SectorDatum> kGroups = {
            {"台塑集團", 7.7e9f, 6.1f},  {"鴻海集團", -6.8e9f, -8.2f}, {"國泰集團", 5.9e9f, 9.6f},
            {"富邦集團", -4.4e9f, -2.2f}, {"長榮集團", 3.3e9f, 0.0f},  {"遠東集團", -2.9e9f, -5.4f},
            {"統一集團", 2.1e9f, 3.9f},  {"裕隆集團", -1.4e9f, -0.6f}, {"華新集團", 9.9e8f, 1.7f},
        };
        static const std::vector<SectorDatum> kConcepts = {
            {"AI伺服器", 9.9e9f, 9.9f}, {"電動車", -8.8e9f, -9.9f}, {"低軌衛星", 7.1e9f, 4.4f},
            {"綠能", -5.2e9f, -4.4f},   {"機器人", 4.6e9f, 2.0f},   {"矽光子", -3.6e9f, -2.0f},
            {"元宇宙", 1.8e9f, 0.0f},   {"高股息", -1.1e9f, -7.0f}, {"散熱", 8.1e8f, 6.6f},
            {"CoWoS", -5.0e8f, -0.3f}, {"重電", 2.5e8f, 0.3f},
        };
        return kind == 2 ? kGroups : kind == 3 ? kConcepts : kSectors;
    }
};
