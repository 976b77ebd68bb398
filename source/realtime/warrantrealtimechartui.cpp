#include "source/realtime/warrantrealtimechartui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/shell/layoutfitting.h"
#include "source/shell/screendrawing.h"
#include "source/shell/viewpageframeui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Color kTagText{0.1f, 0.1f, 0.1f, 1.0f};

}  // namespace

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
        YRObject* object = GetProject().FindObject(name);
        viewButtons_[n] = object ? dynamic_cast<Button*>(object->GetControl()) : nullptr;
        if (!viewButtons_[n])
            continue;
        viewButtons_[n]->handlers.listener = this;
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
    if (FivePriceViewUI* five = fivePrice_.Get(*this))
        five->SetMode(button == viewButtons_[0] ? FivePriceViewUI::kModeLadder : FivePriceViewUI::kModeList);
}

void WarrantRealtimeChartUI::OnVisibleChanged(bool visible)
{
    CustomRealtimeChartUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    const bool first = viewButtons_[0] && viewButtons_[0]->Down;
    ChooseBookMode(first ? viewButtons_[0] : viewButtons_[1]);
}

void WarrantRealtimeChartUI::Relayout()
{
    CustomRealtimeChartUI::Relayout();
    FivePriceViewUI* five = fivePrice_.Get(*this);
    if (!five || !fivePricePanel_)
        return;
    five->ResizeTo(fivePricePanel_->Width, fivePricePanel_->Height);
    five->MoveTo(fivePricePanel_->Left, fivePricePanel_->Top);
}

void WarrantRealtimeChartUI::HitTestCursor()
{
    if (records_.empty() || pointerX_ < 0 || pointerY_ < 0)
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
    const int index = IsLocked() ? ClampInt(cursorIndex_, 0, static_cast<int>(records_.size()) - 1)
                                 : static_cast<int>(records_.size()) - 1;
    const MinuteRecord& r = records_[static_cast<size_t>(index)];
    const MinuteRecord* heaviest = nullptr;
    for (const MinuteRecord& m : records_) {
        if (m.seconds > r.seconds)
            break;
        if (m.volume > 0 && (!heaviest || m.volume > heaviest->volume))
            heaviest = &m;
    }
    const std::string colourText = StringPreset::GetString(kVpColourStringId);
    if (heaviest) {
        vpValue_ = heaviest->close;
        vpColour_ = ParseHexColor(colourText);
        char text[64];
        std::snprintf(text, sizeof text, priceFormat_.c_str(), static_cast<double>(vpValue_));
        vpText_ = text;
    }
    if (!description_)
        return;
    const int divisor = q->volumeDivisor > 0 ? q->volumeDivisor : 1;
    const std::string line = StringPreset::GetString(
        kReadOutStringId, r.time.size() >= 16 ? r.time.substr(11, 5) : std::string(),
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
    if (!panel || !(vpValue_ > 0.0f))
        return;
    const double span = topPrice_ - bottomPrice_;
    if (!(span > 0.0) || !std::isfinite(span))
        return;
    const float W = static_cast<float>(panel->Width);
    const int H = panel->Height;
    const int y = ClampToInt(std::trunc((topPrice_ - vpValue_) * H / span));
    const int c = std::max(0, std::min(y, H));
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    if (y >= 0 && y <= H) {
        SetDrawColor(&vpColour_);
        DrawLine(left, top + y, left + W, top + y, 1.0f);
    }
    if (!numLabel_)
        return;
    const int labelTop = panel->Top + c - numLabel_->Height / 2;
    SetDrawColor(&vpColour_);
    FillRect(static_cast<float>(numLabel_->Left), static_cast<float>(labelTop), static_cast<float>(numLabel_->Width),
             static_cast<float>(numLabel_->Height));
    numLabel_->Caption = vpText_;
    numLabel_->Font.textColor = kTagText;
    PaintControlMoved(numLabel_, 0, labelTop - numLabel_->Top);
}
