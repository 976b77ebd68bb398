/*
 * Shows a stock's order book as a painted ladder and its trades as a list, newest first. SetStock
 * picks the code, Update keeps the book subscribed and turns pending quote events into one list
 * rebuild, and OnEvent refreshes the ladder when the book is announced. RebuildLadder copies the
 * book into bids_ and asks_, which PaintLadder draws by stamping hidden template controls row by
 * row. RebuildDetails turns feed rows into prefixed cell texts that DrawDetailCell decodes again.
 * When the feed is lost, the listed trades move into carried_ and the book is greyed, until fresh
 * data or a new day replaces them.
 */
#include "source/realtime/fivepriceviewui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/panel.h"
#include "source/frame/appevents.h"
#include "source/frame/fireframescene.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/subscribedfiveprice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>

namespace {


// The last book of a lost feed, as the watch list greys its stale quotes.
const Color kStale{0x8C / 255.0f, 0x8C / 255.0f, 0x8C / 255.0f, 1.0f};
const Color kStaleBar{0x8C / 255.0f, 0x8C / 255.0f, 0x8C / 255.0f, 0.5f};

// Volumes arrive as floats: bid maxima take the whole part, everything else
// the nearest whole number.
int Trunc(float v) { return ClampToInt(static_cast<double>(v)); }
int Near(float v) { return ClampToInt(static_cast<double>(v) + 0.5); }

// The sum is formed in double, so two large totals cannot overflow int before the clamp is
// applied.
int AddClamped(int a, int b) { return ClampToInt(static_cast<double>(a) + static_cast<double>(b)); }

// Controls that serve as brushes: OnCreate hides them so that they don't show at their layout
// position, and the paint methods call Paint on them directly wherever a copy is needed.
const char* kTemplates[] = {"GreenPanel",     "RedPanel",      "BuyPanel",        "SellPanel",
                            "BuyRateLabel",   "SellRateLabel", "BuyVTitleLabel",  "SellVTitleLabel",
                            "BuyTitleLabel",  "SellTitleLabel", "BuyVLabel",      "SellVLabel",
                            "BuyLabel",       "SellLabel",     "NoDataLabel1",    "BigTradeLabel"};

// Paints a template control dy pixels below where it stands.
void Stamp(Control* control, int dy)
{
    if (!control)
        return;
    // The offset is undone after painting because the same control is stamped again for the next
    // row; leaving it in would add up from row to row. A dy of 0 paints it in place.
    control->Top += dy;
    control->Paint();
    control->Top -= dy;
}

// The colour a trade list prefix's side letter names.
Color SideColor(char side)
{
    // Decodes the second character of a cell prefix: 'r' rise, 'g' fall, everything else white,
    // including the 'n' that PricePrefix starts from.
    if (side == 'r')
        return kRiseDec3;
    if (side == 'g')
        return kFallDec3;
    return kWhite;
}

// Compares every field the list cells are made from plus the serial. RebuildDetails uses it on the
// first and last listed rows to tell whether the feed still holds the same run of trades.
bool SameRow(const MatchRow& a, const MatchRow& b)
{
    return a.time == b.time && a.price == b.price && a.volume == b.volume && a.serial == b.serial &&
           a.quote1 == b.quote1 && a.quote2 == b.quote2;
}

// Whether trade a came after trade b: by time ("YYYY/MM/DD HH:MM:SS" sorts
// as text), within one second by serial when both have one. A feed that
// starts its serials again after a reconnect still orders by time.
bool Later(const MatchRow& a, const MatchRow& b)
{
    if (a.time != b.time)
        return a.time > b.time;
    // With a serial missing on either side, two trades of the same second count as neither later
    // than the other. RebuildDetails then takes the feed's row as already carried and does not
    // list it twice.
    return a.serial > 0 && b.serial > 0 && a.serial > b.serial;
}

}  // namespace

FivePriceViewUI::FivePriceViewUI() : CustomUI("FivePriceViewUI") {}

FivePriceViewUI::~FivePriceViewUI() = default;

std::unique_ptr<UI> FivePriceViewUI::CreateInstance() const { return std::make_unique<FivePriceViewUI>(); }

// Looks the layout's controls up by name once. The users of these pointers test them for null, so
// a layout may leave some out.
void FivePriceViewUI::BindWidgets()
{
    bgPanel_ = Bind("BgPanel");
    greenPanel_ = Bind("GreenPanel");
    redPanel_ = Bind("RedPanel");
    fivePricePanel_ = Bind("FivePricePanel");
    buyPanel_ = Bind("BuyPanel");
    sellPanel_ = Bind("SellPanel");
    buyRateLabel_ = Bind<Label>("BuyRateLabel");
    sellRateLabel_ = Bind<Label>("SellRateLabel");
    buyVTitleLabel_ = Bind<Label>("BuyVTitleLabel");
    sellVTitleLabel_ = Bind<Label>("SellVTitleLabel");
    buyTitleLabel_ = Bind<Label>("BuyTitleLabel");
    sellTitleLabel_ = Bind<Label>("SellTitleLabel");
    buyVLabel_ = Bind<Label>("BuyVLabel");
    sellVLabel_ = Bind<Label>("SellVLabel");
    buyLabel_ = Bind<Label>("BuyLabel");
    sellLabel_ = Bind<Label>("SellLabel");
    noDataLabel1_ = Bind<Label>("NoDataLabel1");
    noDataLabel2_ = Bind<Label>("NoDataLabel2");
    bigTradeLabel_ = Bind<Label>("BigTradeLabel");
    detailBasePanel_ = Bind("DetailBasePanel");
    detailList_ = Bind<ListBox>("DetailListBox");
}

void FivePriceViewUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    BindWidgets();
    for (const char* name : kTemplates)
        if (Control* control = GetWidget(name))
            control->Hide();
    if (fivePricePanel_)
        fivePricePanel_->handlers.onPaint = ControlHandlers::Bind(this, &FivePriceViewUI::PaintLadder);
    if (detailList_) {
        ControlHandlers& h = detailList_->handlers;
        // BindDragScrolling goes first so that the mouse-up handler assigned next is the one that
        // stays, whatever handlers that call installs.
        BindDragScrolling(detailList_);
        h.onMouseUp = [this](Control*, int, int x, int y) { ReleaseDrag(x, y); };
        h.onPaint = ControlHandlers::Bind(this, &FivePriceViewUI::PaintEffects);
        h.onDrawItem = ControlHandlers::Bind(this, &FivePriceViewUI::DrawDetailCell);
    }
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_) {
            // The layout's own size is remembered here because OnSize replaces the design size on
            // later calls and needs the original width to work from.
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
            layoutSize_ = Point(bgPanel_->Width, bgPanel_->Height);
            // The ladder's foot measured from the top of the background: with BgPanel at 10 and a
            // ladder at 30 that is 200 high, this gives 30 - 10 + 200 = 220.
            if (fivePricePanel_)
                ladderLayoutHeight_ = fivePricePanel_->Top - bgPanel_->Top + fivePricePanel_->Height;
        }
    }
    SetNoDataCaption(StringId::kNoData);
    if (detailList_)
        RegisterWheelPanel(detailList_, detailList_->GetVScrollBar());
    redFire_ = std::make_unique<FireFrameScene>(0);
    greenFire_ = std::make_unique<FireFrameScene>(1);
}

void FivePriceViewUI::OnSize(int width, int height)
{
    // The expanders were built from the previous panel heights, so they are released and dropped
    // before the layout changes. New ones are made below from the new heights.
    for (auto* expander : {&ladderExpander_, &listExpander_}) {
        if (*expander)
            (*expander)->Release();
        expander->reset();
    }
    // The view scales by its width alone and the trade list takes whatever
    // height is left, down to the bottom: fitted to the layout's aspect, a
    // host shorter than the layout (the fighting page's side column) would
    // squeeze the ladder's rows and the list's lines onto each other. A view
    // showing its ladder alone in an area of its own (SetLadderFillsView) is
    // laid out for the ladder's part of the layout instead, stretched to the
    // view's size: its rows fill the area to its foot, their text following
    // the tighter axis.
    const bool ladderAlone = ladderFillsView_ && mode_ == kModeLadder && ladderLayoutHeight_ > 0;
    SetFillHostArea(ladderAlone);
    // Either the ladder's part of the layout is the design, or the design keeps the layout's width
    // and takes the host's aspect. A layout 300 wide in a 600 by 400 host gets a design of 300 by
    // 400 * 300 / 600 = 200, so both axes scale by 2. The width and height tests keep the division
    // off zero.
    if (ladderAlone && layoutSize_.x > 0)
        SetDesignSize(layoutSize_.x, ladderLayoutHeight_);
    else if (layoutSize_.x > 0 && width > 0 && height > 0)
        SetDesignSize(layoutSize_.x,
                      std::max(1, ClampToInt(std::round(static_cast<double>(height) * layoutSize_.x / width))));
    CustomUI::OnSize(width, height);
    if (!ladderAlone)
        KeepRowsInProportion(width, height);
    if (YRObject* panel = GetProject().FindObject("FivePricePanel"); panel && fivePricePanel_)
        ladderExpander_ = std::make_unique<PanelExpander>(this, panel, fivePricePanel_->Height, false);
    if (YRObject* panel = GetProject().FindObject("DetailBasePanel"); panel && detailBasePanel_)
        listExpander_ = std::make_unique<PanelExpander>(this, panel, detailBasePanel_->Height, false);
    // The expanders are new at this point and know nothing of the current mode. Applying it again
    // also stretches the trade list to the new bottom edge.
    SetMode(mode_);
    if (redFire_)
        redFire_->Init();
    if (greenFire_)
        greenFire_->Init();
}

void FivePriceViewUI::KeepRowsInProportion(int width, int height)
{
    // An area lower than the tall design would stretch the book on both axes
    // while fonts follow the width alone, so the ladder's rows and the trade
    // list's lines would run into each other. The view is fitted to the width
    // on both axes instead; the trade list takes what height is left.
    if (!bgPanel_ || !FitToWidthWhenLow(width, height))
        return;
    // The background has to cover the whole host again after the fit, since SetMode takes the
    // trade list's bottom edge from this panel's height.
    bgPanel_->Width = width;
    bgPanel_->Height = height;
}

void FivePriceViewUI::Update(float dt)
{
    CustomUI::Update(dt);
    // Asked on every update rather than once in SetStock, so a code chosen while there is no
    // client is still subscribed when one appears, and a feed name cleared after an error leads to
    // a new request.
    if (!code_.empty())
        if (KezStockStompClient* client = KezStockStompClient::Instance())
            client->SubscribeFivePrice(code_, feedName_);
    // Quote events only set the flag. However many arrive between two updates, the list is rebuilt
    // once.
    if (refreshPending_) {
        RebuildDetails();
        refreshPending_ = false;
    }
    for (FireFrameScene* fire : {redFire_.get(), greenFire_.get()}) {
        if (!fire)
            continue;
        // Placed anew each time, so the effects follow the panel when a resize or a mode change
        // moves its edges.
        fire->PlaceAlongRect(detailBasePanel_);
        fire->Update(dt);
    }
}

void FivePriceViewUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    // The page opens without an effect left over from before it was hidden.
    if (visible)
        StopEffects();
}

// Gives up what is tied to the loaded page. Each expander is released before it is destroyed, as
// in OnSize, and the effects are tested for null wherever they are used afterwards.
void FivePriceViewUI::OnUnload()
{
    quote_.reset();
    for (auto* expander : {&ladderExpander_, &listExpander_}) {
        if (*expander)
            (*expander)->Release();
        expander->reset();
    }
    redFire_.reset();
    greenFire_.reset();
}

void FivePriceViewUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Followed while hidden too: a view shown during an outage must know
    // that what it holds is no longer live, and a new day must not show
    // yesterday's book.
    if (event.id == kEventDailyReset) {
        // The two cases must stay apart: a lost connection keeps the day's book and trades on
        // screen as stale, while every other daily reset empties them.
        if (event.value == FeedBroadcast::kConnectionLost)
            KeepAfterLostFeed();
        else
            ClearDay();
    }
    // From here on a hidden view ignores events, the base class's handling included. SetStock
    // rebuilds both halves directly, so it does not depend on events seen while hidden.
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventQuoteRefreshed:
    case kEventQuoteFound:
        refreshPending_ = true;
        break;
    case kEventNoData:
        SetNoDataCaption(StringId::kNoStockData);
        break;
    case kEventFivePrice:
        // The book is kept under the bare code and announced as "sub-" + code.
        if (!code_.empty() && event.text == "sub-" + code_) {
            RebuildLadder();
            // The ladder is painted from the quote as well as the book: the split bar uses its
            // sell percentage and the price colours its reference price, so it is refreshed along
            // with the levels.
            if (quote_)
                quote_->Refresh();
        }
        break;
    case kEventFivePriceError:
        // The next Update subscribes again with an empty feed name instead of the one that failed.
        feedName_.clear();
        break;
    default:
        break;
    }
    // The base class sees only events not yet handled; with a null handled pointer it is not
    // called at all.
    if (handled && !*handled)
        CustomUI::OnEvent(event, handled);
}

// A new code wipes everything that belongs to the old stock before the rebuilds run. Setting the
// same code again keeps the state and just rebuilds, which is cheap when no trade was added.
void FivePriceViewUI::SetStock(const std::string& code)
{
    if (code != code_) {
        code_ = code;
        followedTrades_.Set(code);
        quote_.reset();
        // A code unknown to StockPreset gets no quote. PaintLadder then draws nothing and
        // RebuildDetails leaves the list empty.
        if (!code.empty() && StockPreset::Find(code))
            quote_ = std::make_unique<StockInfo>(code);
        feedName_.clear();
        bids_.clear();
        asks_.clear();
        bidTotal_ = askTotal_ = largestVolume_ = 0;
        bookStale_ = false;
        lastTrade_ = MatchRow();
        lastEffectTime_.clear();
        if (detailList_)
            detailList_->SetItems({});
        // Both records must go with the old list. Carried trades left here would be merged under
        // the new stock's rows, and an old key would describe cells that are no longer listed.
        built_ = DetailKey();
        carried_ = Carried();
        SetNoDataCaption(code.empty() ? StringId::kNoStockData : StringId::kNoData);
        StopEffects();
    }
    RebuildLadder();
    RebuildDetails();
    refreshPending_ = false;
}

void FivePriceViewUI::SetMode(int mode)
{
    mode_ = mode;
    if (!bgPanel_)
        return;
    // Both edges are read before the expanders run, so the list's height and the final top are
    // worked out from where the panel stood on entry.
    const int top = bgPanel_->Top;
    const int bottom = bgPanel_->Top + bgPanel_->Height;
    if (ladderExpander_)
        ladderExpander_->SetExpanded(mode == kModeLadder || mode == kModeBoth);
    const bool list = mode == kModeList || mode == kModeBoth;
    if (listExpander_)
        listExpander_->SetExpanded(list);
    // The list controls are stretched from their own top to the panel's bottom. With the bottom at
    // 600 and a top at 250 they become 350 high; a top below the bottom edge gives 0, not a
    // negative height.
    if (list)
        for (Control* control : {detailBasePanel_, static_cast<Control*>(detailList_), static_cast<Control*>(noDataLabel2_)})
            if (control)
                control->Height = std::max(0, bottom - control->Top);
    bgPanel_->Top = top;
}

// Scrolls the list to the first row whose time shares the given time's first five characters, the
// hour and minute. As the newest trades come first, that is the latest trade of the minute; if no
// row matches, nothing moves.
void FivePriceViewUI::ScrollDetailsTo(const std::string& time)
{
    if (!detailList_ || time.empty() || detailList_->Headers.empty())
        return;
    const size_t length = std::min<size_t>(5, time.size());
    const std::string minute = time.substr(0, length);
    const size_t columns = detailList_->Headers.size();
    const std::vector<std::string>& items = detailList_->Items;
    // Cells lie in one flat array, a row after the other, so stepping by the column count visits
    // just the time cell that starts each row.
    for (size_t i = 0, row = 0; i < items.size(); i += columns, ++row) {
        if (items[i].compare(0, length, minute) != 0 || items[i].size() < length)
            continue;
        UI_ScrollCtrl* scroller = GetDragScroller();
        ScrollBar* bar = detailList_->GetVScrollBar();
        if (scroller->GetBar() != bar)
            scroller->Attach(bar, false, true);
        // Row 40 with items 20 high lies at offset 800. The product is taken in 64 bits and
        // clamped afterwards, so a long list cannot overflow it.
        const int64_t offset = static_cast<int64_t>(row) * detailList_->ItemHeight;
        const int target = ClampToInt(static_cast<double>(offset));
        const double distance = std::fabs(static_cast<double>(target) - (bar ? bar->Position : 0));
        scroller->ScrollTo(target, static_cast<float>(std::min(4.0 * distance, 1.0e9)));
        return;
    }
}

void FivePriceViewUI::RebuildLadder()
{
    KezStockStompClient* client = KezStockStompClient::Instance();
    if (!client || code_.empty())
        return;
    auto* book = dynamic_cast<SubscribedFivePrice*>(client->FindSubscription(code_));
    // Returning here leaves the previous levels untouched. That is what keeps the last book on
    // screen, greyed by bookStale_, until a filled one arrives.
    if (!book || book->IsEmpty())
        return;
    book->GetDepthBuy(bids_);
    book->GetDepthSell(asks_);
    bookStale_ = false;
    // One maximum is shared by both sides, so the bid and ask bars are drawn to the same scale and
    // can be compared.
    bidTotal_ = askTotal_ = largestVolume_ = 0;
    for (const Level& level : bids_) {
        largestVolume_ = std::max(largestVolume_, Trunc(level.second));
        bidTotal_ = AddClamped(bidTotal_, Near(level.second));
    }
    for (const Level& level : asks_) {
        largestVolume_ = std::max(largestVolume_, Near(level.second));
        askTotal_ = AddClamped(askTotal_, Near(level.second));
    }
    CaptionFor(noDataLabel2_, StringPreset::GetString(StringId::kNoStockData));
}

// Brings the trade list in line with the feed. It first settles the cases without usable rows,
// then starts an effect for a fresh large trade, and finally either adds the new rows on top of
// the listed cells or makes the list again above the carried trades.
void FivePriceViewUI::RebuildDetails()
{
    if (!detailList_)
        return;
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    auto* stock = feed && !code_.empty() ? dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code_)) : nullptr;
    if (!stock && quote_ && !detailList_->Items.empty()) {
        // The feed dropped its subscriptions with its connection: what is
        // listed is still the day's trades.
        CarryListedTrades();
        return;
    }
    // Without the quote there is no reference price to colour by or divisor for the lots, so rows
    // are not listed even if the feed has them.
    if (!stock || !quote_) {
        detailList_->SetItems({});
        built_ = DetailKey();
        carried_ = Carried();
        return;
    }
    quote_->Refresh();
    float aux = 0.0f;
    stock->GetAuxQuote(aux);
    const int unit = RoundUpPositive(static_cast<double>(aux) * 4.0);
    const std::vector<MatchRow>& rows = stock->GetRows();
    if (rows.empty() && !carried_.items.empty()) {
        // Back, but with no trade since: the carried ones stay listed.
        built_ = DetailKey();
        return;
    }
    if (rows.empty()) {
        detailList_->SetItems({});
        built_ = DetailKey();
        lastTrade_ = MatchRow();
        if (noDataLabel2_)
            noDataLabel2_->Show();
        return;
    }
    lastTrade_ = rows.back();
    if (noDataLabel2_)
        noDataLabel2_->Hide();

    // Twice the unit is the same limit that AppendRowCells uses for its upper pair of marks, so a
    // trade that starts an effect also carries mark 3 or 4.
    const int64_t big = 2 * static_cast<int64_t>(unit);
    if (unit > 0 && lastTrade_.volume >= big && lastTrade_.time != lastEffectTime_) {
        // Remembering the trade's time keeps later rebuilds with the same last trade from starting
        // the effect again. Two large trades of one second therefore start it once.
        lastEffectTime_ = lastTrade_.time;
        tm traded{};
        ParseValue<tm>(lastTrade_.time, &traded);
        tm now{};
        TimeUtil::NowTaiwan(now);
        // A trade stamped in the future counts as new too.
        if (TimeUtil::DiffSeconds(now, traded) < kEffectWindow) {
            // The second argument says whether the trade is the oldest of the day, which for the
            // last row holds only when it is the sole one. AppendRowCells is told the same by its
            // oldest flag.
            const bool outer = lastTrade_.IsOuterSide(quote_->referencePrice, rows.size() == 1);
            if (FireFrameScene* fire = outer ? greenFire_.get() : redFire_.get())
                fire->Start(kEffectSeconds);
        }
    }

    // The key gathers what the finished cells depend on: a change of stock, merge count, reference
    // or limit prices, unit, divisor or price format makes the listed texts outdated and forces a
    // full rebuild.
    DetailKey key;
    key.code = code_;
    key.stock = stock;
    key.mergeCount = stock->MergeCount();
    key.reference = quote_->referencePrice;
    key.limitUp = quote_->limitUpPrice;
    key.limitDown = quote_->limitDownPrice;
    key.unit = unit;
    key.divisor = quote_->volumeDivisor;
    key.plainStock = quote_->preset && quote_->preset->IsETF == 0;
    // Carried trades stay below the feed's newer ones until the feed holds
    // the day from before the oldest of them (the day's list came again).
    if (!carried_.items.empty() && !Later(rows.front(), carried_.oldest)) {
        carried_ = Carried();
        built_ = DetailKey();
    }
    if (!carried_.items.empty()) {
        // Counts the feed rows the carried list already covers. With 10 rows of which the last
        // three are later than the newest carried trade, skip goes from 10 down to 7, and rows 7
        // to 9 are listed above the carried ones.
        key.skip = rows.size();
        while (key.skip > 0 && Later(rows[key.skip - 1], carried_.newest))
            --key.skip;
    }
    const size_t carriedRows = carried_.items.size() / kColumns;
    // Rows already listed keep their cells: only newer trades are made.
    const bool sameList = built_.rows > 0 && key.code == built_.code && key.stock == built_.stock &&
                          key.mergeCount == built_.mergeCount && key.reference == built_.reference &&
                          key.limitUp == built_.limitUp && key.limitDown == built_.limitDown &&
                          key.unit == built_.unit && key.divisor == built_.divisor &&
                          key.plainStock == built_.plainStock && key.skip == built_.skip &&
                          rows.size() >= built_.rows && SameRow(rows[built_.rows - 1], built_.last) &&
                          SameRow(rows.front(), built_.first) &&
                          detailList_->Items.size() == (built_.rows - built_.skip + carriedRows) * kColumns;
    // The first feed row that still needs cells. With 10 rows listed and 12 in the feed, only rows
    // 10 and 11 are made; a full rebuild starts after the rows the carried trades cover.
    const size_t from = sameList ? built_.rows : key.skip;
    if (sameList && from == rows.size()) {
        GetDragScroller()->Attach(detailList_->GetVScrollBar(), false, true);
        return;
    }
    std::vector<std::string> items;
    items.reserve((rows.size() - from) * kColumns + (sameList ? detailList_->Items.size() : carried_.items.size()));
    CellTexts texts;
    texts.noQuote = "0n" + StringPreset::GetString(StringId::kNoQuote);
    // Counts down so that the newest trade comes first. The test compares before it decrements,
    // which lets the unsigned index stop properly when from is 0.
    for (size_t i = rows.size(); i-- > from;)
        AppendRowCells(rows[i], i == 0 && carried_.items.empty(), unit, texts, items);
    // In the first case the old cells, carried ones included, are moved below the new rows. In the
    // second only the carried cells follow, since the feed's rows were all made anew.
    if (sameList)
        std::move(detailList_->Items.begin(), detailList_->Items.end(), std::back_inserter(items));
    else
        items.insert(items.end(), carried_.items.begin(), carried_.items.end());
    detailList_->SetItems(std::move(items));
    // Recorded after the list is set, so that the next call can check the cell count against rows,
    // skip and carried rows together.
    key.rows = rows.size();
    key.first = rows.front();
    key.last = rows.back();
    built_ = std::move(key);
    GetDragScroller()->Attach(detailList_->GetVScrollBar(), false, true);
}

void FivePriceViewUI::KeepAfterLostFeed()
{
    // An empty book has nothing to grey; the flag is raised only if there are levels left on
    // screen.
    bookStale_ = !bids_.empty() || !asks_.empty();
    CarryListedTrades();
}

void FivePriceViewUI::CarryListedTrades()
{
    if (!detailList_ || detailList_->Items.empty())
        return;
    // Carrying again (a second loss) keeps the oldest carried trade.
    Carried carried;
    // More rows than skipped means the feed put trades above the carried ones, so its last row is
    // the newest. Otherwise the list holds nothing newer than what was carried before.
    carried.newest = built_.rows > built_.skip ? built_.last : carried_.newest;
    carried.oldest = carried_.items.empty() ? built_.first : carried_.oldest;
    carried.items = detailList_->Items;
    carried_ = std::move(carried);
    // The listed rows now count as carried. With an empty key the next rebuild works out skip
    // afresh instead of appending to them. Calling this again changes nothing, because newest and
    // oldest are then taken from carried_.
    built_ = DetailKey();
}

// Empties the book, the listed and the carried trades. Without clearing carried_, yesterday's rows
// would be merged under the first trades of the new day.
void FivePriceViewUI::ClearDay()
{
    bids_.clear();
    asks_.clear();
    bidTotal_ = askTotal_ = largestVolume_ = 0;
    bookStale_ = false;
    lastTrade_ = MatchRow();
    carried_ = Carried();
    built_ = DetailKey();
    if (detailList_)
        detailList_->SetItems({});
    StopEffects();
}

std::string FivePriceViewUI::PriceText(double price) const
{
    int decimals = 2;
    // The number of decimals follows the price only for a preset that is not an ETF. ETFs and
    // stocks without a preset keep two.
    if (quote_ && quote_->preset && quote_->preset->IsETF == 0) {
        std::string format;
        ChooseAxisFormat(static_cast<float>(price), format);
        decimals = format == "%.0f" ? 0 : format == "%.01f" ? 1 : 2;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, price);
    return text;
}

// Builds the two-character prefix that DrawDetailCell strips off: first '1' for a price at its
// limit, drawn white on a filled cell, or '0'; then the side letter against the reference price. A
// price above the reference and at the limit gives "1r".
std::string FivePriceViewUI::PricePrefix(double price) const
{
    std::string prefix = "0n";
    if (!quote_)
        return prefix;
    if (quote_->IsLimitUpPrice(price) || quote_->IsLimitDownPrice(price))
        prefix[0] = '1';
    if (price > quote_->referencePrice)
        prefix[1] = 'r';
    else if (price < quote_->referencePrice)
        prefix[1] = 'g';
    return prefix;
}

const std::string& FivePriceViewUI::PriceCell(double price, CellTexts& texts) const
{
    // The same few prices recur through a day's trades, so each text is made once. The cache lives
    // for one rebuild only, as the prefix depends on the quote's reference and limit prices.
    auto found = texts.prices.find(price);
    if (found != texts.prices.end())
        return found->second;
    return texts.prices.emplace(price, PricePrefix(price) + PriceText(price)).first->second;
}

// Appends one row in fixed order: time, two quotes, price, mark, lots. Every path must add each
// cell, an empty one if need be, because rows are found by multiples of the column count and one
// missing cell would shift all that follow.
void FivePriceViewUI::AppendRowCells(const MatchRow& row, bool oldest, int unit, CellTexts& texts,
                                     std::vector<std::string>& out) const
{
    // "YYYY/MM/DD HH:MM:SS": the clock part only; a short time has none.
    out.push_back(row.time.size() >= 12 ? row.time.substr(11) : std::string());
    for (double quote : {row.quote1, row.quote2}) {
        if (quote > 0)
            out.push_back(PriceCell(quote, texts));
        else if (quote < 0)
            out.push_back("0n- -");
        else
            out.push_back(texts.noQuote);
    }
    out.push_back(PriceCell(row.price, texts));
    const bool outer = row.IsOuterSide(quote_ ? quote_->referencePrice : 0.0, oldest);
    const int64_t volume = row.volume;
    // With a unit of 100, a volume of 250 gets mark 4 or 3, 100 gets 2 or 1, and 99 an empty cell;
    // the even marks are for the outer side. A unit of 0 or less gives no marks.
    if (unit > 0 && volume >= 2 * static_cast<int64_t>(unit))
        out.push_back(outer ? "4" : "3");
    else if (unit > 0 && volume >= unit)
        out.push_back(outer ? "2" : "1");
    else
        out.emplace_back();
    auto lots = texts.lots.find(row.volume);
    if (lots == texts.lots.end())
        lots = texts.lots.emplace(row.volume, FormatLots(row.volume, quote_ ? quote_->volumeDivisor : 1)).first;
    out.push_back((outer ? "0g" : "0r") + lots->second);
}

std::pair<FireFrameScene*, FireFrameScene*> FivePriceViewUI::EffectOrder() const
{
    FireFrameScene* green = greenFire_.get();
    FireFrameScene* red = redFire_.get();
    // The effect that has run longer comes first and so is painted underneath the newer one.
    // Either pointer may be null, which PaintEffects checks.
    if (red && green && red->GetElapsed() > green->GetElapsed())
        return {red, green};
    return {green, red};
}

void FivePriceViewUI::PaintEffects(Control*)
{
    const auto order = EffectOrder();
    if (order.first)
        order.first->Render();
    if (order.second)
        order.second->Render();
}

void FivePriceViewUI::CaptionFor(Label* label, const std::string& text)
{
    if (label)
        label->Caption = text;
}

// Draws the whole ladder with the template controls, in an order that matters: later strokes lie
// over earlier ones, and the volume labels serve the level rows first and the totals afterwards.
void FivePriceViewUI::PaintLadder(Control*)
{
    if (!quote_ || !fivePricePanel_)
        return;
    Canvas& canvas = fivePricePanel_->GetCanvas();
    const int originX = fivePricePanel_->Left;
    const int originY = fivePricePanel_->Top;
    float split = quote_->sellPercent;
    // A percentage that is not a number would pass through the limits below unreliably, so it
    // becomes an even split first.
    if (!std::isfinite(split))
        split = 50.0f;
    split = std::max(0.0f, std::min(100.0f, split));

    // The split bar: green (sell side) from the left, red after it.
    if (greenPanel_ && redPanel_) {
        const int width = greenPanel_->Width;
        // With a bar 200 wide and a sell share of 25, red gets 200 * 0.75 = 150 and green the
        // remaining 50. Taking green as the rest leaves no gap from rounding.
        const int red = ClampToInt(static_cast<double>(width) * (1.0 - split / 100.0));
        const int redLeft = redPanel_->Left;
        const int redWidth = redPanel_->Width;
        greenPanel_->Width = width - red;
        greenPanel_->Paint();
        redPanel_->Left = greenPanel_->Left + greenPanel_->Width;
        redPanel_->Width = red;
        redPanel_->Paint();
        // The full width is put back because the next paint measures the bar by it; otherwise the
        // bar would shrink with each paint.
        greenPanel_->Width = width;
        redPanel_->Left = redLeft;
        redPanel_->Width = redWidth;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.01f%%", (1.0 - split / 100.0) * 100.0);
    CaptionFor(buyRateLabel_, text);
    std::snprintf(text, sizeof text, "%.01f%%", static_cast<double>(split));
    CaptionFor(sellRateLabel_, text);
    Stamp(buyRateLabel_, 0);
    Stamp(sellRateLabel_, 0);

    // Column headers boxed in their side's colour.
    if (buyVTitleLabel_ && buyTitleLabel_) {
        canvas.SetPenColor(kRiseDec3);
        // Control positions are relative to the view but the canvas starts at the panel's corner,
        // hence the origin is subtracted here and in the strokes below.
        canvas.MoveTo(buyVTitleLabel_->Left - originX, buyVTitleLabel_->Top - originY);
        canvas.Rectangle(buyTitleLabel_->Left + buyTitleLabel_->Width - buyVTitleLabel_->Left, buyVTitleLabel_->Height);
    }
    Stamp(buyVTitleLabel_, 0);
    Stamp(sellVTitleLabel_, 0);
    if (sellTitleLabel_ && sellVTitleLabel_) {
        canvas.SetPenColor(kFallDec3);
        canvas.MoveTo(sellTitleLabel_->Left - originX, sellTitleLabel_->Top - originY);
        canvas.Rectangle(sellVTitleLabel_->Left + sellVTitleLabel_->Width - sellTitleLabel_->Left,
                         sellVTitleLabel_->Height);
    }
    Stamp(buyTitleLabel_, 0);
    Stamp(sellTitleLabel_, 0);

    // The volume label's height is the row pitch: level i is stamped i times this far below the
    // templates. Without the label all levels fall on the first row.
    const int step = buyVLabel_ ? buyVLabel_->Height : 0;
    for (size_t i = 0; i < bids_.size(); ++i)
        PaintLevel(bids_[i], static_cast<int>(i), true, step);
    for (size_t i = 0; i < asks_.size(); ++i)
        PaintLevel(asks_[i], static_cast<int>(i), false, step);

    // The totals sit under the last row of the deeper side: under the last
    // bid row alone, a side with fewer bids than asks (none at all after the
    // close, for one) would draw them over the asks' figures of that row.
    const int totalsY = ClampToInt(static_cast<double>(std::max(bids_.size(), asks_.size())) * step);
    // With three bids, five asks and a step of 20, the line and both totals stand 5 * 20 = 100
    // below the first row.
    if (sellVLabel_) {
        canvas.SetPenColor(kGrid76);
        canvas.MoveTo(0, sellVLabel_->Top + totalsY - originY);
        canvas.LineTo(fivePricePanel_->Width, sellVLabel_->Top + totalsY - originY);
    }
    CaptionFor(sellVLabel_, FormatLots(askTotal_, quote_->volumeDivisor));
    CaptionFor(buyVLabel_, FormatLots(bidTotal_, quote_->volumeDivisor));
    StampText(sellVLabel_, totalsY);
    StampText(buyVLabel_, totalsY);

    if (bids_.empty() && asks_.empty())
        Stamp(noDataLabel1_, 0);
}

void FivePriceViewUI::StampText(Label* label, int dy)
{
    if (!label)
        return;
    // The label is shared by all rows, so the grey of a stale book is put on for this one stamp
    // and the layout's colour restored.
    const Color saved = label->Font.textColor;
    if (bookStale_)
        label->Font.textColor = kStale;
    Stamp(label, dy);
    label->Font.textColor = saved;
}

// Paints one row of one side: volume bar, volume, price and the frame around the last traded
// price. It relies on PaintLadder having checked quote_ and fivePricePanel_.
void FivePriceViewUI::PaintLevel(const Level& level, int row, bool bid, int rowStep)
{
    Control* bar = bid ? buyPanel_ : sellPanel_;
    Label* volumeLabel = bid ? buyVLabel_ : sellVLabel_;
    Label* priceLabel = bid ? buyLabel_ : sellLabel_;
    const int y = ClampToInt(static_cast<double>(row) * rowStep);
    const float price = level.first;
    const int volume = Near(level.second);

    if (bar && largestVolume_ > 0) {
        const int left = bar->Left;
        const int width = bar->Width;
        // A bar 120 wide with volume 30 against a largest of 60 shows 120 * 30 / 60 = 60 pixels; a
        // bid bar at left 10 then starts at 10 + 120 - 60 = 70. The product is taken in 64 bits,
        // as width times volume may exceed int.
        const int shown = std::max<int64_t>(0, static_cast<int64_t>(width) * volume / largestVolume_);
        // Bid bars grow leftwards from their right edge, ask bars rightwards.
        if (bid)
            bar->Left = ClampToInt(static_cast<double>(left) + width - shown);
        bar->Width = shown;
        // Only a Panel has a fill colour to grey. Another kind of control keeps its own look even
        // when the book is stale.
        auto* panel = dynamic_cast<Panel*>(bar);
        const Color fill = panel ? panel->Color : kStaleBar;
        if (panel && bookStale_)
            panel->Color = kStaleBar;
        Stamp(bar, y);
        if (panel)
            panel->Color = fill;
        bar->Left = left;
        bar->Width = width;
    }

    if (volumeLabel) {
        volumeLabel->Caption = volume < 1 ? "- -" : FormatLots(volume, quote_->volumeDivisor);
        StampText(volumeLabel, y);
    }

    if (!priceLabel)
        return;
    const Color saved = priceLabel->Font.textColor;
    Color color = kWhite;
    // A stale price is drawn grey without comparing it to the reference or filling limit prices,
    // so old levels don't look live.
    if (price > 0 && bookStale_) {
        priceLabel->Caption = PriceText(price);
        color = kStale;
    } else if (price > 0) {
        priceLabel->Caption = PriceText(price);
        if (price > quote_->referencePrice)
            color = kRiseDec3;
        else if (price < quote_->referencePrice)
            color = kFallDec3;
        const bool limitUp = quote_->IsLimitUpPrice(price);
        const bool limitDown = quote_->IsLimitDownPrice(price);
        if (limitUp || limitDown) {
            Canvas& canvas = fivePricePanel_->GetCanvas();
            canvas.SetPenColor(limitUp ? kRiseDec3 : kFallDec3);
            canvas.MoveTo(priceLabel->Left - fivePricePanel_->Left, priceLabel->Top + y - fivePricePanel_->Top);
            // Filled before the label is stamped, so the white price text lies on top of the box.
            canvas.FillRect(priceLabel->Width, priceLabel->Height);
            color = kWhite;
        }
    } else {
        priceLabel->Caption = "- -";
    }
    priceLabel->Font.textColor = color;
    Stamp(priceLabel, y);
    priceLabel->Font.textColor = saved;

    // The level's price is a float, so it is compared with a tolerance rather than exactly. An
    // empty time means no trade is known yet, and no row is framed.
    if (!lastTrade_.time.empty() && NearlyEqual(price, lastTrade_.price)) {
        Canvas& canvas = fivePricePanel_->GetCanvas();
        canvas.SetPenColor(kYellow);
        canvas.MoveTo(priceLabel->Left - fivePricePanel_->Left, priceLabel->Top + y - fivePricePanel_->Top);
        canvas.Rectangle(priceLabel->Width, priceLabel->Height);
    }
}

bool FivePriceViewUI::DrawDetailCell(Control*, int item, const ShapeRect& rect)
{
    // Without headers there are no columns to lay cells out in.
    if (!detailList_ || detailList_->Headers.empty() || item < 0 ||
        static_cast<size_t>(item) >= detailList_->Items.size())
        return true;
    // The item number runs over all cells: with six headers, item 14 is column 2 of the third row.
    const int column = item % static_cast<int>(detailList_->Headers.size());
    const std::string& text = detailList_->Items[static_cast<size_t>(item)];
    Canvas& canvas = detailList_->GetCanvas();
    int penX = 0;
    int penY = 0;
    // The pen stands where the text belongs when the cell is drawn. Filling a limit cell moves it,
    // so the position is kept and put back before TextOut.
    canvas.GetPenPos(penX, penY);

    std::string shown;
    if (column == kColMark) {
        if (!text.empty() && bigTradeLabel_) {
            // The mark is drawn by moving the one shared label into the cell, against its right
            // edge and centred in height. Its position is set before each paint, so nothing is
            // restored.
            bigTradeLabel_->Caption = text;
            bigTradeLabel_->Left = detailList_->Left + rect.right - bigTradeLabel_->Width;
            bigTradeLabel_->Top = detailList_->Top + (rect.top + rect.bottom) / 2 - bigTradeLabel_->Height / 2;
            bigTradeLabel_->Paint();
        }
    } else if (column == kColTime) {
        shown = text;
    } else {
        Color color = SideColor(text.size() > 1 ? text[1] : 'n');
        if (!text.empty() && text[0] == '1') {
            canvas.SetPenColor(color);
            canvas.MoveTo(rect.left, rect.top);
            canvas.FillRect(rect.right - rect.left, rect.bottom - rect.top);
            color = kWhite;
        }
        TextStyle style = detailList_->Font;
        style.textColor = color;
        canvas.SetTextStyle(style);
        // Drops the two prefix characters: "0r12" shows as 12. A cell with nothing after its
        // prefix shows as empty.
        shown = text.size() > 2 ? text.substr(2) : std::string();
    }
    canvas.MoveTo(penX, penY);
    canvas.TextOut(shown);
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.bottom);
    canvas.LineTo(rect.right, rect.bottom);
    return true;
}

void FivePriceViewUI::StopEffects()
{
    if (redFire_)
        redFire_->Stop();
    if (greenFire_)
        greenFire_->Stop();
}

void FivePriceViewUI::SetNoDataCaption(int stringId)
{
    const std::string text = StringPreset::GetString(stringId);
    CaptionFor(noDataLabel1_, text);
    CaptionFor(noDataLabel2_, text);
}
