/*
 * Runs a panel about one stock: a grid of chip figures with the day's net buying, a list of
 * averages coloured against the price, and labels for the balance of trading. SetStock stores the
 * code, and the refresh methods look up the services' records by it each time. Events either
 * refresh the grid and the averages at once or set windPending_, which Update works off. The
 * refreshed texts and colours are kept in members, and the two draw handlers read those without
 * asking the services. The panel's height follows whichever of its two sections is expanded.
 */
#include "source/realtime/schoolrealtimepanelui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/minuterow.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {



// to_string brings its own minus, so a plus is added above zero and 0 stays bare.
std::string Signed(int value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Gives null when there is no feed, no code, no subscription, or one of another type. Callers look
// the stock up for each use and don't keep the pointer.
BrisvaneStock* FeedStock(const std::string& code)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed || code.empty())
        return nullptr;
    return dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
}

const Color& SignColor(int64_t value)
{
    if (value > 0)
        return kRiseDec4;
    if (value < 0)
        return kFallDec4;
    return kWhite;
}

// The text shows the value divided by unit, but the colour follows the undivided value: -300 with
// a unit of 1000 reads "+0" in the falling colour. The unit must not be 0, and the format must
// take exactly one int.
void SetLabel(Label* label, const char* format, int64_t value, int unit)
{
    if (!label)
        return;
    char text[48];
    std::snprintf(text, sizeof text, format, ClampToInt(static_cast<double>(value / unit)));
    label->Caption = text;
    label->Font.textColor = SignColor(value);
}

}  // namespace

std::string& AppendInt(std::string& text, int& value) { return AppendValue<int>(text, value); }

SchoolRealtimePanelUI::SchoolRealtimePanelUI() : CustomUI("SchoolRealtimePanelUI")
{
    // The averages stay black until UpdateAverageColours has something to compare.
    for (Color& color : averageColors_)
        color = kBlack;
}

SchoolRealtimePanelUI::~SchoolRealtimePanelUI() = default;

std::unique_ptr<UI> SchoolRealtimePanelUI::CreateInstance() const
{
    return std::make_unique<SchoolRealtimePanelUI>();
}

void SchoolRealtimePanelUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    averageList_ = Bind<ListBox>("MAListBox");
    infoList_ = Bind<ListBox>("InfoListBox");
    updateLabel_ = Bind<Label>("UpdateLabel");
    // The control names count from 1 and the arrays from 0. UpdateWind puts the total in slot 0
    // and the last minute, in brackets, in slot 1.
    for (int n = 1; n <= 2; ++n) {
        windPower_[n - 1] = Bind<Label>("WindPowerLabel" + std::to_string(n));
        windSpeed_[n - 1] = Bind<Label>("WindSpeedLabel" + std::to_string(n));
    }
    if (averageList_)
        averageList_->handlers.onDrawItem = ControlHandlers::Bind(this, &SchoolRealtimePanelUI::DrawAverageItem);
    if (infoList_)
        infoList_->handlers.onDrawItem = ControlHandlers::Bind(this, &SchoolRealtimePanelUI::DrawInfoItem);
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
}

// Calls Release on each expander before destroying it. Sections that don't exist are passed over,
// so calling it twice does no harm.
void SchoolRealtimePanelUI::ReleaseSections()
{
    for (auto* section : {&firstSection_, &secondSection_}) {
        if (*section)
            (*section)->Release();
        section->reset();
    }
}

void SchoolRealtimePanelUI::OnUnload()
{
    quote_.reset();
    ReleaseSections();
}

// The expanders are made anew because each is given its panel's height, which is right only once
// the base class has resized the controls.
void SchoolRealtimePanelUI::OnSize(int width, int height)
{
    // Asked before the release, since without a first section the answer is true whatever was
    // showing.
    const bool first = IsFirstSectionShown();
    ReleaseSections();
    CustomUI::OnSize(width, height);
    auto section = [this](const char* name) -> std::unique_ptr<PanelExpander> {
        YRObject* object = GetProject().FindObject(name);
        Control* panel = object ? object->GetControl() : nullptr;
        if (!panel)
            return nullptr;
        return std::make_unique<PanelExpander>(this, object, panel->Height, false);
    };
    firstSection_ = section("BgPanel1");
    secondSection_ = section("BgPanel2");
    SelectSection(first);
}

// Without a first section the answer is true, which makes the first the default when OnSize runs
// for the first time.
bool SchoolRealtimePanelUI::IsFirstSectionShown() const { return !firstSection_ || firstSection_->IsExpanded(); }

void SchoolRealtimePanelUI::CoverArea(const Control& area, int top)
{
    ResizeTo(area.Width, area.Height);
    MoveTo(area.Left, top);
}

// Gives the page below the rest of the area. With the area at 10 and 600 high, this panel 150 high
// and top at 10, it gets 450 starting at 160, which ends at the area's own bottom of 610. The
// height stops at 0 when nothing is left.
void SchoolRealtimePanelUI::FitBelow(CustomUI& below, const Control& area, int top) const
{
    const int height = GetClientSize().y;
    below.ResizeTo(area.Width, std::max(0, area.Top + area.Height - height - top));
    below.MoveTo(area.Left, height + top);
}

// Expands one section and folds the other, then fits the background and the client size to the
// expanded one. FitBelow reads that size, so a page below has to be fitted again after a switch.
void SchoolRealtimePanelUI::SelectSection(bool first)
{
    if (!bgPanel_)
        return;
    // Kept and put back below, so the panel's place doesn't depend on what the expanding and the
    // new height do to it.
    const int top = bgPanel_->Top;
    if (firstSection_) {
        firstSection_->SetExpanded(first);
        if (firstSection_->IsExpanded())
            bgPanel_->Height = firstSection_->GetHeight();
    }
    if (secondSection_) {
        secondSection_->SetExpanded(!first);
        if (secondSection_->IsExpanded())
            bgPanel_->Height = secondSection_->GetHeight();
    }
    bgPanel_->Top = top;
    SetClientSize(bgPanel_->Width, bgPanel_->Height);
}

// The code is stored first because the calls below read it. The old net buying needs no clearing
// here: amountCode_ names the stock it belongs to, and UpdateInfoRows drops it on a mismatch.
void SchoolRealtimePanelUI::SetStock(const std::string& code)
{
    code_ = code;
    followedTrades_.Set(code);
    quote_ = std::make_unique<StockInfo>(code);
    RequestChipFigures();
    RefreshAll();
}

void SchoolRealtimePanelUI::RequestChipFigures()
{
    // The grid shows the data service's chip figures of the stock. The stock
    // list fetches them only for the rows it draws chip cells for, so a stock
    // opened from any other list mode would show labels without figures: ask
    // once per stock when the service holds none, and the reply's message
    // fills the grid.
    GameCenter* center = GameCenter::Get();
    if (!center || code_.empty() || code_ == chipAsked_)
        return;
    // Figures already held need no request, and chipAsked_ stays as it is, so a later loss of them
    // can still lead to one.
    if (center->StockChipList().FindByKey(code_))
        return;
    chipAsked_ = code_;
    center->RequestStockChipData(code_);
}

// The flag is cleared because the wind and the grid have just been brought up to date, which
// spares Update the same work.
void SchoolRealtimePanelUI::RefreshAll()
{
    UpdateWind();
    UpdateAverageColours();
    UpdateInfoRows();
    windPending_ = false;
}

// OnEvent ignores everything while the panel is hidden, so showing it has to catch up on all the
// figures.
void SchoolRealtimePanelUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Another frame's change of stock empties the service's chip figures
    // while this panel is hidden: shown again, it asks anew for its stock.
    chipAsked_.clear();
    RequestChipFigures();
    RefreshAll();
}

// Quotes can come many times between two updates; the flag folds them into one rebuild of the
// minute rows.
void SchoolRealtimePanelUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!windPending_)
        return;
    UpdateWind();
    // The net buying comes with the quote too (and back with the feed).
    UpdateInfoRows();
    windPending_ = false;
}

void SchoolRealtimePanelUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
        // A new day starts from no net buying; a lost feed keeps the figure.
        if (event.value != FeedBroadcast::kConnectionLost) {
            // Clearing the code along with the amount is what marks the figure as unknown.
            // UpdateInfoRows then shows the placeholder, unless the feed already has amounts to
            // give.
            amount_ = 0.0f;
            amountCode_.clear();
            UpdateInfoRows();
        }
        break;
    case GameCenter::kMsgStockChips:
    case SchoolStomp::kDataEvent:
        UpdateAverageColours();
        UpdateInfoRows();
        break;
    case kEventQuoteRefreshed:
    case kEventQuoteFound:
        // Just noted here, because UpdateWind goes through all the minutes of the day.
        windPending_ = true;
        break;
    case kEventSellBuy:
        // The day's buying and selling come on a topic of their own, after
        // the quote (and again after the feed comes back): the figure
        // follows them, whether or not a quote moves.
        if (!code_.empty() && event.text == "sub-" + code_)
            UpdateInfoRows();
        break;
    default:
        break;
    }
    if (handled && !*handled)
        CustomUI::OnEvent(event, handled);
}

// Builds the grid's cells from three sources: the chip record, the feed's buying and selling, and
// the battery record for the volume percentage. Without a chip record the whole grid is blanked,
// the net buying included.
void SchoolRealtimePanelUI::UpdateInfoRows()
{
    // The stock's chip figures, taken under the list's lock: the data
    // service's workers fill a record under it while this page may be
    // drawing its rows.
    struct ChipFigures {
        // The copy below fills these by position, so a change of order here needs the same change
        // there. They all have one type, and the compiler would not notice a swap.
        int32_t value3, value6, value9, value4, value10, value5, value8, valueB10, value11;
        std::string text2;
    };
    std::optional<ChipFigures> chip;
    if (GameCenter* center = GameCenter::Get(); center && !code_.empty()) {
        GCArray<GameCenter::StockChipData>& list = center->StockChipList();
        // Held just for the copy; the formatting below works on chip and needs no lock.
        CS_Lock::Guard guard(list.Lock());
        if (RefPtr<GameCenter::StockChipData> record = list.FindByKey(code_))
            chip = ChipFigures{record->value3, record->value6, record->value9,   record->value4, record->value10,
                               record->value5, record->value8, record->valueB10, record->value11, record->text2};
    }
    RefPtr<SchoolStomp::StockBatteryWatchAllInOne> battery;
    if (SchoolStomp* school = SchoolStomp::Instance(); school && !code_.empty())
        battery = school->allInOneList.FindByKey(code_);
    if (!chip) {
        for (InfoRow& row : infoRows_)
            row.text.clear();
        lead_.text.clear();
        if (updateLabel_)
            updateLabel_->Caption.clear();
        return;
    }

    double buy = 0.0;
    double sell = 0.0;
    // A fresh figure is stored under the present code. When the feed has none, a figure of the
    // same stock is kept and one of another stock is dropped. Buying of 5,200,000 against selling
    // of 3,000,000 gives 2.2.
    if (BrisvaneStock* stock = FeedStock(code_); stock && stock->GetBuySellAmount(buy, sell)) {
        const double million = (buy - sell) / 1000000.0;
        amount_ = std::isfinite(million) ? static_cast<float>(million) : 0.0f;
        amountCode_ = code_;
    } else if (amountCode_ != code_) {
        amount_ = 0.0f;
        amountCode_.clear();
    }
    const float amount = amount_;
    // The order is that of the grid's cells, as DrawInfoItem counts them. Slot 4 holds the net
    // buying, whose text is written separately below because it needs decimals.
    const int values[kInfoRows] = {chip->value3, chip->value6,  chip->value9, chip->value4, ClampToInt(amount),
                                   chip->value10, chip->value5, chip->value8, chip->valueB10};
    const Color rise = ParseHexColor(StringPreset::GetString(StringId::kPanelRiseColour));
    const Color fall = ParseHexColor(StringPreset::GetString(StringId::kPanelFallColour));
    // The last cell is left out, since the volume has its own colour and text.
    for (int i = 0; i < kInfoRows - 1; ++i) {
        infoRows_[i].color = values[i] > 0 ? rise : values[i] < 0 ? fall : kWhite;
        infoRows_[i].text = Signed(values[i]);
    }
    char text[96];
    if (amountCode_.empty()) {
        // Not known yet: no net of 0 in its place.
        infoRows_[4].text = StringPreset::GetString(StringId::kPlaceholder);
        infoRows_[4].color = kWhite;
    } else {
        // The format prints a minus by itself, so just the plus is added: 2.2 becomes "+2.20"
        // before the unit.
        std::snprintf(text, sizeof text, "%s%.2f", amount > 0 ? "+" : "", static_cast<double>(amount));
        infoRows_[4].text = text + StringPreset::GetString(StringId::kAmountUnit);
    }

    // The cell's figure is saved before it is overwritten. DrawInfoItem paints the saved one to
    // the left of the bracketed yellow one, so swapping these lines would show the bracketed
    // figure twice.
    lead_ = infoRows_[kLeadCell];
    infoRows_[kLeadCell].text = "(" + Signed(chip->value11) + ")";
    infoRows_[kLeadCell].color = kYellow;

    InfoRow& volume = infoRows_[kInfoRows - 1];
    volume.color = ParseHexColor(StringPreset::GetString(StringId::kPanelVolumeColour));
    const int value = values[kInfoRows - 1];
    // The test keeps a missing or zero base out of the division. A value of 150 against 400 gives
    // 37.5, and with the added half the cell reads "150(38%)".
    if (battery && battery->beforeVolume > 0.0f) {
        // A tiny "beforeVolume" makes a percentage past any int: held at the limit.
        const double percent = static_cast<double>(value) * 100.0 / battery->beforeVolume + 0.5;
        std::snprintf(text, sizeof text, "%d(%d%%)", value, ClampToInt(percent));
    } else {
        std::snprintf(text, sizeof text, "%d", value);
    }
    volume.text = text;

    if (updateLabel_)
        updateLabel_->Caption = StringPreset::GetString(StringId::kUpdated) + chip->text2;
}

// Colours each average by whether the current price is above or below it. While a record is
// missing the old colours stay, and the next data event tries again.
void SchoolRealtimePanelUI::UpdateAverageColours()
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school || code_.empty())
        return;
    // Subscribing comes before the lookup, so a stock seen for the first time gets its record
    // asked for even though this call may find none yet.
    school->SubscribeOHLC(code_);
    SchoolStomp::SubOHLC* ohlc = school->GetOHLC(code_);
    BrisvaneStock* stock = FeedStock(code_);
    if (!ohlc || !stock)
        return;
    MatchRow row;
    const double price = stock->GetMatchRow(row) ? row.price : 0.0;
    // The order must match the lines of the list box, since DrawAverageItem colours line i with
    // entry i.
    const struct {
        float sum;
        int32_t count;
    } averages[kAverages] = {{ohlc->mv3, ohlc->mv3Count},   {ohlc->mv5, ohlc->mv5Count},
                             {ohlc->mv15, ohlc->mv15Count}, {ohlc->mv30, ohlc->mv30Count},
                             {ohlc->mv60, ohlc->mv60Count}, {ohlc->mvDay, ohlc->mvDayCount}};
    for (int i = 0; i < kAverages; ++i) {
        const double divisor = static_cast<double>(averages[i].count) + 1.0;
        // A count of -1 (or less) has no average: its colour stays.
        if (divisor <= 0.0)
            continue;
        // The current price joins the stored sum as one more value. A sum of 203 over 2 and a
        // price of 100 give 303 / 3 = 101, so the price is below the average and the falling
        // colour is used.
        const float average = static_cast<float>((static_cast<double>(averages[i].sum) + price) / divisor);
        averageColors_[i] = price > average ? kRiseDec4 : price < average ? kFallDec4 : kWhite;
    }
}

// Sums inner less outer volume and inner less outer count over the day's minutes, and shows the
// last minute beside each total. Without a feed stock the labels keep their old texts.
void SchoolRealtimePanelUI::UpdateWind()
{
    BrisvaneStock* stock = FeedStock(code_);
    if (!stock)
        return;
    std::vector<MinuteRow> rows;
    stock->BuildMinuteRows(rows);
    if (!rows.empty()) {
        // The closing call's minutes (13:26 on) are no wind.
        tm last{};
        ParseValue<tm>(rows.back().minute, &last);
        if (last.tm_hour > 13 || (last.tm_hour == 13 && last.tm_min >= 26))
            rows.pop_back();
    }
    int64_t power = 0;
    int64_t speed = 0;
    for (const MinuteRow& row : rows) {
        // Widened before subtracting, so neither the difference nor the day's total is held to the
        // range of an int.
        power += static_cast<int64_t>(row.innerVolume) - row.outerVolume;
        speed += static_cast<int64_t>(row.innerCount) - row.outerCount;
    }
    int64_t lastPower = 0;
    int64_t lastSpeed = 0;
    if (!rows.empty()) {
        lastPower = static_cast<int64_t>(rows.back().innerVolume) - rows.back().outerVolume;
        lastSpeed = static_cast<int64_t>(rows.back().innerCount) - rows.back().outerCount;
    }
    // SetLabel divides by this, so a missing quote or a divisor of 0 or less falls back to 1. The
    // counts are shown undivided.
    const int unit = quote_ && quote_->volumeDivisor > 0 ? quote_->volumeDivisor : 1;
    SetLabel(windPower_[0], "%+d", power, unit);
    SetLabel(windPower_[1], "(%+d)", lastPower, unit);
    SetLabel(windSpeed_[0], "%+d", speed, 1);
    SetLabel(windSpeed_[1], "(%+d)", lastSpeed, 1);
}

// Draws one item of the grid, in which columns alternate between a label from the list's own items
// and a value from infoRows_.
bool SchoolRealtimePanelUI::DrawInfoItem(Control*, int item, const ShapeRect& rect)
{
    // Without headers there are no columns to pair labels and values in.
    if (!infoList_ || infoList_->Headers.empty() || item < 0)
        return true;
    const int columns = static_cast<int>(infoList_->Headers.size());
    const int column = item % columns;
    // A row holds three pairs of label and value, so the header is expected to have six columns.
    // Item 9 is then row 1, column 3, which gives cell 3 + 1 = 4, the net buying.
    const int cell = item / columns * 3 + column / 2;
    TextStyle style = infoList_->Font;
    style.hAlign = TextStyle::AlignRight;
    style.vAlign = TextStyle::VAlignCenter;
    std::string text;
    if (column % 2 == 0) {
        if (static_cast<size_t>(item) < infoList_->Items.size())
            text = infoList_->Items[static_cast<size_t>(item)];
    } else {
        if (cell >= kInfoRows)
            return true;
        text = infoRows_[cell].text;
        style.textColor = infoRows_[cell].color;
    }
    Canvas& canvas = infoList_->GetCanvas();
    const int x = rect.right - infoList_->TextPadding;
    const int y = rect.top + infoList_->ItemHeight / 2;
    canvas.SetTextStyle(style);
    // Where the grid is narrower than its design (beside the heat map or
    // the broker grid), a figure wider than its cell, such as a net amount
    // of tens of thousands of millions, is set smaller rather than cut.
    const std::string whole = column % 2 == 1 && cell == kLeadCell ? text + lead_.text : text;
    int wholeWidth = 0;
    int wholeHeight = 0;
    canvas.TextExtent(whole, wholeWidth, wholeHeight);
    const int room = rect.Width() - 2 * std::max(0, infoList_->TextPadding);
    if (wholeWidth > room && room > 0 && style.size > 1) {
        // The first guess scales the size by the room: size 20 with 90 of room for 120 of text
        // gives 15. The product is made in 64 bits, and the size never falls below 1.
        style.size = std::max(1, static_cast<int>(static_cast<long long>(style.size) * room / wholeWidth));
        canvas.SetTextStyle(style);
        canvas.TextExtent(whole, wholeWidth, wholeHeight);
        // Text width doesn't follow the font size exactly, so the guess can still be a little wide
        // and is stepped down until it fits.
        while (wholeWidth > room && style.size > 1) {
            --style.size;
            canvas.SetTextStyle(style);
            canvas.TextExtent(whole, wholeWidth, wholeHeight);
        }
    }
    canvas.MoveTo(x, y);
    canvas.TextOut(text);
    if (column % 2 == 1 && cell == kLeadCell) {
        int w = 0;
        int h = 0;
        // Measured at the size finally chosen, so the saved figure ends just where the bracketed
        // one begins.
        canvas.TextExtent(text, w, h);
        style.textColor = lead_.color;
        canvas.SetTextStyle(style);
        canvas.MoveTo(x - w, y);
        canvas.TextOut(lead_.text);
    }
    return true;
}

// Lines past the last average keep the list's own text colour, which guards averageColors_ against
// an index beyond its end.
bool SchoolRealtimePanelUI::DrawAverageItem(Control*, int item, const ShapeRect& rect)
{
    if (!averageList_ || item < 0 || static_cast<size_t>(item) >= averageList_->Items.size())
        return true;
    TextStyle style = averageList_->Font;
    style.vAlign = TextStyle::VAlignCenter;
    if (item < kAverages)
        style.textColor = averageColors_[item];
    Canvas& canvas = averageList_->GetCanvas();
    canvas.SetTextStyle(style);
    canvas.MoveTo(rect.left, rect.top + averageList_->ItemHeight / 2);
    canvas.TextOut(averageList_->Items[static_cast<size_t>(item)]);
    return true;
}
