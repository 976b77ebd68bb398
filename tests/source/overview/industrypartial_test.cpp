// The industry page in the signed-in window, on a surface that keeps its
// pixels, as a person uses it: shown, each classification pressed with its
// sectors arriving, a sector chosen in the heat map, the sort and the
// period changed, and the window resized between the sizes that matter.
// Each picture the window draws within the boxes that changed must equal a
// whole redraw of the same state, pixel for pixel: a pixel that differs is
// one a person sees left over from an older picture.
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "source/market/gamecenter.h"
#include "source/overview/industrypageframeui.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// One sector as the data service lists it.
struct SectorDatum {
    const char* name;
    float amount;
    float change;
};

// Sectors of each classification, with rises and falls of every colour
// level and a flat one, so that the heat map's cells take many colours.
const std::vector<SectorDatum>& SectorsOf(int kind)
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

class IndustryPartialRedrawTest : public WindowTextsTest {
protected:
    // The window at the size on a surface that keeps its pixels, drawn whole
    // once and at rest.
    void Open(WindowTextsSize size)
    {
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        size_ = size;
        context->SetKeepsPixels(true);
        Settle();
    }

    IndustryPageframeUI* Page() const
    {
        MainFrameUI::PageEntry* entry = frame ? frame->FindPage("IndustryPageframeUI") : nullptr;
        return entry ? dynamic_cast<IndustryPageframeUI*>(entry->page) : nullptr;
    }

    // A press and a release of the left button at a window point, as the
    // window hands them on.
    void PressAt(int x, int y)
    {
        context->OnMouseMove(0, x, y);
        context->OnMouseDown(0, x, y);
        context->OnMouseUp(0, x, y);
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

    // The data service's replies for the page's classification: the long
    // and short rankings, then the summary of each period; each change moved
    // by the shift (a later refresh), the amounts as they were.
    void DeliverSectors(float shift = 0.0f)
    {
        IndustryPageframeUI* page = Page();
        ASSERT_NE(page, nullptr);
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
            context->Post(UIEvent(id, 0, 0, nullptr));
    }

    // Draws the whole window, then ticks until it rests.
    void Settle()
    {
        context->RequestFrame();
        int still = 0;
        for (int i = 0; i < 400 && still < 3; ++i)
            still = context->Tick() ? 0 : still + 1;
        ASSERT_GE(still, 3) << "the window never came to rest";
    }

    // The window's pixels: it lies in the surface's lowest rows, as GL
    // counts them from the bottom.
    std::vector<uint32_t> WindowPixels() const
    {
        return gl.ReadRect(0, gl.Height() - size_.height, size_.width, size_.height);
    }

    // The first pixel of the picture on the surface that differs from a
    // whole redraw of the window's present state, described; empty when
    // none does. The redraw is the picture the window goes on from.
    std::string DifferenceFromWholeRedraw()
    {
        const std::vector<uint32_t> partial = WindowPixels();
        context->RequestFrame();
        if (!context->Tick())
            return "the whole redraw drew nothing";
        const std::vector<uint32_t> whole = WindowPixels();
        if (partial.size() != whole.size())
            return "sizes differ";
        size_t differing = 0;
        int left = size_.width, top = size_.height, right = -1, bottom = -1;
        std::string first;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (partial[i] == whole[i])
                continue;
            const int x = static_cast<int>(i % static_cast<size_t>(size_.width));
            const int y = static_cast<int>(i / static_cast<size_t>(size_.width));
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

    // Frames as the window draws them after a step, until it rests: each
    // one drawn within boxes is compared with a whole redraw. The faults,
    // each naming its frame and the boxes it drew.
    std::vector<std::string> FramesUntilRest()
    {
        std::vector<std::string> faults;
        int still = 0;
        for (int frameNo = 0; frameNo < 400 && still < 3; ++frameNo) {
            if (!context->Tick()) {
                ++still;
                continue;
            }
            still = 0;
            int l = 0, t = 0, r = 0, b = 0;
            context->GetLastDrawnBox(l, t, r, b);
            if (l == 0 && t == 0 && r == size_.width && b == size_.height)
                continue;
            const std::string difference = DifferenceFromWholeRedraw();
            if (!difference.empty()) {
                char where[96];
                std::snprintf(where, sizeof where, "frame %d, drawn within (%d,%d)-(%d,%d): ", frameNo, l, t, r, b);
                faults.push_back(where + difference);
            }
        }
        if (still < 3)
            faults.push_back("the window never came to rest");
        return faults;
    }

    WindowTextsSize size_{};
};

TEST_F(IndustryPartialRedrawTest, EachPictureDrawnWithinItsBoxesEqualsAWholeRedraw)
{
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    auto resize = [this](int w, int h) {
        return [this, w, h] {
            context->Resize(w, h, false);
            size_ = {w, h};
        };
    };
    const std::vector<Step> steps = {
        {"the industry page shown", [this] { PressControl(frame->GetMenuButton(2)); }},
        {"its sectors arrive", [this] { DeliverSectors(); }},
        {"集團 pressed", [this] { PressButton("集團"); }},
        {"the groups arrive", [this] { DeliverSectors(); }},
        {"概念 pressed", [this] { PressButton("概念"); }},
        {"the concepts arrive", [this] { DeliverSectors(); }},
        {"類股 pressed", [this] { PressButton("類股"); }},
        {"the sectors arrive again", [this] { DeliverSectors(); }},
        // The map's cells keep their places and change their colours.
        {"the sectors' changes move", [this] { DeliverSectors(2.6f); }},
        {"the sectors' changes move back", [this] { DeliverSectors(); }},
        {"a sector chosen in the heat map",
         [this] {
             IndustryPageframeUI* page = Page();
             const Control* map = page ? page->GetWidget("IndustryRatePanel") : nullptr;
             ASSERT_NE(map, nullptr);
             ASSERT_GT(page->GetCells().size(), 2u);
             const TreemapRect& cell = page->GetCells()[2];
             PressAt(map->Left + static_cast<int>((cell.x0 + cell.x1) / 2),
                       map->Top + static_cast<int>((cell.y0 + cell.y1) / 2));
         }},
        {"sorted by change", [this] { PressButton("漲跌"); }},
        {"sorted by share", [this] { PressButton("比重"); }},
        {"five days", [this] { PressButton("5日"); }},
        {"集團 pressed over five days", [this] { PressButton("集團"); }},
        {"the groups arrive over five days", [this] { DeliverSectors(); }},
        {"resized to 1280x800", resize(1280, 800)},
        {"概念 pressed at 1280x800", [this] { PressButton("概念"); }},
        {"the concepts arrive at 1280x800", [this] { DeliverSectors(); }},
        {"resized to 1536x864", resize(1536, 864)},
        {"集團 pressed at 1536x864", [this] { PressButton("集團"); }},
        {"the groups arrive at 1536x864", [this] { DeliverSectors(); }},
        {"resized to 1920x1080", resize(1920, 1080)},
        {"類股 pressed at 1920x1080", [this] { PressButton("類股"); }},
        {"the sectors arrive at 1920x1080", [this] { DeliverSectors(); }},
        {"集團 pressed at 1920x1080", [this] { PressButton("集團"); }},
        {"the groups arrive at 1920x1080", [this] { DeliverSectors(); }},
    };
    Open({1920, 1080});
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (HasFatalFailure())
            return;
        for (const std::string& fault : FramesUntilRest())
            ADD_FAILURE() << fault;
    }
    // The steps reached the page and the classification they pressed.
    IndustryPageframeUI* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), 2);
    EXPECT_FALSE(page->GetCells().empty());
}

}  // namespace
