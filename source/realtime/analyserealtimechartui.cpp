/*
 * Turns the page frame's per-minute large trades and the daily candles into bars, titles,
 * reference lines and legend entries on top of the base intraday chart. CopyLargeTrades takes a
 * private copy with its scales, UpdateCursorInfo derives line values, tags and title markup, and
 * the paint handlers work from these stored results. On a visible page, quotes and loaded bars
 * only start a countdown that Update runs down to RefreshLargeTrades, while the large-trade event
 * refreshes at once. titleTexts_ records what the title documents were laid out from, so code that
 * empties them or changes their width has to reset it too.
 */
#include "source/realtime/analyserealtimechartui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/appevents.h"
#include "source/frame/flowcaption.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Indexed by title row: two neighbouring rows share a group, the even one for its total and the
// odd one for its minute figure.
constexpr int kGroupStringIds[AnalyseRealtimeChartUI::kBandTitles] = {
    StringId::kForeignInvestors, StringId::kForeignInvestors, StringId::kInvestmentTrusts,
    StringId::kInvestmentTrusts, StringId::kDealers,          StringId::kDealers};
// The title row each band shows.
constexpr int kBandTitleRows[AnalyseRealtimeChartUI::kBands] = {0, 1, 2, 4};
// The band scale each band's bars are measured against.
constexpr int kBandScaleOf[AnalyseRealtimeChartUI::kBands] = {0, 1, 2, 4};
// The list mode that selects the School panel's second section; every other mode value selects the
// first.
constexpr int kListModeWithoutSchool = 2;


// The negation is done in double because the lowest int32_t has no positive counterpart in an int;
// the clamp then brings the result back into range.
int Magnitude(int32_t v) { return v < 0 ? ClampToInt(-static_cast<double>(v)) : v; }

// The band value a bar shows: first, fourth, second or third.
int32_t BandValue(const ViewPageframeUI::LargeTradeMinute& m, int band)
{
    // Has to agree with TitleValue at kBandTitleRows, or a band's title and bars would show
    // different figures: band 2 has title row 2, net2 in both, and band 3 has title row 4, total
    // in both.
    switch (band) {
    case 0: return m.net1;
    case 1: return m.net4;
    case 2: return m.net2;
    default: return m.total;
    }
}

// The value of title row r: first, second, third for even rows; the fourth for odd ones.
int32_t TitleValue(const ViewPageframeUI::LargeTradeMinute& m, int r)
{
    // Rows 1, 3 and 5 share one value, which is why CopyLargeTrades gives those three scales the
    // same maximum.
    if (r % 2 == 1)
        return m.net4;
    switch (r / 2) {
    case 0: return m.net1;
    case 1: return m.net2;
    default: return m.total;
    }
}

}  // namespace

AnalyseRealtimeChartUI::AnalyseRealtimeChartUI(ViewPageframeUI* pageFrame) : CustomRealtimeChartUI(pageFrame)
{
    // The documents are created once and stay for the page's lifetime; OnUnload only empties them.
    // LayOutBandTitles relies on this and uses them without a null test.
    for (auto& title : titles_)
        title = std::make_unique<HTMLDocument>();
}

AnalyseRealtimeChartUI::~AnalyseRealtimeChartUI() = default;

std::unique_ptr<UI> AnalyseRealtimeChartUI::CreateInstance() const
{
    // The new page shares the page frame but starts with its own empty series, lines and titles.
    return std::make_unique<AnalyseRealtimeChartUI>(GetPageFrame());
}

HTMLDocument* AnalyseRealtimeChartUI::GetBandTitle(int r) const
{
    return r >= 0 && r < kBandTitles ? titles_[static_cast<size_t>(r)].get() : nullptr;
}

SchoolRealtimePanelUI* AnalyseRealtimeChartUI::GetSchoolPanel() const { return school_.Peek(*this); }

bool AnalyseRealtimeChartUI::HasFivePrice()
{
    // An empty code or one without a preset counts as having no five-price area.
    const StockPreset* preset = stockCode_.empty() ? nullptr : StockPreset::Find(stockCode_);
    return preset && (preset->IsListed == 1 || preset->IsListed == 2);
}

void AnalyseRealtimeChartUI::OnCreate(CreateContext* context)
{
    CustomRealtimeChartUI::OnCreate(context);
    legend_ = Bind<ListBox>("InfoListBox");
    checkButton_ = HiddenWidget("CheckButton");
    bandPanel_ = Bind("BigPanel");
    titleViewer_ = HiddenWidget<HTMLViewer>("LargeNameLabel");
    // The lambda reads both panels' Left on each call, so a later layout change is followed. With
    // the band panel at 30 and the chart panel at 20, x = 5 becomes 15.
    if (bandPanel_) {
        // The band panel pans and locks like the chart: its x is taken over
        // to the chart panel's pixels.
        BindChartPointer(bandPanel_,
                         [this](int x) { return x + (bandPanel_->Left - (chartPanel_ ? chartPanel_->Left : 0)); });
        bandPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseRealtimeChartUI::PaintBands);
    }
    if (legend_) {
        legend_->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseRealtimeChartUI::DrawLegendItem);
        legend_->handlers.onMouseUp = ControlHandlers::Bind(this, &AnalyseRealtimeChartUI::OnLegendMouseUp);
        // The items stay empty strings because DrawLegendItem draws them from lines_. Items 2k and
        // 2k + 1 are the check mark and the text of line k.
        legend_->SetItems(std::vector<std::string>(kLegendItems));
        // A narrow column of check marks, the line texts beside them.
        std::vector<int32_t>& widths = legend_->ColumnWidths();
        // Applies only if the list has exactly two columns. With a width of 120 and an item height
        // of 16 they become 16 and 104; the second never goes below 0.
        if (widths.size() == 2) {
            widths[0] = legend_->ItemHeight;
            widths[1] = std::max(0, legend_->Width - legend_->ItemHeight);
        }
    }
}

void AnalyseRealtimeChartUI::OnUnload()
{
    // Reset together with the documents: if the old markup stayed here, the next LayOutBandTitles
    // could find it unchanged and leave the emptied documents blank.
    titleTexts_ = {};
    for (auto& title : titles_) {
        if (!title)
            continue;
        title->ClearOpenElements();
        title->ClearLines();
    }
    CustomRealtimeChartUI::OnUnload();
}

void AnalyseRealtimeChartUI::Update(float dt)
{
    CustomRealtimeChartUI::Update(dt);
    // Zero means that no refresh is pending.
    if (largeTradeCountdown_ <= 0.0f)
        return;
    largeTradeCountdown_ -= dt;
    // Asks the loop to come round again when the rest of the delay is over, so the refresh does
    // not depend on other activity.
    if (largeTradeCountdown_ > 0.0f)
        LoopWake::DueInSeconds(largeTradeCountdown_);
    // The finite test catches a NaN or infinite dt: a NaN fails every comparison with 0 and would
    // otherwise keep the countdown from ever ending.
    if (largeTradeCountdown_ <= 0.0f || !std::isfinite(largeTradeCountdown_)) {
        largeTradeCountdown_ = 0.0f;
        RefreshLargeTrades();
    }
}

void AnalyseRealtimeChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    // The frame's other intraday page may be the one shown: the list mode and
    // the large trades are its, and a hidden page takes both up when shown.
    if (!IsLoaded() || !IsVisible()) {
        CustomRealtimeChartUI::OnEvent(event, handled);
        return;
    }
    switch (event.id) {
    case RTContext::kEventKeyDown: {
        // Read before the base class handles the key, so the test below uses the lock state the
        // key was pressed in.
        const bool locked = IsLocked();
        CustomRealtimeChartUI::OnEvent(event, handled);
        if (!locked || records_.empty() || (event.value != kKeyLeft && event.value != kKeyRight))
            return;
        // The bands' cursor follows the chart's, never past the last minute.
        const int last = static_cast<int>(largeTrades_.size()) - 1;
        // The arrow keys carry the chart's index straight over, unlike the pointer, which is
        // matched by x. With 3 large-trade minutes, cursor index 7 gives 2.
        largeTradeIndex_ = last < 0 ? 0 : ClampInt(cursorIndex_, 0, last);
        // Needed again here because anything the base class laid out for this key still used the
        // old large-trade index.
        LayOutBandTitles();
        return;
    }
    case kEventListMode:
        SplitFivePriceArea(event.value != kListModeWithoutSchool);
        *handled = true;
        return;
    case kEventQuoteRefreshed:
    case kEventBarsLoaded:
        // Each further quote sets the full delay again, so a burst ends in one refresh 0.1 s after
        // its last event. The event still goes on to the base class below.
        if (expandButton_ && expandButton_->Visible)
            largeTradeCountdown_ = kLargeTradeDelay;
        break;
    case kEventLargeTrades:
        // The series itself has changed, so there is no wait; a countdown already running is left
        // to finish.
        RefreshLargeTrades();
        *handled = true;
        return;
    default:
        break;
    }
    CustomRealtimeChartUI::OnEvent(event, handled);
}

void AnalyseRealtimeChartUI::Relayout()
{
    // The titles are laid out for the viewer's width, which a new size changes.
    titleTexts_ = {};
    CustomRealtimeChartUI::Relayout();
    CoverFivePriceArea(school_.Get(*this));
    // Reads the current mode directly and applies the same test as the list mode event, so a page
    // that missed the event while hidden still gets the right section.
    SplitFivePriceArea(ViewStockUI::CurrentMode != kListModeWithoutSchool);
}

void AnalyseRealtimeChartUI::SplitFivePriceArea(bool first) { SelectSchoolSection(school_.Get(*this), first); }

void AnalyseRealtimeChartUI::Reload()
{
    CustomRealtimeChartUI::Reload();
    if (SchoolRealtimePanelUI* school = school_.Get(*this)) {
        // The panel receives the stock even on a hidden page, so it is already on the right one
        // when it is shown.
        school->SetStock(stockCode_);
        // A hidden page keeps the panel hidden; showing the page shows it.
        if (IsVisible())
            school->SetVisible(true);
    }
}

void AnalyseRealtimeChartUI::ClearData()
{
    CustomRealtimeChartUI::ClearData();
    largeTrades_.clear();
    largeTradeIndex_ = 0;
    bandScales_.fill(0);
    largeTradeCountdown_ = 0.0f;
    // Clearing the name is enough to hide a line. The shown flag is kept on purpose of the data's
    // independence from it: a line switched off in the legend stays off for the next stock.
    for (ReferenceLine& line : lines_) {
        line.name.clear();
        line.value = 0.0f;
    }
}

void AnalyseRealtimeChartUI::CopyLargeTrades()
{
    largeTrades_.clear();
    // Zeroed first because the loop only raises the scales; without a page frame the series stays
    // empty and the scales stay 0.
    bandScales_.fill(0);
    if (ViewPageframeUI* frame = GetPageFrame())
        largeTrades_ = frame->GetLargeTrades();
    // Each scale is the largest magnitude in the series, indexed by title row. Values of 120, -300
    // and 50 give 300, so a bar of -300 fills its half of the band and one of 120 reaches 40 % of
    // the other half.
    for (const LargeTradeMinute& m : largeTrades_) {
        bandScales_[0] = std::max(bandScales_[0], Magnitude(m.net1));
        bandScales_[2] = std::max(bandScales_[2], Magnitude(m.net2));
        bandScales_[4] = std::max(bandScales_[4], Magnitude(m.total));
        // Every minute of the frame's series carries all four values.
        for (size_t n : {size_t{1}, size_t{3}, size_t{5}})
            bandScales_[n] = std::max(bandScales_[n], Magnitude(m.net4));
    }
    // A new series can be shorter than the one the cursor was set on.
    largeTradeIndex_ = largeTrades_.empty() ? 0 : ClampInt(largeTradeIndex_, 0, static_cast<int>(largeTrades_.size()) - 1);
}

void AnalyseRealtimeChartUI::RefreshLargeTrades()
{
    // The copy comes first because the read-out lays out the titles from largeTrades_ and its
    // clamped index.
    CopyLargeTrades();
    UpdateCursorInfo();
}

void AnalyseRealtimeChartUI::LoadData()
{
    // Tested before the base class loads, while records_ still tells whether the page was empty.
    // With records present the series is left alone, and RefreshLargeTrades is what renews it.
    if (records_.empty())
        CopyLargeTrades();
    CustomRealtimeChartUI::LoadData();
}

float AnalyseRealtimeChartUI::MinuteX(int32_t offset) const
{
    // Sixty units of offset make one item width, and the result counts from the chart panel's left
    // edge. Offset 90 with an item width of 4 and a scroll of -2 gives 90 * 4 / 60 - 2 = 4.
    return static_cast<float>(offset) * itemWidth_ / 60.0f + scrollOffset_;
}

void AnalyseRealtimeChartUI::HitTestCursor()
{
    // Without records or with a negative pointer coordinate both cursors stay where they are, and
    // the base class's hit test is skipped too.
    if (records_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    // The bands' minute first: the base's hit test ends with the read-out,
    // which then shows both cursors.
    HitTestLargeTrades();
    CustomRealtimeChartUI::HitTestCursor();
}

void AnalyseRealtimeChartUI::HitTestLargeTrades()
{
    if (largeTrades_.empty())
        return;
    const float w = static_cast<float>(GetViewportWidth());
    // A quarter of the item width to each side matches the filled bars in PaintBands, which reach
    // itemWidth_ / 4 left and right of their centre.
    const float half = itemWidth_ * 0.25f;
    const int hit =
        ChartCursor::PickItem(static_cast<float>(cursor_.GetPointerX()), static_cast<int>(largeTrades_.size()), half,
                              w, [this](int i) { return MinuteX(largeTrades_[static_cast<size_t>(i)].offset); });
    // A miss keeps the last minute, so the band cursor does not jump while the pointer is between
    // bars.
    if (hit >= 0)
        largeTradeIndex_ = hit;
}

void AnalyseRealtimeChartUI::UpdateCursorInfo()
{
    CustomRealtimeChartUI::UpdateCursorInfo();
    // Without a read-out record or a heaviest minute the VP line keeps its last value until
    // ClearData removes it.
    if (const MinuteRecord* r = ReadOutRecord()) {
        if (const MinuteRecord* heaviest = HeaviestUpTo(*r)) {
            ReferenceLine& vp = lines_[0];
            vp.name = "VP";
            vp.value = heaviest->close;
            vp.colour = Color::Pack(ParseHexColor(StringPreset::GetString(StringId::kVpColour)));
        }
    }
    // The five-day values must be set before the loop below, which formats every named line's tag
    // from its value.
    UpdateFiveDayLines();
    for (ReferenceLine& line : lines_)
        if (!line.name.empty())
            line.tag = PriceText(line.value);
    // The legend sits directly under the description text, so it moves as that text grows or
    // shrinks.
    if (legend_ && description_)
        legend_->Top = description_->Top + description_->GetContentHeight();
    LayOutBandTitles();
}

void AnalyseRealtimeChartUI::UpdateFiveDayLines()
{
    ReferenceLine& live = lines_[1];
    ReferenceLine& past = lines_[2];
    GameCenter* center = GameCenter::Get();
    // s5 sums all the closes read, s4 leaves out the first and oldest. Closes of 10, 11, 12, 13
    // and 14 give 60 and 50, so the past average is 12; with a last price of 15 the live one is
    // (50 + 15) / 5 = 13.
    double s5 = 0.0, s4 = 0.0;
    int read = 0;
    // Just after a stock change the list may still hold the previous
    // stock's candles: those give no line at all.
    const std::string owner = center ? center->CandleSymbol(GameCenter::kCandleDay) : std::string();
    // A list that names no owner is accepted; only one that names another stock is turned down.
    if (center && (owner.empty() || owner == stockCode_)) {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        const int32_t count = list.Count();
        for (int32_t i = std::max(0, count - 5); i < count; ++i) {
            // One candle at a time under the list's lock; a list emptied in
            // between ends the walk short.
            RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(i));
            if (!candle)
                break;
            s5 += candle->close;
            if (read > 0)
                s4 += candle->close;
            ++read;
        }
    }
    const StockInfo* q = GetPageFrame() ? GetPageFrame()->GetStock() : nullptr;
    // Covers a short history, another stock's list and a walk cut short alike: both lines go,
    // since dividing a partial sum by 5 would give too low an average.
    if (read != 5) {
        live.value = 0.0f;
        past.value = 0.0f;
        live.name.clear();
        past.name.clear();
        return;
    }
    const uint32_t yellow = Color::Pack(kYellow);
    past.name = StringPreset::GetString(StringId::kFiveDay);
    past.value = static_cast<float>(s5 / 5.0);
    past.colour = yellow;
    // The live average takes today's last price in place of the oldest
    // close: without a quote there is none.
    if (!q) {
        live.value = 0.0f;
        live.name.clear();
        return;
    }
    live.name = StringPreset::GetString(StringId::kLiveFiveDay);
    live.value = static_cast<float>((s4 + q->lastPrice) / 5.0);
    live.colour = yellow;
}

std::string AnalyseRealtimeChartUI::BandTitleText(int r) const
{
    if (largeTrades_.empty() || r < 0 || r >= kBandTitles)
        return std::string();
    const int last = static_cast<int>(largeTrades_.size()) - 1;
    // Unlocked, the title shows the newest minute; locked, it shows the one under the band cursor.
    // The clamp keeps the index inside the series.
    const int index = IsLocked() ? ClampInt(largeTradeIndex_, 0, last) : last;
    const int32_t v = TitleValue(largeTrades_[static_cast<size_t>(index)], r);
    // The colour alone carries the sign, because the number is formatted from its magnitude: -250
    // appears in green as 250, and 0 is white.
    const char* colour = v >= 1 ? "#ff3e27" : (v < 0 ? "#31a931" : "#ffffff");
    return "<b>" + StringPreset::GetString(r % 2 == 0 ? StringId::kTotalPrefix : StringId::kMinutePrefix) +
           StringPreset::GetString(kGroupStringIds[r]) + StringPreset::GetString(StringId::kNetSuffix) +
           "<font color=\"" + colour + "\"> " + StringPreset::GetString(StringId::kFormatNumber, Magnitude(v)) +
           "</font></b>";
}

void AnalyseRealtimeChartUI::LayOutBandTitles()
{
    // Without a viewer the texts stay empty, so nothing is loaded into the documents.
    std::array<std::string, kBandTitles> texts;
    if (titleViewer_)
        for (int r = 0; r < kBandTitles; ++r)
            texts[static_cast<size_t>(r)] = BandTitleText(r);
    // The read-out follows every pointer move; the titles change only with
    // the minute's figures.
    if (texts == titleTexts_)
        return;
    titleTexts_ = texts;
    // All documents are emptied even if only one text changed, because the loop below loads every
    // text that isn't empty again.
    for (auto& title : titles_) {
        title->ClearOpenElements();
        title->ClearLines();
        title->contentHeight = 0;
    }
    for (int r = 0; r < kBandTitles; ++r)
        if (!texts[static_cast<size_t>(r)].empty())
            FlowCaption::Load(titleViewer_, titles_[static_cast<size_t>(r)].get(), {texts[static_cast<size_t>(r)]});
}

void AnalyseRealtimeChartUI::DrawPriceOverlay(Control* panel) { DrawAverageLine(panel); }

void AnalyseRealtimeChartUI::DrawReferenceLines(Control* panel)
{
    for (int k = 0; k < kLines; ++k) {
        const ReferenceLine& line = lines_[static_cast<size_t>(k)];
        // A line without a price (fewer than five candles) has no level.
        if (!line.shown || line.name.empty() || !(line.value > 0.0f))
            continue;
        DrawPriceLevel(panel, line.value, Color::FromPacked(line.colour), k == 2);
    }
}

void AnalyseRealtimeChartUI::CollectPriceTags(std::vector<PriceTag>& tags)
{
    // Uses the same conditions as DrawReferenceLines, so a price tag appears only for a line that
    // is drawn. Change both together.
    for (const ReferenceLine& line : lines_)
        if (line.shown && !line.name.empty() && line.value > 0.0f)
            tags.push_back({line.value, Color::FromPacked(line.colour), line.tag});
}

bool AnalyseRealtimeChartUI::DrawLegendItem(Control*, int item, const ShapeRect& rect)
{
    if (!legend_ || item < 0 || item >= kLegendItems)
        return true;
    const ReferenceLine& line = lines_[static_cast<size_t>(item / 2)];
    if (line.name.empty())
        return true;
    Canvas& canvas = legend_->GetCanvas();
    const Color colour = Color::FromPacked(line.colour);
    const int h = legend_->ItemHeight;
    if (item % 2 == 1) {
        TextStyle style = legend_->Font;
        style.textColor = colour;
        style.hAlign = TextStyle::AlignLeft;
        style.vAlign = TextStyle::VAlignCenter;
        canvas.SetTextStyle(style);
        // The text is centred vertically on this point, hence half the item height.
        canvas.MoveTo(rect.left, rect.top + h / 2);
        canvas.TextOut(line.name + ": " + line.tag);
        return true;
    }
    // The mark takes 80 % of the row and is centred in it: a height of 20 gives a side of 16 with
    // 2 pixels above and below.
    const int side = ClampToInt(std::trunc(0.8 * h));
    canvas.SetPenColor(colour);
    canvas.MoveTo(rect.left, rect.top + (h - side) / 2);
    // Only a BitButton has glyphs to lend. With another kind of control, none at all or a glyph
    // without an image, a filled or outlined square stands in for the mark.
    auto* check = dynamic_cast<BitButton*>(checkButton_);
    const Glyph* glyph = check ? (line.shown ? &check->Glyph : &check->DownGlyph) : nullptr;
    if (glyph && glyph->image) {
        canvas.DrawGlyphSized(side, side, *glyph, true);
    } else if (line.shown) {
        canvas.FillRect(side, side);
    } else {
        canvas.Rectangle(side, side);
    }
    return true;
}

void AnalyseRealtimeChartUI::OnLegendMouseUp(Control*, int, int x, int y)
{
    if (!legend_)
        return;
    const int item = legend_->ItemAtPoint(x, y);
    // Only the even items, the check marks, switch a line; a click on the text or outside the
    // items does nothing.
    if (item < 0 || item >= kLegendItems || item % 2 != 0)
        return;
    ReferenceLine& line = lines_[static_cast<size_t>(item / 2)];
    // Only the flag changes here; the value and tag stay current, so the line can return without a
    // new calculation.
    line.shown = !line.shown;
}

void AnalyseRealtimeChartUI::PaintBands(Control*)
{
    Control* panel = bandPanel_;
    if (!panel || !chartPanel_)
        return;
    // Horizontal positions start at the chart panel's left edge, not the band panel's, so a bar
    // stands under its minute in the chart.
    const float x0 = static_cast<float>(chartPanel_->Left);
    const float top = static_cast<float>(panel->Top);
    const float right = static_cast<float>(panel->Left + panel->Width);
    const float W = right - x0;
    const int T = panel->Height;
    SetDrawColor(&kGrid);
    DrawLine(x0, top, x0, top + T, 1.0f);
    ViewPageframeUI* frame = GetPageFrame();
    if (largeTrades_.empty() || !frame || frame->IsNoData()) {
        PaintNoDataOver(panel);
        return;
    }
    // Whole pixels: a height of 203 gives four bands of 50 and leaves 3 pixels at the bottom. With
    // a title height of 14 each plot is then 36 high.
    const int bandHeight = T / kBands;
    const int titleHeight = titleViewer_ ? titleViewer_->Height : 0;
    const float A = static_cast<float>(bandHeight - titleHeight);
    // Bars are filled once they are wider than 2 pixels, that is from an item width above 4;
    // narrower ones become single lines.
    const bool filled = itemWidth_ * 0.5f > 2.0f;
    // Vertices of all bands are gathered and drawn after the loop, in one call for each kind, so
    // the bars lie over the grid, scales and titles.
    std::vector<ColoredVertex> bars;
    std::vector<ColoredVertex> lines;
    for (int k = 0; k < kBands; ++k) {
        const float plotTop = top + static_cast<float>(k * bandHeight + titleHeight);
        const float middle = plotTop + A / 2.0f;
        SetDrawColor(&kWhite);
        DrawLine(x0, middle, x0 + W, middle, 1.0f);
        SetDrawColor(&kGrid);
        DrawLine(x0, plotTop, x0 + W, plotTop, 1.0f);
        DrawLine(x0, plotTop + A, x0 + W, plotTop + A, 1.0f);
        const int scale = bandScales_[static_cast<size_t>(kBandScaleOf[k])];
        // One label paints both ends of every band's scale. Its caption is replaced before each
        // paint, and the offset is the wanted top minus the label's own; the lower figure also
        // subtracts the label's height to stand on the plot's bottom edge.
        if (numLabel_) {
            numLabel_->Font.textColor = kWhite;
            numLabel_->Caption = StringPreset::GetString(StringId::kFormatInt, scale);
            PaintControlMoved(numLabel_, 0, ClampToInt(static_cast<double>(plotTop)) - numLabel_->Top);
            numLabel_->Caption = StringPreset::GetString(StringId::kFormatInt, -scale);
            PaintControlMoved(numLabel_, 0,
                              ClampToInt(static_cast<double>(plotTop + A)) - numLabel_->Height - numLabel_->Top);
        }
        if (titleViewer_)
            FlowCaption::Paint(titleViewer_, titles_[static_cast<size_t>(kBandTitleRows[k])].get(),
                               ClampToInt(static_cast<double>(plotTop)) - titleHeight);
        // A band whose values are all 0 has nothing to scale its bars by.
        if (scale <= 0)
            continue;
        for (const LargeTradeMinute& m : largeTrades_) {
            const float x = MinuteX(m.offset);
            // Judged by the bar's centre, so a bar goes as a whole once its centre leaves the
            // plot.
            if (x < 0.0f || x > W)
                continue;
            const int32_t v = BandValue(m, k);
            if (v == 0)
                continue;
            // Dividing as double keeps the fraction that int division would drop. A value of 150
            // with scale 300 and a plot height of 36 gives 9 pixels up from the middle; a negative
            // value gives a negative height and so a bar downwards.
            const float h = static_cast<float>(static_cast<double>(v) / scale * A / 2.0);
            const Color& c = v > 0 ? kRise : kFall;
            const float ax = x0 + x;
            if (filled) {
                const float l = ax - itemWidth_ / 4.0f, r = ax + itemWidth_ / 4.0f;
                const float y = middle - h;
                // Two triangles that share the diagonal make up the rectangle between the middle
                // line and y.
                const float corners[6][2] = {{l, middle}, {r, middle}, {l, y}, {r, middle}, {r, y}, {l, y}};
                for (const auto& p : corners)
                    bars.push_back(MakeColoredVertex(p[0], p[1], c));
            } else {
                lines.push_back(MakeColoredVertex(ax, middle, c));
                lines.push_back(MakeColoredVertex(ax, middle - h, c));
            }
        }
    }
    if (!bars.empty())
        DrawColoredTriangles(bars);
    if (!lines.empty())
        DrawColoredLines(lines, 1.0f);
    // The cursor line comes last so that it crosses all bands on top of the bars, and only while
    // the cursor is locked.
    if (IsLocked() && largeTradeIndex_ >= 0 && largeTradeIndex_ < static_cast<int>(largeTrades_.size())) {
        const float x = x0 + MinuteX(largeTrades_[static_cast<size_t>(largeTradeIndex_)].offset);
        SetDrawColor(&kWhite);
        DrawLine(x, top, x, top + T, 1.0f);
    }
}
