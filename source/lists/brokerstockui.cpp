/*
 * Shows the stocks of a broker branch's top lists, with quote, net total and sell/buy bar per row.
 * Update drives the requests: it subscribes rows to quotes, collects the codes of drawn rows in
 * pending_ and sends them in batches. Answers come back through OnEvent, which finds the row and
 * calls Rebuild to renew its texts. Sorting is never done on the spot: clicks and refreshes only
 * start sortCountdown_, and Update sorts when it runs out. Painting moves one hidden set of
 * template widgets from row to row, and it also sets the drawn flag without which a row asks for
 * no sell/buy data.
 */
#include "source/lists/brokerstockui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/lists/rowstamp.h"
#include "source/lists/sortarrow.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Room between a row's code and its net.
constexpr int kNetGap = 4;

// The text in the label's font within `room` pixels: whole when it fits, else
// cut by whole characters and ended with "...".
std::string FitCaption(Control* control, const std::string& text, int room)
{
    // Measuring works through the label itself, so its Caption is left at the last text tried and
    // the caller must set it again. A control that is no Label gets the text back uncut.
    auto* label = dynamic_cast<Label*>(control);
    if (!label)
        return text;
    label->Caption = text;
    if (RowStamp::CaptionWidth(control) <= room)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a three-byte
        // character goes as a whole; cutting inside it would leave invalid text.
        size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.erase(end);
        label->Caption = cut + "...";
        if (RowStamp::CaptionWidth(control) <= room)
            return label->Caption;
    }
    // Not even "..." fits, or the room is negative.
    return std::string();
}


// Counts the timer down; true when it passes from above 0 to 0 or below.
bool CountDown(float& timer, float dt)
{
    // The loop at rest comes back when it ends.
    return LoopWake::CountDown(timer, dt);
}

} // namespace

// ---- the row ----

BrokerStockUI::MyStockInfo::MyStockInfo(const std::string& code) : StockInfo(code) {}

BrokerStockUI::MyStockInfo::~MyStockInfo() = default;

// Renews the texts a row is painted from. It must run after each change to the row's quote or
// broker total, since DrawRow only reads the results. A row without a preset is left as it is.
void BrokerStockUI::MyStockInfo::Rebuild()
{
    if (!preset)
        return;
    Refresh();
    // What follows the price in the full price text; a text no longer than
    // the price (no quote yet) has no change part.
    const std::string full = FormatPriceChange(static_cast<float>(referencePrice), static_cast<float>(lastPrice),
                                               true, false, false, LevelDecimals());
    // Cuts by length, which relies on the full text beginning with priceText: a price of "50.0"
    // within "50.0 1.0" leaves " 1.0", blank included.
    changePart = full.size() > priceText.size() ? full.substr(priceText.size()) : std::string();
    signs = preset->CollectSigns();

    // Cleared before the early return, so a total that has dropped to 0 does not keep its old
    // text.
    totalText.clear();
    if (brokerTotal == 0)
        return;
    // Whole lots, truncated toward zero; int32 / 1000 cannot overflow abs. A
    // net under one lot (an emerging stock's odd shares) keeps its fraction:
    // written as 0 lots it would read as nothing beside its side's colour.
    const int thousands = std::abs(brokerTotal / 1000);
    // A total of -2500 gives abs(-2) = 2 lots with the sell word; 400 gives 0 and goes to
    // FormatLots. The sign shows only in the word, so both branches format a positive amount.
    const std::string amount = thousands > 0 ? StringPreset::GetString(StringId::kFormatNumber, thousands)
                                             : FormatLots(std::abs(brokerTotal), 1000);
    totalText = StringPreset::GetString(brokerTotal > 0 ? StringId::kNetBuyWord : StringId::kNetSellWord) + amount +
                StringPreset::GetString(StringId::kVolumeUnit);
}

// ---- the list ----

const char* const BrokerStockUI::kTemplateNames[kTemplates] = {
    "ModePanel",  "StatePanel", "StockNoLabel", "StockNameLabel", "IndustryLabel", "SignLabel",
    "LimitPanel", "PriceLabel", "SpreadLabel",  "TotalLabel",     "BuySellLabel",  "BuySellPanel",
};

BrokerStockUI::BrokerStockUI(ViewPageframeUI* host) : CustomViewStockUI(host) {}

BrokerStockUI::~BrokerStockUI() { pending_.clear(); }

std::unique_ptr<UI> BrokerStockUI::CreateInstance() const { return std::make_unique<BrokerStockUI>(GetHost()); }

// Returns null for a code without a preset. The first Rebuild gives the row its texts before any
// quote has arrived.
std::unique_ptr<StockInfo> BrokerStockUI::CreateRow(const std::string& code)
{
    auto row = std::make_unique<MyStockInfo>(code);
    if (!row->preset)
        return nullptr;
    row->Rebuild();
    return row;
}

int BrokerStockUI::RowHeight() const { return templates_[kModePanel] ? templates_[kModePanel]->Height : 0; }

void BrokerStockUI::RefreshRows()
{
    for (const auto& row : GetRows())
        static_cast<MyStockInfo&>(*row).Rebuild();
    // The new values may change the order, but the sort is left to Update, so several refreshes
    // close together cost one sort.
    sortCountdown_ = kRefreshSortDelay;
}

BrokerStockUI::MyStockInfo* BrokerStockUI::FindRowByFeedKey(const std::string& key) const
{
    // The cast holds because CreateRow makes MyStockInfo rows; a null result stays null.
    return static_cast<MyStockInfo*>(CustomViewStockUI::FindRowByFeedKey(key));
}

void BrokerStockUI::OnCreate(CreateContext* context)
{
    CustomViewStockUI::OnCreate(context);
    if (Control* panel = GetListPanel()) {
        panel->handlers.onMouseDown = ControlHandlers::Bind(this, &BrokerStockUI::OnListPress);
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &BrokerStockUI::OnListDrag);
        panel->handlers.onMouseUp = ControlHandlers::Bind(this, &BrokerStockUI::OnListRelease);
        panel->handlers.onPaint = ControlHandlers::Bind(this, &BrokerStockUI::PaintRows);
    }
    // The templates stay hidden as widgets and appear only as stamps drawn by DrawRow. A missing
    // one stays null, and its column is left out.
    for (int n = 0; n < kTemplates; ++n) {
        templates_[n] = Bind(kTemplateNames[n]);
        if (templates_[n])
            templates_[n]->Hide();
    }
    char name[32];
    for (int i = 0; i < kRankColumns; ++i) {
        std::snprintf(name, sizeof name, "RankButton%d", i);
        rankButtons_[i] = Bind(name);
        if (rankButtons_[i])
            rankButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &BrokerStockUI::SelectRank);
        std::snprintf(name, sizeof name, "ArrowLabel%d", i);
        arrowLabels_[i] = Bind<Label>(name);
        if (arrowLabels_[i]) {
            arrowLabels_[i]->handlers.onClick = ControlHandlers::Bind(this, &BrokerStockUI::SelectRank);
            // Reads the direction from the layout's caption and writes it back in the form
            // SortArrow itself uses.
            arrowLabels_[i]->Caption = SortArrow::Caption(SortArrow::Direction(arrowLabels_[i]->Caption));
        }
    }
}

void BrokerStockUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    Control* bg = GetWidget("BgPanel");
    Control* list = GetListPanel();
    if (bg && list) {
        // Stretches the list down to the background's bottom edge. This comes before LayoutRows,
        // which has to see the new height.
        const int listHeight = bg->Top + bg->Height - list->Top;
        list->Height = listHeight;
        if (ScrollBar* bar = GetScrollBar())
            bar->Height = listHeight;
        if (Control* noData = GetNoDataPanel()) {
            // Centres the no-data panel and the label below it as one block two panel heights
            // tall: a list at 100 with height 400 and a panel of 50 give 100 + (400 - 100) / 2 =
            // 250, and the label goes to 300.
            noData->Top = list->Top + (list->Height - 2 * noData->Height) / 2;
            if (Control* label = GetNoDataLabel())
                label->Top = noData->Top + noData->Height;
        }
    }
    LayoutRows();
}

void BrokerStockUI::OnVisibleChanged(bool visible)
{
    CustomViewStockUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    flushCountdown_ = 0.5f;
    sortCountdown_ = 0;
    // A null sender picks no column here; the call is made for its countdown, which replaces the 0
    // above with kSortDelay and so brings a sort soon after the list appears.
    SelectRank(nullptr);
}

// ---- the per-frame work ----

void BrokerStockUI::Update(float dt)
{
    CustomUI::Update(dt);
    // Stops at the row that fills the batch. The rows behind it miss one step of their clocks and
    // go on with the next update.
    for (const auto& row : GetRows())
        if (!UpdateRow(static_cast<MyStockInfo&>(*row), dt))
            break;
    // The period starts again even when nothing was pending. The codes are copied into the request
    // before pending_ is emptied.
    if (CountDown(flushCountdown_, dt)) {
        if (!pending_.empty()) {
            ViewStockUI::GetServices().RequestSellBuy(std::vector<std::string>(pending_.begin(), pending_.end()));
            pending_.clear();
        }
        flushCountdown_ = kFlushPeriod;
    }
    // CountDown reports only the passing from above 0, so each start of the timer leads to one
    // sort and a timer resting at 0 does nothing.
    if (CountDown(sortCountdown_, dt))
        ApplySort();
}

// Advances one row's clocks; false means that the batch is full and Update must stop and send it.
// Subscribing is done for rows not yet drawn too, but the sell/buy request and the wait for a
// quote begin only after the first paint.
bool BrokerStockUI::UpdateRow(MyStockInfo& row, float dt)
{
    if (row.feedKey.empty()) {
        // The feed writes a key even when it fails; only success restarts
        // the row's clocks, so a drawn row without a quote keeps trying.
        if (ViewStockUI::GetServices().SubscribeQuote(row.code, row.feedKey)) {
            row.Rebuild();
            row.sellBuyTimer = StockInfo::kFirstRequestDelay;
            row.noQuoteTime = 0;
        }
    }
    if (!row.drawn)
        return true;
    // The timer fires once and then rests. A successful subscription or a quote event with
    // non-zero data starts it again.
    if (!row.exchange.empty() && CountDown(row.sellBuyTimer, dt)) {
        pending_.insert(row.code);
        // With flushCountdown_ set to dt, the countdown in Update takes off the same dt, reaches
        // exactly 0 and fires.
        if (static_cast<int>(pending_.size()) >= kSellBuyBatch) {
            // Sent by this same update.
            flushCountdown_ = dt;
            return false;
        }
    }
    // Until a quote arrives the wait adds up; past kQuoteWait the key is dropped, and the next
    // update subscribes again. A failed attempt does not reset noQuoteTime, so a drawn row then
    // tries again with each update.
    if (!row.refreshed) {
        row.noQuoteTime += dt;
        if (row.noQuoteTime > kQuoteWait)
            row.feedKey.clear();
    }
    return true;
}

// ---- sorting ----

void BrokerStockUI::SelectRank(Control* sender)
{
    // A negative result means that the sender is no column header, and the sort key stays. The
    // countdown restarts in either case, so quick repeated clicks end in a single sort.
    const int k = SortArrow::ClickRank(sender, rankButtons_, arrowLabels_, kRankColumns, &sortDirection_);
    if (k >= 0)
        sortKey_ = k;
    sortCountdown_ = kSortDelay;
}

namespace {

// The sort key of a row; false when it is no number (a NaN or infinite percent).
bool SortKey(const BrokerStockUI::MyStockInfo& row, int key, double& value)
{
    // Column 0 sorts by the broker's net and column 1 by volume; any other key falls to the change
    // in percent.
    switch (key) {
    case 0: value = row.brokerTotal; break;
    case 1: value = row.totalVolume; break;
    default: value = row.changePercent; break;
    }
    // A NaN compares false with every number and would break the consistent order that sorting
    // depends on.
    return std::isfinite(value);
}

} // namespace

void BrokerStockUI::ApplySort()
{
    const int key = sortKey_;
    SortRows(sortDirection_, [key](const StockInfo& row, double& value) {
        return SortKey(static_cast<const MyStockInfo&>(row), key, value);
    });
}

// ---- events ----

void BrokerStockUI::ApplySellBuy()
{
    // Works on a copy of the records. Each one goes to the service before its row is rebuilt, so
    // that the row's texts follow the new figures; records of stocks outside this list are still
    // passed on.
    for (const ViewStockUI::SellBuyRecord& record : ViewStockUI::CopySellBuyRecords()) {
        ViewStockUI::GetServices().ApplySellBuy(record.code, record.sell, record.buy);
        if (StockInfo* row = FindRow(record.code))
            static_cast<MyStockInfo&>(*row).Rebuild();
    }
    SendEvent(GameCenter::kMsgSellBuyDetailFailed, 0, 0);
}

void BrokerStockUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    // An event marked done ends here; others go on to the base class. A quote is never marked
    // done, even when its row was found, so the base sees it too.
    bool done = false;
    switch (event.id) {
    case kEventStockQuote:
        if (MyStockInfo* row = FindRowByFeedKey(event.text)) {
            row->Rebuild();
            if (event.data != 0)
                row->sellBuyTimer = StockInfo::kFirstRequestDelay;
        }
        break;
    case kEventSellBuy:
        // Consumed only when the key belongs to one of this list's rows.
        if (MyStockInfo* row = FindRowByFeedKey(event.text)) {
            row->Rebuild();
            done = true;
        }
        break;
    case GameCenter::kMsgSellBuy:
        // Value 0 means that the records are ready to be copied. An unauthorized answer asks for a
        // new token instead of showing an error.
        if (event.value == 0)
            ApplySellBuy();
        else if (event.value == ResultCode::kUnauthorized)
            ViewStockUI::GetServices().RequestToken();
        else
            ShowErrorCode(event.value);
        done = true;
        break;
    default:
        break;
    }
    if (done) {
        if (handled)
            *handled = true;
        return;
    }
    CustomViewStockUI::OnEvent(event, handled);
}

// ---- pointer ----

void BrokerStockUI::OnListPress(Control* sender, int, int x, int y) { PressRows(sender, x, y); }

void BrokerStockUI::OnListDrag(Control*, int x, int y) { DragRows(x, y); }

void BrokerStockUI::OnListRelease(Control* sender, int, int x, int y)
{
    StockInfo* tapped = TappedRow(sender, x, y);
    if (!tapped) {
        SetPressedRow(nullptr);
        return;
    }
    const Control* industry = templates_[kIndustryLabel];
    const int scroll = GetScrollBar() ? GetScrollBar()->Position : 0;
    bool onIndustry = false;
    if (industry) {
        // Brings the industry cell into the list's own coordinates. With the cell's Top at 130,
        // the list at 100, the row at 240 and a scroll of 200, its top is 130 + 240 - 200 - 100 =
        // 70.
        const int left = industry->Left - sender->Left;
        const int top = industry->Top + tapped->y - scroll - sender->Top;
        onIndustry = x > left && x < left + industry->Width && y > top && y < top + industry->Height;
    }
    if (onIndustry)
        ShowIndustryOfPressedRow();
    else
        AskHostToSelect(tapped->code);
    // Cleared last, because ShowIndustryOfPressedRow still needs the pressed row.
    SetPressedRow(nullptr);
}

// ---- drawing ----

void BrokerStockUI::PaintRows(Control* panel)
{
    if (!panel)
        return;
    const int position = GetScrollBar() ? GetScrollBar()->Position : 0;
    StockInfo* selected = GetSelectedRow();
    auto drawIfInView = [&](StockInfo* row) {
        if (!row->shown)
            return;
        const int top = row->y - position;
        // Rows wholly above or below the panel are skipped. They are then not marked drawn, which
        // keeps UpdateRow from requesting sell/buy data for rows nobody has scrolled to.
        if (top < panel->Height && top + row->height > 0)
            DrawRow(static_cast<MyStockInfo&>(*row), 0, top);
    };
    for (const auto& row : GetRows())
        if (row.get() != selected)
            drawIfInView(row.get());
    // Last, so its shine lies over its neighbours' edges.
    if (selected)
        drawIfInView(selected);
}

void BrokerStockUI::DrawSigns(Control* panel, const MyStockInfo& row)
{
    Canvas& canvas = panel->GetCanvas();
    if (auto* style = dynamic_cast<Label*>(templates_[kIndustryLabel]))
        canvas.SetTextStyle(style->Font);
    // The gap is a fifth of the height. x stays a float so that rounding does not add up: at
    // height 24 (gap 4.8) and signs 20 wide, they start at 0, 24 and 49.
    const float gap = static_cast<float>(panel->Height) * 0.2f;
    float x = 0;
    for (const StockSignPreset* sign : row.signs) {
        const int width = DrawStockSign(panel, sign, static_cast<int>(x), 0, panel->Height);
        x += static_cast<float>(width) + gap;
    }
}

void BrokerStockUI::DrawRow(MyStockInfo& row, int dx, int dy)
{
    // UpdateRow waits for this mark before it requests sell/buy data or counts the time without a
    // quote.
    row.drawn = true;
    const bool selected = GetSelectedRow() == &row;
    Control* const* t = templates_;

    if (Control* mode = t[kModePanel]) {
        RowStamp at(mode, dx, dy);
        Canvas& canvas = mode->GetCanvas();
        if (selected) {
            if (auto* panel = dynamic_cast<Panel*>(mode))
                canvas.SetPenColor(panel->Color);
            canvas.MoveTo(0, 0);
            canvas.FillRect(mode->Width, mode->Height);
        }
        canvas.SetPenColor(kRowLine);
        canvas.MoveTo(0, mode->Height - 1);
        canvas.FillRect(mode->Width, 1);
    }
    if (Control* state = t[kStatePanel]) {
        RowStamp at(state, dx, dy);
        DrawSigns(state, row);
    }
    int nameWidth = 0;
    if (Control* name = t[kStockNameLabel]) {
        // The code follows the name: a long name (an ETF's) is cut so that the
        // code still ends before the net beside them.
        std::string shown = row.name;
        Control* code = t[kStockNoLabel];
        Control* net = t[kBuySellLabel];
        if (auto* codeLabel = dynamic_cast<Label*>(code); codeLabel && net) {
            codeLabel->Caption = row.code;
            // The code is stamped right behind the name, so its width comes off the name's room.
            // With the net at 200, the code's Left at 10 and a code 36 wide, 200 - 4 - 10 - 36 =
            // 150 remain; a name of 150 makes the code end at 196, just before the gap.
            shown = FitCaption(name, row.name, net->Left - kNetGap - code->Left - RowStamp::CaptionWidth(code));
        }
        RowStamp at(name, dx, dy);
        RowStamp::PaintLabel(name, shown, nullptr);
        nameWidth = RowStamp::CaptionWidth(name);
    }
    if (Control* code = t[kStockNoLabel]) {
        RowStamp at(code, dx + nameWidth, dy);
        RowStamp::PaintLabel(code, row.code, nullptr);
    }
    if (Control* industry = t[kIndustryLabel]) {
        RowStamp at(industry, dx, dy);
        RowStamp::PaintLabel(industry, row.classification, nullptr);
    }
    bool limitMarked = false;
    if (Control* limit = t[kLimitPanel]) {
        // The marker panel is painted before the price so that the text lies on top of it, in
        // white instead of the change colour.
        const bool up = row.IsLimitUpPrice(row.lastPrice);
        const bool down = !up && row.IsLimitDownPrice(row.lastPrice);
        if (up || down) {
            limitMarked = true;
            if (auto* panel = dynamic_cast<Panel*>(limit))
                panel->Color = up ? kRise : kFall;
            RowStamp at(limit, dx, dy);
            limit->Paint();
        }
    }
    const Color changeColor = RowStamp::Opaque(row.color);
    const Color* priceColor = limitMarked ? &kWhite : &changeColor;
    // The change follows the price; a dear stock's pair that would run past
    // the list's right edge moves left to end there.
    Control* price = t[kPriceLabel];
    Control* spread = t[kSpreadLabel];
    int priceWidth = 0;
    int shift = 0;
    if (auto* label = dynamic_cast<Label*>(price)) {
        label->Caption = row.priceText;
        priceWidth = RowStamp::CaptionWidth(price);
    }
    Control* list = GetListPanel();
    if (auto* label = dynamic_cast<Label*>(spread); label && price && list) {
        label->Caption = row.changePart;
        // Takes the change to start where the price ends, which matches the stamps below only if
        // both labels have the same Left in the layout.
        const int right = price->Left + dx + priceWidth + RowStamp::CaptionWidth(spread);
        const int room = price->Left + dx - list->Left;
        // A pair ending at 340 in a list ending at 320 moves left by 20. The shift is capped at
        // room, so the price never starts left of the list, and it is 0 when the pair fits.
        shift = std::max(0, std::min(right - (list->Left + list->Width), room));
    }
    if (price) {
        RowStamp at(price, dx - shift, dy);
        RowStamp::PaintLabel(price, row.priceText, priceColor);
    }
    if (spread) {
        RowStamp at(spread, dx - shift + priceWidth, dy);
        RowStamp::PaintLabel(spread, row.changePart, priceColor);
    }
    if (Control* total = t[kTotalLabel]) {
        RowStamp at(total, dx, dy);
        // The prefix comes from Hint because each paint overwrites the label's Caption.
        std::string caption = total->Hint;
        if (!caption.empty())
            caption += " ";
        caption += std::to_string(row.totalVolume) + StringPreset::GetString(StringId::kVolumeUnit);
        RowStamp::PaintLabel(total, caption, nullptr);
    }
    if (Control* net = t[kBuySellLabel]) {
        RowStamp at(net, dx, dy);
        const Color& color = row.brokerTotal > 0 ? kRise : row.brokerTotal < 0 ? kFall : kWhite;
        RowStamp::PaintLabel(net, row.totalText, &color);
    }
    if (Control* bar = t[kBuySellPanel]) {
        RowStamp at(bar, dx, dy);
        RowStamp::FillSellBuyBar(bar, row.sellPercent);
    }
    Control* shine = GetShinePanel();
    // Painted after the cells, so that it covers the whole selected row.
    if (selected && shine) {
        RowStamp at(shine, dx, dy);
        shine->Paint();
    }
}
