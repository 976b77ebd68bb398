#include "source/realtime/viewbrowserealtimeui.h"

#include "Vexo/base/point.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"


ViewBrowseRealtimeUI::ViewBrowseRealtimeUI(ViewPageframeUI* pageFrame) : CustomRealtimeChartUI(pageFrame) {}

ViewBrowseRealtimeUI::~ViewBrowseRealtimeUI() = default;

std::unique_ptr<UI> ViewBrowseRealtimeUI::CreateInstance() const
{
    return std::make_unique<ViewBrowseRealtimeUI>(GetPageFrame());
}

FivePriceViewUI* ViewBrowseRealtimeUI::GetLadderView() { return ladder_.Get(*this); }

std::string ViewBrowseRealtimeUI::ReadOutTime(const std::string& time)
{
    // "yyyy/mm/dd HH:MM:SS": the hour and minute start at 11; a shorter text
    // gives what it has of them.
    constexpr size_t kStart = 11;
    constexpr size_t kLength = 5;
    return time.size() > kStart ? time.substr(kStart, kLength) : std::string();
}

void ViewBrowseRealtimeUI::Relayout()
{
    CustomRealtimeChartUI::Relayout();
    if (!fivePricePanel_)
        return;
    // The books take the foot of the page's chart area to its edges: a window
    // of another shape than the layout's leaves room there that would stay
    // blank. Taken afresh at each relayout, so a size passed on the way is
    // not kept.
    const Point at = GetPosition();
    const Point extent = GetClientSize();
    if (at.x + extent.x > fivePricePanel_->Left)
        fivePricePanel_->Width = at.x + extent.x - fivePricePanel_->Left;
    if (at.y + extent.y > fivePricePanel_->Top)
        fivePricePanel_->Height = at.y + extent.y - fivePricePanel_->Top;
    const int x = fivePricePanel_->Left;
    const int y = fivePricePanel_->Top;
    const int half = fivePricePanel_->Width / 2;
    const int h = fivePricePanel_->Height;
    if (FivePriceViewUI* ladder = GetLadderView()) {
        ladder->SetMode(FivePriceViewUI::kModeLadder);
        // The ladder fills its half of the area to the foot, as the trade list does.
        ladder->SetLadderFillsView(true);
        ladder->ResizeTo(half, h);
        ladder->MoveTo(x, y);
    }
    if (FivePriceViewUI* list = fivePrice_.Get(*this)) {
        list->SetMode(FivePriceViewUI::kModeList);
        list->ResizeTo(half, h);
        list->MoveTo(x + half, y);
    }
}

void ViewBrowseRealtimeUI::Reload()
{
    CustomRealtimeChartUI::Reload();
    if (FivePriceViewUI* ladder = GetLadderView()) {
        ladder->SetStock(GetStockCode());
        if (IsVisible())
            ladder->SetVisible(true);
    }
}

void ViewBrowseRealtimeUI::HitTestCursor()
{
    if (records_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    CustomRealtimeChartUI::HitTestCursor();
}

void ViewBrowseRealtimeUI::UpdateCursorInfo()
{
    CustomRealtimeChartUI::UpdateCursorInfo();
    vpPrice_ = 0.0f;
    vpText_.clear();
    const StockInfo* stock = GetPageFrame() ? GetPageFrame()->GetStock() : nullptr;
    const MinuteRecord* record = ReadOutRecord();
    if (!stock || !record)
        return;
    const std::string colourText = StringPreset::GetString(StringId::kVpColour);
    if (const MinuteRecord* heaviest = HeaviestUpTo(*record)) {
        vpPrice_ = heaviest->close;
        vpColour_ = ParseHexColor(colourText);
        vpText_ = PriceText(vpPrice_);
    }
    if (!description_)
        return;
    const bool plain = GetPageFrame()->IsSelectedPlainStock();
    const int divisor = stock->volumeDivisor > 0 ? stock->volumeDivisor : 1;
    const std::string line = StringPreset::GetString(
        StringId::kChartReadOut, ReadOutTime(record->time),
        FormatPriceChange(static_cast<float>(stock->referencePrice), record->close, true, true, true, plain),
        FormatLots(record->volume, divisor), colourText, vpText_);
    // The read-out is this one line: the base's day line (open, high, low,
    // volume) has no room above the browse page's compact chart.
    description_->Document.Clear();
    description_->Document.Add(line);
    description_->LoadDocument();
}

void ViewBrowseRealtimeUI::DrawReferenceLines(Control* panel)
{
    // A flat axis places no marker: the level helper draws nothing for it.
    if (vpPrice_ > 0.0f)
        DrawPriceLevel(panel, vpPrice_, vpColour_, false);
}

void ViewBrowseRealtimeUI::CollectPriceTags(std::vector<PriceTag>& tags)
{
    if (vpPrice_ > 0.0f)
        tags.push_back({vpPrice_, vpColour_, vpText_});
}
