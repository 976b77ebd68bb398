/*
 * Narrows the AnalyseKUI screen to one period and one data source. Selecting a period arms the
 * candles timer; when it runs out, Update either asks GameCenter for candles or marks the chart
 * dirty, and the message that candles have come marks it dirty too. The next Update then rebuilds,
 * and BuildDailyBars turns the candle list into bars. Since base class code may choose another
 * period or reset the daily flag, the overrides set both again after it has run.
 */
#include "source/charts/warrantkchartui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "source/frame/appevents.h"
#include "source/frame/panelexpander.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"

#include <cctype>

namespace {

// Only the first count characters are looked at: with a count of 8, "123456789" passes and
// "1234-567" fails at its fifth character. The cast is needed because isdigit is undefined for
// negative char values.
bool IsDigits(const std::string& text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

}  // namespace

WarrantKChartUI::WarrantKChartUI(ViewPageframeUI* frame) : AnalyseKUI(frame, false) {}

WarrantKChartUI::~WarrantKChartUI() = default;

std::unique_ptr<UI> WarrantKChartUI::CreateInstance() const { return std::make_unique<WarrantKChartUI>(frame_); }

const std::vector<std::string>& WarrantKChartUI::WidenedNames()
{
    static const std::vector<std::string> names = {"BgPanel",       "ChartPanel",    "VolumePanel",
                                                   "MousePanel",    "FilterPanel",   "SeperatePanel",
                                                   "SubDescriptionViewer0", "SubDescriptionViewer1",
                                                   "MoveScrollBar"};
    return names;
}

const std::vector<std::string>& WarrantKChartUI::ShiftedNames()
{
    static const std::vector<std::string> names = {"ZoomScrollBar", "ZoomLabel", "NumLabel"};
    return names;
}

// A name the layout lacks is passed over without a word. Any property other than "Width" moves
// Left, while the stored value is looked up under the name as given, so only these two names keep
// control and layout in step.
void WarrantKChartUI::MoveEdge(const std::string& name, const char* property, int delta)
{
    YRObject* object = GetProject().FindObject(name);
    Control* control = object ? object->GetControl() : nullptr;
    if (!control)
        return;
    int32_t& value = std::string(property) == "Width" ? control->Width : control->Left;
    value += delta;
    if (Property* stored = object->PropertyNamed(property))
        stored->SetInt(value);
}

void WarrantKChartUI::OnCreate(CreateContext* context)
{
    AnalyseKUI::OnCreate(context);
    if (!bgPanel_)
        return;
    // Taken once before the loops, because BgPanel is itself among the widened names. A panel 1200
    // wide gives 270: the panels grow by 270 and the controls to their right move by 270, so the
    // gaps between them stay.
    const int d = kDesignWidth - bgPanel_->Width;
    for (const std::string& name : WidenedNames())
        MoveEdge(name, "Width", d);
    for (const std::string& name : ShiftedNames())
        MoveEdge(name, "Left", d);
    SetDesignSize(kDesignWidth, bgPanel_->Height);
}

void WarrantKChartUI::OnSize(int width, int height)
{
    // The old expander is dropped before the base class fits the layout and the folding is done
    // afresh afterwards, so it starts from the newly fitted positions.
    topCollapser_.reset();
    AnalyseKUI::OnSize(width, height);
    FoldTopPanel(topCollapser_, false);
    // Hidden and flattened at every size, since a fit starts again from the layout's stored
    // values.
    if (funcPanel_) {
        funcPanel_->Hide();
        funcPanel_->Height = 0;
    }
    for (Button* button : funcButtons_)
        if (button)
            button->Hide();
}

void WarrantKChartUI::ForceDaily()
{
    dailyOnly_ = true;
    UpdatePeriodButtons();
}

void WarrantKChartUI::OnVisibleChanged(bool visible)
{
    if (visible && IsLoaded()) {
        // Saved before anything below changes them. The base call further down may select the
        // instrument and with it a period and an indicator, so saving later would keep the wrong
        // values.
        savedPeriod_ = period_;
        dailyOnly_ = true;
        period_ = kPeriodDay;
        savedIndicator_ = GetSelectedIndicator();
    } else if (!visible) {
        // -1 means nothing was saved, so hiding without an earlier loaded showing restores
        // nothing. The values go back before the base class handles the hiding.
        if (savedPeriod_ >= 0)
            period_ = savedPeriod_;
        if (savedIndicator_ >= 0)
            SetSelectedIndicator(savedIndicator_);
        savedPeriod_ = savedIndicator_ = -1;
    }
    AnalyseKUI::OnVisibleChanged(visible);
    // Selecting the warrant read the instrument's kind afresh.
    if (visible && IsLoaded())
        ForceDaily();
}

void WarrantKChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!handled || !IsVisible())
        return;
    // Only marks the chart; Update does the rebuilding, so several messages between two updates
    // cost one rebuild. A hidden page has already returned above.
    if (event.id == GameCenter::kMsgWarrantCandles) {
        dirty_ = true;
        *handled = true;
        return;
    }
    AnalyseKUI::OnEvent(event, handled);
    // The base class has just handled the event and may have changed the daily flag, so it is set
    // again afterwards.
    if (event.id == kEventDailyReset || event.id == kEventStockSelected)
        ForceDaily();
}

void WarrantKChartUI::SelectPeriod(Control*)
{
    // Selecting an instrument reads its kind afresh and selects its period
    // again: whatever it says, a warrant has day bars only.
    period_ = kPeriodDay;
    ForceDaily();
    offeredOverlays_ = {0, 1};
    for (CheckBox* box : overlayBoxes_)
        if (box)
            box->Hide();
    // This selection is shared with the other K-line screens, which is why showing saves it and
    // hiding puts it back.
    SetSelectedIndicator(0);
    // Arms the timer that Update counts down; without it no candles would be requested for the
    // newly selected warrant.
    dataTimers_[kTimerCandles] = kSoon;
    LayoutIndicatorButtons();
    HighlightButton(funcButtons_[0]);
}

// Empty, so the two overlays forced by SelectPeriod are not stored as a choice.
void WarrantKChartUI::SaveOverlays(bool) {}

void WarrantKChartUI::Update(float dt)
{
    // Only the candles timer: the K-line screen's other lists are not a
    // warrant's.
    CustomUI::Update(dt);
    float& timer = dataTimers_[kTimerCandles];
    // Zero means idle, so the timer fires once for each arming. With 0.5 left and a dt of 0.2 it
    // falls to 0.3, and the loop is asked to wake in 0.3 seconds; otherwise an idle loop might not
    // run when it is due.
    if (timer > 0) {
        timer -= dt;
        if (timer > 0.0f)
            LoopWake::DueInSeconds(timer);
        if (timer <= 0) {
            timer = 0;
            GameCenter* center = GameCenter::Get();
            // With nothing to ask for, or candles already there, a redraw is enough. Otherwise the
            // request is sent and the chart waits for kMsgWarrantCandles.
            if (code_.empty() || !center || center->WarrantCandleList().Count() > 0)
                dirty_ = true;
            else
                center->RequestWarrantCandles(code_, kRequestCount);
        }
    }
    // Cleared before the rebuild, so a mark set during it survives to the next update.
    if (dirty_) {
        dirty_ = false;
        Rebuild();
    }
}

bool WarrantKChartUI::BuildDailyBars()
{
    bars_.clear();
    GameCenter* center = GameCenter::Get();
    // Without a GameCenter the result is an empty set of bars, still reported as built.
    if (!center)
        return true;
    GCArray<GameCenter::WarrantCandle>& candles = center->WarrantCandleList();
    int previousYear = 0;
    int previousMonth = 0;
    for (int i = 0; i < candles.Count(); ++i) {
        RefPtr<GameCenter::WarrantCandle> candle;
        {
            // The count is tested again under the lock, as the list may have shrunk since the
            // loop's own test. The RefPtr keeps the candle alive once the lock is released, so the
            // bar is filled outside it.
            CS_Lock::Guard guard(candles.Lock());
            if (i >= candles.Count())
                break;
            candle = candles.Get(static_cast<uint32_t>(i));
        }
        // A date that is not eight digits cannot be placed: the candle is left out.
        if (!candle || !IsDigits(candle->key, 8))
            continue;
        KLineBar bar = DatedBar(candle->key, false, previousYear, previousMonth);
        bar.open = candle->open;
        bar.high = candle->high;
        bar.low = candle->low;
        bar.close = candle->close;
        bar.volume = candle->volume;
        bars_.push_back(std::move(bar));
    }
    UpdateLastBar();
    return true;
}
