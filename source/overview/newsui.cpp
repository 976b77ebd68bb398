/*
 * Fills a three-column list with the whole market's news and opens the address behind a row when
 * it is released. Showing the page lays it out and sends the request; the answer comes back
 * through OnEvent, where a zero value leads to BuildList. That method rebuilds the list's items
 * and addresses_ from one copy of the rows, because OnListRelease has nothing but the row's index
 * to find the address with.
 */
#include "source/overview/newsui.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "platform/shellopen.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/webviewdialogimp.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/stringpreset.h"

namespace {

constexpr const char* kMarketNews = "all";
const Color kSourceColor{134 / 255.0f, 135 / 255.0f, 152 / 255.0f, 1.0f};

} // namespace

NewsUI::NewsUI() : CustomUI("NewsUI") {}

NewsUI::~NewsUI() = default;

std::unique_ptr<UI> NewsUI::CreateInstance() const { return std::make_unique<NewsUI>(); }

void NewsUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    expPanel_ = Bind("ExpPanel");
    newsList_ = Bind<ListBox>("NewsList");
    if (newsList_) {
        BindDragScrolling(newsList_);
        newsList_->handlers.onMouseUp = ControlHandlers::Bind(this, &NewsUI::OnListRelease);
        newsList_->handlers.onDrawItem = ControlHandlers::Bind(this, &NewsUI::DrawNewsItem);
        RegisterWheelPanel(newsList_, newsList_->GetVScrollBar());
    }
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void NewsUI::Relayout()
{
    if (!bgPanel_ || !newsList_)
        return;
    // The list reaches from its own top to the panel's bottom edge: a panel at 40 that is 600 high
    // and a list starting at 70 give 40 + 600 - 70 = 570.
    newsList_->Height = bgPanel_->Top + bgPanel_->Height - newsList_->Top;
    // Date and source take a sixth of the width each, the headline the rest.
    if (newsList_->GetColumnCount() == 3) {
        // The middle column takes what the integer division leaves, so the three add up to the
        // full width: 800 gives 133, 534 and 133.
        const int narrow = newsList_->Width / 6;
        newsList_->ColumnWidths() = {narrow, newsList_->Width - 2 * narrow, narrow};
    }
}

void NewsUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!IsLoaded() || !visible)
        return;
    Relayout();
    if (bgPanel_)
        SetClientSize(bgPanel_->Width, bgPanel_->Height);
    if (GameCenter* center = GameCenter::Get())
        center->RequestNews(kMarketNews, kNewsCount, true);
}

void NewsUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible())
        return;
    if (event.id != GameCenter::kMsgNews) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    if (event.value == 0) {
        BuildList();
        return;
    }
    // This result drops the token and shows no error code; the rows already listed stay.
    if (event.value == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->ResetToken();
        return;
    }
    ShowErrorCode(event.value);
}

void NewsUI::ClearNews()
{
    addresses_.clear();
    if (!newsList_)
        return;
    newsList_->SetItems({});
    // With no row selected, OnListRelease stops before it looks for an address.
    newsList_->RowIndex = -1;
}

void NewsUI::BuildList()
{
    GameCenter* center = GameCenter::Get();
    // A copy taken under the data service's lock: a reply landing on a
    // worker replaces the rows, never the copy.
    const std::vector<GameCenter::NewsItem> rows = center ? center->GetNews() : std::vector<GameCenter::NewsItem>();
    // A stock page's news answer the same message: they are not the market's.
    if (!rows.empty() && rows.front().symbol != kMarketNews)
        return;
    // An empty reply or an absent data service also gets here and empties the page; only rows of
    // another symbol leave the old list standing.
    ClearNews();
    std::vector<std::string> items;
    items.reserve(rows.size() * 3);
    addresses_.reserve(rows.size());
    for (const GameCenter::NewsItem& row : rows) {
        std::string date = GameCenter::NewsItem::TaiwanDate(row.text4);
        // A time that does not read says so rather than leaving the cell blank.
        items.push_back(date.empty() ? StringPreset::GetString(StringId::kSpacedDashes) : std::move(date));
        items.push_back(row.text1);
        items.push_back(row.text3);
        // One address goes in for every three cells, so row r owns items 3r to 3r + 2 and
        // addresses_[r]. Skipping a cell or a row in just one of the two vectors would make later
        // rows open the wrong page.
        addresses_.push_back(row.text2);
    }
    if (!newsList_)
        return;
    newsList_->SetItems(std::move(items));
    newsList_->RowIndex = -1;
    GetDragScroller()->Attach(newsList_->GetVScrollBar(), false, true);
}

bool NewsUI::DrawNewsItem(Control* list, int item, const ShapeRect& rect)
{
    auto* news = ListBoxWithItem(list, item);
    if (!news)
        return false;
    Canvas& canvas = news->GetCanvas();
    // Items count across the rows: item 7 is row 2, column 1, a headline. Headlines skip the block
    // below and are written with the canvas's present style and position.
    const int column = item % 3;
    if (column != 1) {
        TextStyle style = news->Font;
        style.hAlign = TextStyle::AlignCenter;
        style.vAlign = TextStyle::VAlignCenter;
        if (column == 2)
            style.textColor = kSourceColor;
        canvas.SetTextStyle(style);
        // The pen goes to the middle of the cell to match the centred alignment: edges 100 and 200
        // with a padding of 4 give x = 148.
        canvas.MoveTo((rect.left + rect.right - news->TextPadding) / 2, rect.top + news->ItemHeight / 2);
    }
    canvas.TextOut(news->Items[static_cast<size_t>(item)]);
    return true;
}

void NewsUI::OnListRelease(Control*, int, int x, int y)
{
    // ReleaseDrag comes first in the test so that it sees every release; when it returns false,
    // nothing is opened.
    if (!ReleaseDrag(x, y) || !newsList_)
        return;
    const int row = newsList_->RowIndex;
    // Covers both the -1 set by a rebuild and an index beyond the addresses held.
    if (row < 0 || static_cast<size_t>(row) >= addresses_.size())
        return;
    const std::string link = addresses_[static_cast<size_t>(row)];
    // The addresses come from the server: only web pages leave for the
    // browser, never a file (no folder of ours is given).
    if (ShellOpen::IsAllowed(link, std::string()))
        WebViewDialogImp::Instance().OpenExternal(link);
}
