/*
 * Ranks a given list of stocks by percent change and draws the same ranked rows on two scrolling
 * boards, one running down from the top and one up from the bottom. SetSymbols fills the list,
 * Update subscribes each row to the stock feed, and quote events refresh a row's texts and colour.
 * A refreshed quote only sets layoutNeeded_; the next Update sorts the rows and works out places,
 * bar lengths and scroll ranges, which the painter then reads. Hiding or unloading empties the
 * list, so SetSymbols has to be called again for the next showing.
 */
#include "source/overview/topstockui.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Row colours are packed, red in the low byte; rise and fall are the palette's.
constexpr int kWhitePacked = 0xffffff;
const char* const kNoFigure = "- -";

// Text beyond 63 characters is cut off by snprintf rather than written past the buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TopStockUI::TopStockUI() : CustomUI("TopStockUI") {}

TopStockUI::~TopStockUI() = default;

std::unique_ptr<UI> TopStockUI::CreateInstance() const { return std::make_unique<TopStockUI>(); }

void TopStockUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    boardPanel_ = Bind("BoardPanel");
    longPanel_ = Bind("LongPanel");
    shortPanel_ = Bind("ShortPanel");
    // The row template only serves the board painter.
    linePanel_ = HiddenWidget("LinePanel");
    // These labels are shared by all rows: the painter puts a row's texts in them and draws them
    // at that row's place. Their sizes also set the row height and the full bar length.
    nameLabel_ = HiddenWidget<Label>("NameLabel");
    rateLabel_ = HiddenWidget<Label>("RateLabel");
    numLabel_ = HiddenWidget<Label>("NumLabel");
    cancelButton_ = Bind<Button>("CancelButton");
    // The long and the short board, each with its own bar.
    for (int side = 0; side < 2; ++side) {
        Control* board = side == 0 ? longPanel_ : shortPanel_;
        bars_[side] = Bind<ScrollBar>("ScrollBar" + std::to_string(side));
        if (!board)
            continue;
        BindDragScrolling(board, bars_[side]);
        board->handlers.onMouseUp = [this](Control*, int, int x, int y) { ReleaseDrag(x, y); };
        board->handlers.onPaint = ControlHandlers::Bind(this, &TopStockUI::PaintBoard);
        if (bars_[side])
            RegisterWheelPanel(board, bars_[side]);
    }
    if (cancelButton_) {
        cancelButton_->handlers.onClick = [this](Control*) {
            SetResult(kResultCancel);
            SetVisible(false);
        };
    }
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
}

void TopStockUI::SetSymbols(const std::vector<std::string>& symbols)
{
    ClearItems();
    for (const std::string& symbol : symbols) {
        // A symbol without a stock preset gets no row, so the list can be shorter than the one
        // passed in.
        const auto* preset = dynamic_cast<const StockPreset*>(StockPreset::Table().FindByKey(symbol));
        if (!preset)
            continue;
        TopStockItem item;
        item.symbol = symbol;
        item.name = preset->Name;
        items_.push_back(std::move(item));
    }
    LayoutItems();
}

void TopStockUI::ClearItems()
{
    items_.clear();
}

void TopStockUI::LayoutItems()
{
    // Rows with equal percent keep their previous order, so unchanged stocks do not swap places
    // from one layout to the next.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TopStockItem& a, const TopStockItem& b) { return a.percent > b.percent; });
    const int rowHeight = nameLabel_ ? nameLabel_->Height : 0;
    const float fullWidth = numLabel_ ? static_cast<float>(numLabel_->Width) : 0.0f;
    for (size_t i = 0; i < items_.size(); ++i) {
        TopStockItem& item = items_[i];
        item.top = static_cast<int>(i) * rowHeight;
        item.height = rowHeight;
        // A change of 10% fills the label's width: with a width of 200, a move of -5% gives a bar
        // of 100. The sign shows only in the colour and the texts.
        item.barLength = std::isfinite(item.percent) ? std::fabs(item.percent) * fullWidth / 10.0f : 0.0f;
    }
    const int boardHeight = longPanel_ ? longPanel_->Height : 0;
    const long long content = static_cast<long long>(items_.size()) * rowHeight;
    // The scroll range is what does not fit: 30 rows of 20 on a board of 400 give 600 - 400 = 200,
    // and a list that fits gives 0. The product is taken in long long so that it cannot overflow
    // int.
    const int max = static_cast<int>(std::max<long long>(content, boardHeight) - boardHeight);
    if (bars_[0]) {
        bars_[0]->Max = max;
        // A shorter list can leave the old position beyond the new range, which would scroll the
        // rows out of view.
        bars_[0]->Position = std::min(bars_[0]->Position, max);
        bars_[0]->AutoDragSize = false;
    }
    if (bars_[1])
        bars_[1]->Max = max;
}

void TopStockUI::UpdateQuote(TopStockItem& item)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    const auto* quote = feed ? dynamic_cast<const BrisvaneStock*>(feed->FindSubscription(item.symbol)) : nullptr;
    // The row stays as it was and quoteReceived is not set, so Update goes on counting towards a
    // new subscription.
    if (!quote || quote->IsEmpty())
        return;
    ApplyQuote(item, *quote);
}

void TopStockUI::ApplyQuote(TopStockItem& item, const BrisvaneStock& quote)
{
    double bull = 0, bear = 0, reference = 0;
    double price = 0, price3 = 0, quote1 = 0, quote2 = 0;
    int volume = 0, secondVolume = 0;
    std::string time;
    const bool matched = quote.GetLastMatch(price, volume, secondVolume, price3, time, quote1, quote2);
    // Set before the reference is checked: even a quote without a usable reference shows that the
    // subscription answers, and ends the wait in Update.
    item.quoteReceived = true;
    // Without a usable reference there is no change to show: the row keeps
    // its texts and has no bar.
    if (!quote.GetBullBearRef(bull, bear, reference) || !(reference > 0) || !std::isfinite(reference)) {
        item.percent = 0;
        return;
    }
    // Without a match price the reference stands in, which makes the change 0 and leaves the row
    // white.
    if (!(price > 0) || !std::isfinite(price))
        price = reference;
    item.change = static_cast<float>(price - reference);
    // For example, a reference of 50 and a price of 52 give a change of 2 and a percent of 4,
    // shown as "+2.00" and "+4.00%". A fall needs no sign in its format, since the number brings
    // its own minus.
    item.percent = static_cast<float>((price - reference) / reference * 100.0);
    item.colour = kWhitePacked;
    item.changeText = "0";
    item.percentText = "0%";
    if (item.change > 0) {
        item.colour = kRisePacked;
        item.changeText = Format("+%.02f", item.change);
        item.percentText = Format("+%.02f%%", item.percent);
    } else if (item.change < 0) {
        item.colour = kFallPacked;
        item.changeText = Format("%.02f", item.change);
        item.percentText = Format("%.02f%%", item.percent);
    }
    if (quote.TradingSession() != 1)
        return;
    // Zeroing the percent also ranks the row among the unchanged stocks and takes away its bar at
    // the next layout.
    auto noFigure = [&item](const char* change, const char* percent) {
        item.percent = 0;
        item.colour = kWhitePacked;
        item.changeText = change;
        item.percentText = percent;
    };
    if (IsClockAtOrAfter(9, 0) && IsClockAtOrBefore(13, 25)) {
        // Before the first match of the day (a match of an earlier day, or
        // none), or still on the opening or closing call's price, there is
        // no change to show.
        if (!matched || time.empty() || !quote.Today() || quote.PreOpen() || quote.ClosingAuction())
            noFigure(kNoFigure, kNoFigure);
    } else if (IsClockAtOrAfter(8, 25) && IsClockAtOrBefore(8, 59)) {
        // In this span the figures are blanked whatever the quote holds.
        noFigure(kNoFigure, kNoFigure);
    } else if (!(price > 0)) {
        noFigure("0.00", "0.00%");
    }
}

// On the short board, take a height of 400, a range of 200 and 30 rows of 20. At position 200 the
// first row lands at 200 - 200 - 0 - 20 + 400 = 380, on the bottom edge; at position 0 the last
// row, with top 580, lands at 0. That board therefore starts at the end of the ranking and reaches
// its head when scrolled fully down.
int TopStockUI::RowTop(const TopStockItem& item, int board) const
{
    if (board == 0)
        return item.top - (bars_[0] ? bars_[0]->Position : 0);
    const int boardHeight = shortPanel_ ? shortPanel_->Height : 0;
    const int max = bars_[1] ? bars_[1]->Max : 0;
    const int position = bars_[1] ? bars_[1]->Position : 0;
    // The short board runs upwards from its bottom edge.
    return max - position - item.top - item.height + boardHeight;
}

void TopStockUI::PaintBoard(Control* board)
{
    if (!board || !numLabel_ || !longPanel_)
        return;
    const int boardIndex = board == longPanel_ ? 0 : board == shortPanel_ ? 1 : -1;
    if (boardIndex < 0)
        return;
    // The template's coordinates belong to the long board, so the short board moves each stamp by
    // the distance between the two panels. The bar needs no shift, being placed relative to its
    // own board.
    const int shift = boardIndex == 0 ? 0 : board->Left - longPanel_->Left;
    const int barHeight = numLabel_->Height / 2;
    Canvas& canvas = board->GetCanvas();
    for (const TopStockItem& item : items_) {
        const int top = RowTop(item, boardIndex);
        // Rows wholly above or below the board are not drawn.
        if (top + item.height < 0 || top > board->Height)
            continue;
        const Color pen{(item.colour & 0xff) / 255.0f, ((item.colour >> 8) & 0xff) / 255.0f,
                        ((item.colour >> 16) & 0xff) / 255.0f, 1.0f};
        canvas.SetPenColor(pen);
        canvas.MoveTo(numLabel_->Left - longPanel_->Left, top + (item.height - barHeight) / 2);
        // The cap keeps the conversion to int in range; a float too large for int would be
        // undefined behaviour.
        const float length = std::isfinite(item.barLength) ? std::min(item.barLength, 1.0e6f) : 0.0f;
        canvas.FillRect(static_cast<int>(length), barHeight);
        if (rateLabel_)
            rateLabel_->Caption = item.changeText + "(" + item.percentText + ")";
        if (nameLabel_)
            nameLabel_->Caption = " " + item.name;
        // The captions are overwritten for each row, so they must be set before the stamping
        // below, which draws over the bar.
        numLabel_->Caption = item.percentText;
        // The template sits on the long board's first row.
        for (Control* stamp : {static_cast<Control*>(rateLabel_), static_cast<Control*>(nameLabel_),
                               static_cast<Control*>(numLabel_), linePanel_})
            if (stamp)
                PaintControlMoved(stamp, shift, top);
    }
}

void TopStockUI::Update(float dt)
{
    CustomUI::Update(dt);
    // Laying out once per Update covers any number of quotes since the last one. Rows changed in
    // the loop below wait for the next call, so the list is not reordered while it is being
    // walked.
    if (layoutNeeded_) {
        LayoutItems();
        layoutNeeded_ = false;
    }
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    for (TopStockItem& item : items_) {
        if (item.subscriptionId.empty() && feed) {
            std::string id;
            if (feed->Subscribe(item.symbol, id)) {
                UpdateQuote(item);
                layoutNeeded_ = true;
            }
            // The id is stored whatever Subscribe returned; if it is still empty, the next Update
            // tries again.
            item.subscriptionId = id;
            item.waitTime = 0;
        }
        if (!item.subscriptionId.empty() && !item.quoteReceived) {
            item.waitTime += dt;
            // Dropping the id of a row that has had no quote in time makes the next Update
            // subscribe it afresh, with the wait starting again from 0.
            if (item.waitTime > kResubscribeSeconds)
                item.subscriptionId.clear();
        }
    }
}

void TopStockUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible)
        SetAlign(3, 3);
    else
        ClearItems();
}

void TopStockUI::OnUnload()
{
    ClearItems();
    CustomUI::OnUnload();
}

// The rows and their last figures stay on the boards; the empty ids make the next Update subscribe
// every row again.
void TopStockUI::ClearSubscriptions()
{
    for (TopStockItem& item : items_)
        item.subscriptionId.clear();
}

void TopStockUI::OnEvent(const UIEvent& event, bool* handled)
{
    // While hidden, events are not passed to the base class either.
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
        ClearSubscriptions();
        break;
    case kEventStockQuote:
        for (TopStockItem& item : items_) {
            // Quotes are matched by subscription id, not by symbol, so one for an id the row has
            // since dropped does not touch it.
            if (item.subscriptionId != event.text)
                continue;
            UpdateQuote(item);
            layoutNeeded_ = true;
            break;
        }
        break;
    case kEventStockError:
        ClearSubscriptions();
        if (handled)
            *handled = true;
        // A feed error ends here, marked as handled, and does not reach the base class, unlike the
        // other events.
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}
