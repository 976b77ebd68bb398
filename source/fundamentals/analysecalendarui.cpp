/*
 * Shows one stock's calendar as a painted timeline, with a list of its news. Becoming visible or a
 * new stock selection clears another stock's rows and resets requested_; the next Update then asks
 * GameCenter for data or builds from what it already holds. Replies arrive in OnEvent: a good one
 * rebuilds its part, a failed one leaves this stock's rows alone. eventsSymbol_ and newsSymbol_
 * record the stock each part was last filled for, which is how a change of stock is noticed.
 */
#include "source/fundamentals/analysecalendarui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/webviewdialogimp.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// BuildEvents looks for these texts inside the event titles to choose what the latest line
// announces.
constexpr int kServedEventStringIds[] = {StringId::kExDividendDay, StringId::kExRightsDay,
                                         StringId::kShareholdersMeeting};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Only web addresses leave for the browser.
bool IsWebLink(const std::string& link)
{
    return StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://");
}

} // namespace

AnalyseCalendarUI::AnalyseCalendarUI(ViewPageframeUI* host) : CustomUI("AnalyseCalendarUI"), host_(host) {}

AnalyseCalendarUI::~AnalyseCalendarUI() = default;

std::unique_ptr<UI> AnalyseCalendarUI::CreateInstance() const
{
    return std::make_unique<AnalyseCalendarUI>(host_);
}

// Empty without a host or a selected stock; the request paths test for that and then ask for
// nothing.
std::string AnalyseCalendarUI::Symbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

// ---- creation and layout ----

void AnalyseCalendarUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    // A widget may be null: the code here and below tests each pointer before using it, so a
    // missing one costs only its own part of the page.
    bgPanel_ = Bind("BgPanel");
    newsBase_ = Bind("NewsBasePanel");
    calendarBase_ = Bind("CalendarBasePanel");
    itemList_ = Bind("ItemListPanel");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    latestLabel_ = Bind<HTMLViewer>("LatestLabel");
    newsList_ = Bind<ListBox>("NewsListBox");
    // Templates and colour sources are stamps, never shown themselves.
    dotPanel_ = HiddenWidget("DotPanel");
    linePanel_ = HiddenWidget<Panel>("LinePanel");
    timeLabel_ = HiddenWidget<Label>("TimeLabel");
    eventLabel_ = HiddenWidget<Label>("EventLabel");
    for (int i = 0; i < 3; ++i)
        downLabels_[i] = HiddenWidget<Label>("DownLabel" + std::to_string(i));
    nonePanel_ = HiddenWidget("NonePanel");
    noneLabel_ = HiddenWidget("NoneLabel");

    if (itemList_)
        itemList_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseCalendarUI::PaintEvents);
    if (newsList_) {
        BindDragScrolling(newsList_);
        // This handler calls ReleaseDrag itself, so the end of a drag and a click on a row are
        // told apart in one place.
        newsList_->handlers.onMouseUp = ControlHandlers::Bind(this, &AnalyseCalendarUI::OnNewsRelease);
        newsList_->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseCalendarUI::DrawNewsCell);
    }
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    if (newsList_)
        RegisterWheelPanel(newsList_, newsList_->GetVScrollBar());
    if (itemList_ && scrollBar_)
        RegisterWheelPanel(itemList_, scrollBar_);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void AnalyseCalendarUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (bgPanel_) {
        // The widgets keep their tops and stretch down to the background's lower edge: with the
        // background at top 40 and 600 high, a list at top 100 becomes 540 high.
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        for (Control* control : {newsBase_, calendarBase_, itemList_, static_cast<Control*>(scrollBar_),
                                 static_cast<Control*>(newsList_)})
            if (control)
                control->Height = bottom - control->Top;
    }
    // The date column takes a fifth of the news list, the title the rest.
    if (newsList_ && newsList_->GetColumnCount() == 2) {
        // The second width is what remains, not four fifths, so rounding loses no pixel: 303
        // splits into 60 and 243.
        newsList_->ColumnWidths() = {newsList_->Width / 5, newsList_->Width - newsList_->Width / 5};
    }
    // Comes after the stretching, because the scroll range depends on the event list's new height.
    LayoutEvents();
}

void AnalyseCalendarUI::OnUnload()
{
    ClearEvents();
    CustomUI::OnUnload();
}

void AnalyseCalendarUI::ShowLatest(const std::string& line)
{
    if (!latestLabel_)
        return;
    // The document is emptied first, so an empty line wipes the former text instead of leaving it
    // on screen.
    latestLabel_->Document.Clear();
    if (!line.empty())
        latestLabel_->Document.Add(line);
    latestLabel_->LoadDocument();
}

void AnalyseCalendarUI::OnVisibleChanged(bool visible)
{
    // OnEvent also calls this for a stock selection while the page is already visible. Nothing is
    // requested here; resetting requested_ leaves that to the next Update.
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Another stock's timeline and news go at once (a hidden page hears no
    // stock change): under this stock's name they would read as its own.
    // The page stays empty until this stock's replies arrive.
    if (eventsSymbol_ != Symbol()) {
        ClearEvents();
        LayoutEvents();
        // An empty symbol marks the timeline as filled for no stock yet, so a failed reply for the
        // selected stock makes DropOtherStocksEvents show the no-data text.
        eventsSymbol_.clear();
    }
    if (newsSymbol_ != Symbol())
        ShowNews({});
    ShowLatest(std::string());
    // A fresh start: the next Update asks again, a pending delayed reload is cancelled and the
    // news gets its full number of retries back.
    requested_ = false;
    reloadDelay_ = 0.0f;
    newsRetries_ = 0;
}

// ---- per frame and events ----

void AnalyseCalendarUI::Update(float dt)
{
    CustomUI::Update(dt);
    // Counts down the delay a daily reset started. While it runs nothing is requested, and the
    // loop is told each time when the rest falls due. Once it has run out the old timeline goes
    // and requested_ is reset, so the request itself is made by the following Update.
    if (reloadDelay_ > 0.0f) {
        reloadDelay_ -= dt;
        if (reloadDelay_ > 0.0f)
            LoopWake::DueInSeconds(reloadDelay_);
        if (reloadDelay_ > 0.0f)
            return;
        reloadDelay_ = 0.0f;
        ClearEvents();
        LayoutEvents();
        ShowLatest(std::string());
        requested_ = false;
        return;
    }
    if (requested_)
        return;
    // Set before asking, so the frames that pass while a reply is on its way do not ask again.
    requested_ = true;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = Symbol();
    // Events already held are built at once. Without a data service or a symbol BuildEvents runs
    // too, and shows the no-data text when it finds no records.
    if (center && !symbol.empty() && center->StockCalendarList().Count() == 0)
        center->RequestCalendar(symbol, true);
    else
        BuildEvents();
    bool newsHeld = false;
    if (center && !symbol.empty()) {
        const std::vector<GameCenter::NewsItem> rows = center->GetNews();
        // The first row's symbol speaks for the whole set, as in ShowNews; held news of another
        // stock counts as none and is requested anew.
        newsHeld = !rows.empty() && rows.front().symbol == symbol;
    }
    if (center && !symbol.empty() && !newsHeld)
        center->RequestNews(symbol, kNewsRows, true);
    else
        BuildNews();
}

void AnalyseCalendarUI::HandleReply(int code, void (AnalyseCalendarUI::*build)(),
                                    void (AnalyseCalendarUI::*dropOtherStocks)())
{
    // Code 0 rebuilds the part. An unauthorized reply asks for a new token and shows no error,
    // because the token event resets requested_ and Update then tries again. For other codes the
    // rows are settled before the error is shown.
    if (code == 0) {
        (this->*build)();
        return;
    }
    if (code == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    (this->*dropOtherStocks)();
    ShowErrorCode(code);
}

// Another stock's rows went when the page took this stock; a failed reply
// shows what the page shows without data. Rows of this stock stay as they
// are.
void AnalyseCalendarUI::DropOtherStocksEvents()
{
    if (eventsSymbol_ != Symbol())
        ShowNoEvents();
}

void AnalyseCalendarUI::DropOtherStocksNews()
{
    if (newsSymbol_ != Symbol())
        ShowNews({});
}

void AnalyseCalendarUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page leaves every event to others.
    if (!IsVisible()) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    switch (event.id) {
    case kEventDailyReset:
        // A further reset during the countdown starts the full delay again.
        reloadDelay_ = kReloadDelay;
        break;
    case kEventStockSelected:
        // A new selection is treated like a fresh showing. Unlike the calendar and news replies,
        // the event still goes on to CustomUI.
        OnVisibleChanged(true);
        break;
    case GameCenter::kMsgToken:
        // A token obtained (value 0) lets the next Update repeat the requests that were turned
        // down for lack of one.
        if (event.value == 0)
            requested_ = false;
        break;
    case GameCenter::kMsgCalendar:
        // Data 1 is the market's calendar, another page's.
        if (event.data != 0)
            break;
        HandleReply(event.value, &AnalyseCalendarUI::BuildEvents, &AnalyseCalendarUI::DropOtherStocksEvents);
        if (handled)
            *handled = true;
        return;
    case GameCenter::kMsgNews:
        HandleReply(event.value, &AnalyseCalendarUI::BuildNews, &AnalyseCalendarUI::DropOtherStocksNews);
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

// ---- the timeline ----

void AnalyseCalendarUI::ClearEvents() { events_.clear(); }

std::string AnalyseCalendarUI::TodayKey()
{
    tm now{};
    // tm counts years from 1900 and months from 0. Zero padding keeps the key at eight digits, 5
    // March 2024 being "20240305", so comparing keys as text compares the dates.
    TimeUtil::NowTaiwan(now);
    char key[32];
    std::snprintf(key, sizeof key, "%04d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    return key;
}

std::string AnalyseCalendarUI::LatestMarkup(const std::string& title, const std::string& dateKey)
{
    // Title and date are escaped because the label reads the line as markup; a "<" in a title must
    // not start a tag.
    return "<b><p align=\"right\">" + CMessageBoxUI::EscapeMarkup(title) + " <font color=\"#ffff00\">" +
           CMessageBoxUI::EscapeMarkup(dateKey) + "</font></p></b>";
}

void AnalyseCalendarUI::ShowNoEvents()
{
    // The empty timeline is recorded as this stock's own, so a later failed reply does not rebuild
    // it.
    eventsSymbol_ = Symbol();
    ClearEvents();
    LayoutEvents();
    ShowLatest(StringPreset::GetString(StringId::kNoStockData));
}

void AnalyseCalendarUI::BuildEvents()
{
    eventsSymbol_ = Symbol();
    ClearEvents();
    const std::string today = TodayKey();
    if (GameCenter* center = GameCenter::Get()) {
        GCArray<GameCenter::CalendarData>& list = center->StockCalendarList();
        for (uint32_t i = 0;; ++i) {
            // One record at a time under the list's lock; a reply replacing
            // the list in between ends the walk (a null record).
            RefPtr<GameCenter::CalendarData> record = list.Get(i);
            if (!record)
                break;
            CalendarItem item;
            item.DateKey = record->text2;
            item.Title = record->text3;
            // A text comparison that relies on DateKey having TodayKey's form: against "20240305",
            // "20240304" is past while an event of the same day is not.
            item.Past = item.DateKey < today;
            events_.push_back(std::move(item));
        }
    }
    if (events_.empty()) {
        ShowNoEvents();
        return;
    }
    LayoutEvents();
    std::vector<std::string> words;
    for (int id : kServedEventStringIds)
        words.push_back(StringPreset::GetString(id));
    // Searches from the end of the list and stops at the first match that is not past. With rows
    // 20240610, 20240520 and 20240301 and today 20240415, the last is skipped as past and 20240520
    // is announced, if its title holds one of the words.
    for (auto row = events_.rbegin(); row != events_.rend(); ++row) {
        if (row->Past)
            continue;
        const bool served = std::any_of(words.begin(), words.end(), [&row](const std::string& word) {
            return row->Title.find(word) != std::string::npos;
        });
        if (!served)
            continue;
        ShowLatest(LatestMarkup(row->Title, row->DateKey));
        return;
    }
}

void AnalyseCalendarUI::LayoutEvents()
{
    // Rows are stacked at the time label's height, and the scroll range is what does not fit: ten
    // rows of 30 in a panel of 200 give Max 100, and a position of 140 is pulled back to 100. Must
    // run after each change to events_ or to the panel's height; with no rows both values become
    // 0.
    const int height = timeLabel_ ? timeLabel_->Height : 0;
    int top = 0;
    for (CalendarItem& item : events_) {
        item.Top = top;
        item.Height = height;
        top += height;
    }
    if (!scrollBar_)
        return;
    const int panelHeight = itemList_ ? itemList_->Height : 0;
    scrollBar_->Max = std::max(0, top - panelHeight);
    scrollBar_->Position = std::min(scrollBar_->Position, scrollBar_->Max);
    scrollBar_->AutoDragSize = false;
}

void AnalyseCalendarUI::PaintEvents(Control* panel)
{
    if (!panel || events_.empty())
        return;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    // DownLabel1 lends its colour to the text of coming events, DownLabel2 to their line and dot,
    // and DownLabel0 to past rows as a whole. A missing label falls back to the text colour, or to
    // white for the text itself.
    const Color textColour = downLabels_[1] ? downLabels_[1]->Font.textColor : kWhite;
    const Color markColour = downLabels_[2] ? downLabels_[2]->Font.textColor : textColour;
    const Color pastColour = downLabels_[0] ? downLabels_[0]->Font.textColor : textColour;
    // Rows partly in view are cut at the panel's edges.
    const ClipSaver clip(panel->GetCanvas(), ShapeRect(0, 0, panel->Width, panel->Height));
    const size_t last = events_.size() - 1;
    for (size_t i = 0; i < events_.size(); ++i) {
        const CalendarItem& row = events_[i];
        // The row's top as seen in the panel. With rows 30 high and position 100, a row at 90
        // lands on -10 and is drawn in part, while one at 60 ends at -10 and is skipped.
        const int y = row.Top - position;
        if (y >= panel->Height || y + row.Height <= 0)
            continue;
        const Color& text = row.Past ? pastColour : textColour;
        const Color& mark = row.Past ? pastColour : markColour;
        // The line leads on to the next row, so the last row has none.
        if (linePanel_ && i != last) {
            linePanel_->Color = mark;
            PaintControlMoved(linePanel_, 0, y);
        }
        // The cast gives null for a missing widget as well as for one of another type; the row is
        // then drawn without its dot.
        if (auto* dot = dynamic_cast<BitPanel*>(dotPanel_)) {
            Canvas& canvas = dot->GetCanvas();
            canvas.SetPenColor(mark);
            canvas.MoveTo(0, y);
            canvas.DrawGlyph(dot->Glyph, true);
        }
        // One label serves as the stamp for every row, so caption and colour are set again before
        // each painting. "20240305" is shown as "0305".
        if (timeLabel_) {
            // Month and day; a key too short to hold them shows nothing.
            timeLabel_->Caption = row.DateKey.size() >= 8 ? row.DateKey.substr(4) : std::string();
            timeLabel_->Font.textColor = text;
            PaintControlMoved(timeLabel_, 0, y);
        }
        if (eventLabel_) {
            eventLabel_->Caption = row.Title;
            eventLabel_->Font.textColor = text;
            PaintControlMoved(eventLabel_, 0, y);
        }
    }
}

// ---- the news ----

std::string AnalyseCalendarUI::NewsDate(const std::string& time)
{
    const std::string date = GameCenter::NewsItem::TaiwanDate(time);
    return date.empty() ? "-" : date;
}

void AnalyseCalendarUI::RequestNewsAgain()
{
    const std::string symbol = Symbol();
    GameCenter* center = GameCenter::Get();
    // The limit keeps a service that goes on answering with other news from being asked without
    // end. The count starts over when this stock's rows arrive or the page is shown anew.
    if (!center || symbol.empty() || newsRetries_ >= kNewsRetries)
        return;
    ++newsRetries_;
    center->RequestNews(symbol, kNewsRows, true);
}

void AnalyseCalendarUI::BuildNews()
{
    GameCenter* center = GameCenter::Get();
    // A copy taken under the data service's lock: a reply arriving on a
    // worker replaces the rows, never the copy.
    ShowNews(center ? center->GetNews() : std::vector<GameCenter::NewsItem>());
}

void AnalyseCalendarUI::ShowNews(const std::vector<GameCenter::NewsItem>& rows)
{
    std::vector<std::string> items;
    newsUrls_.clear();
    const std::string symbol = Symbol();
    // Shown empty or with its own rows: nothing of another stock.
    newsSymbol_ = symbol;
    const bool ours = !rows.empty() && rows.front().symbol == symbol;
    if (ours) {
        newsRetries_ = 0;
        // Two cells a row, date then title, but one link: three news rows give six items and three
        // entries in newsUrls_. The links must stay in row order, since OnNewsRelease finds them
        // by row index.
        items.reserve(rows.size() * 2);
        newsUrls_.reserve(rows.size());
        for (const GameCenter::NewsItem& row : rows) {
            items.push_back(NewsDate(row.text4));
            items.push_back(row.text1);
            newsUrls_.push_back(row.text2);
        }
    } else if (!rows.empty()) {
        // Another stock's news, or the market's: not shown under this one.
        RequestNewsAgain();
    }
    if (newsList_) {
        newsList_->SetItems(std::move(items));
        // The old index pointed into the former rows; left standing, a release could open the link
        // of a row nobody chose.
        newsList_->RowIndex = -1;
        GetDragScroller()->Attach(newsList_->GetVScrollBar(), false, true);
    }
}

void AnalyseCalendarUI::OnNewsRelease(Control*, int, int x, int y)
{
    // ReleaseDrag is called first, even without a list, so a drag is ended in any case; a link
    // opens only when it answers true.
    if (!ReleaseDrag(x, y) || !newsList_)
        return;
    const int row = newsList_->RowIndex;
    // RowIndex is -1 while nothing is chosen, and a list without rows of this stock has no links
    // at all.
    if (row < 0 || static_cast<size_t>(row) >= newsUrls_.size())
        return;
    const std::string link = newsUrls_[static_cast<size_t>(row)];
    if (IsWebLink(link))
        WebViewDialogImp::Instance().OpenExternal(link);
}

bool AnalyseCalendarUI::DrawNewsCell(Control* list, int item, const ShapeRect& rect)
{
    auto* news = dynamic_cast<ListBox*>(list);
    if (!news)
        return false;
    Canvas& canvas = news->GetCanvas();
    // item counts cells, not rows, so it indexes Items directly: in a two-column list item 3 is
    // the second row's title.
    if (item >= 0 && static_cast<size_t>(item) < news->Items.size())
        canvas.TextOut(news->Items[static_cast<size_t>(item)]);
    // The pen colour is put back after the grid line, so the next drawing on this canvas does not
    // inherit it.
    const Color pen = canvas.GetPenColor();
    canvas.SetPenColor(kGrid);
    // One pixel above rect.bottom, which lies just outside the cell: a cell ending at 30 gets its
    // line at 29.
    canvas.MoveTo(rect.left, rect.bottom - 1);
    canvas.LineTo(rect.right, rect.bottom - 1);
    canvas.SetPenColor(pen);
    return true;
}
