#include "source/realtime/warrantrealtimechartui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

WarrantRealtimeChartUI::WarrantRealtimeChartUI(ViewPageframeUI* pageFrame) : CustomRealtimeChartUI(pageFrame) {}

WarrantRealtimeChartUI::~WarrantRealtimeChartUI() = default;

std::unique_ptr<UI> WarrantRealtimeChartUI::CreateInstance() const
{
    return std::make_unique<WarrantRealtimeChartUI>(GetPageFrame());
}

void WarrantRealtimeChartUI::OnCreate(CreateContext* context)
{
    CustomRealtimeChartUI::OnCreate(context);
    for (int n = 0; n < 2; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ViewButton%d", n);
        viewButtons_[n] = Bind<Button>(name);
        if (!viewButtons_[n])
            continue;
        viewButtons_[n]->handlers.onClick = ControlHandlers::Bind(this, &WarrantRealtimeChartUI::ChooseBookMode);
    }
}

void WarrantRealtimeChartUI::ChooseBookMode(Control* button)
{
    for (Button* b : viewButtons_)
        if (b)
            b->Down = b == button;
    if (button != viewButtons_[0] && button != viewButtons_[1])
        return;
    if (FivePriceViewUI* five = fivePrice_.Get(*this)) {
        five->SetMode(button == viewButtons_[0] ? FivePriceViewUI::kModeLadder : FivePriceViewUI::kModeList);
        // The view is laid out anew for its mode: the ladder alone stretches
        // to the buttons, as the trade list does.
        PlaceBook(*five);
    }
}

void WarrantRealtimeChartUI::PlaceBook(FivePriceViewUI& five)
{
    if (!fivePricePanel_)
        return;
    // The book has the half's area above the buttons to itself: laid out for
    // the ladder's part of its layout alone, the ladder would leave a band
    // at the area's foot.
    five.SetLadderFillsView(true);
    five.ResizeTo(fivePricePanel_->Width, fivePricePanel_->Height);
    five.MoveTo(fivePricePanel_->Left, fivePricePanel_->Top);
}

void WarrantRealtimeChartUI::OnVisibleChanged(bool visible)
{
    CustomRealtimeChartUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    const bool first = viewButtons_[0] && viewButtons_[0]->Down;
    ChooseBookMode(first ? viewButtons_[0] : viewButtons_[1]);
}

void WarrantRealtimeChartUI::OnSectionsPlaced()
{
    if (!fivePricePanel_)
        return;
    // The two mode buttons sit right under the book, as designed, and both
    // stay inside this half: the other half lies just below it. Folding the
    // chart's bottom section moves the controls under it down by the
    // section's height, the buttons too, which would put them under the
    // other half's book.
    const int bottom = GetPosition().y + GetClientSize().y;
    int height = 0;
    for (const Button* b : viewButtons_)
        if (b)
            height = std::max(height, b->Height);
    if (height > 0 && fivePricePanel_->Top + fivePricePanel_->Height + height > bottom)
        fivePricePanel_->Height = std::max(0, bottom - height - fivePricePanel_->Top);
    for (Button* b : viewButtons_)
        if (b)
            b->Top = fivePricePanel_->Top + fivePricePanel_->Height;
    if (FivePriceViewUI* five = fivePrice_.Get(*this))
        PlaceBook(*five);
}

void WarrantRealtimeChartUI::HitTestCursor()
{
    if (records_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    CustomRealtimeChartUI::HitTestCursor();
}

void WarrantRealtimeChartUI::UpdateCursorInfo()
{
    CustomRealtimeChartUI::UpdateCursorInfo();
    vpValue_ = 0.0f;
    vpText_.clear();
    const StockInfo* q = GetPageFrame() ? GetPageFrame()->GetStock() : nullptr;
    if (!q || records_.empty())
        return;
    const MinuteRecord& r = *ReadOutRecord();
    const MinuteRecord* heaviest = HeaviestUpTo(r);
    const std::string colourText = StringPreset::GetString(StringId::kVpColour);
    if (heaviest) {
        vpValue_ = heaviest->close;
        vpColour_ = ParseHexColor(colourText);
        vpText_ = PriceText(vpValue_);
    }
    if (!description_)
        return;
    const int divisor = q->volumeDivisor > 0 ? q->volumeDivisor : 1;
    const std::string line = StringPreset::GetString(
        StringId::kChartReadOut, r.time.size() >= 16 ? r.time.substr(11, 5) : std::string(),
        FormatPriceChange(static_cast<float>(q->referencePrice), r.close, true, true, true, false),
        FormatLots(r.volume, divisor), colourText, vpText_);
    if (description_->Document.Count() > 0)
        description_->Document[0] = line;
    else
        description_->Document.Add(line);
    description_->LoadDocument();
}

void WarrantRealtimeChartUI::DrawReferenceLines(Control* panel)
{
    if (vpValue_ > 0.0f)
        DrawPriceLevel(panel, vpValue_, vpColour_, false);
}

void WarrantRealtimeChartUI::CollectPriceTags(std::vector<PriceTag>& tags)
{
    if (vpValue_ > 0.0f)
        tags.push_back({vpValue_, vpColour_, vpText_});
}
