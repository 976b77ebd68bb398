/*
 * Runs a page of stock ranking boards: page 0 shows four institutional boards cut from one table,
 * the other pages show two strategy boards filled from the 10025 and 10024 lists. A selection runs
 * downward: SelectPage resets visibility and sorting, then SelectSide drops the subscriptions and
 * goes on to SelectPeriod or BuildStrategyBoards, which fill rows_. Painting marks the rows in
 * view as drawn, Update subscribes only drawn rows, and quote events then refresh them. Any change
 * to a board's rows or their price texts has to reach RowsChanged, or the text size cached for
 * that board goes stale.
 */
#include "source/overview/toplegalui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/textutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// Seconds until Update looks at each strategy list. They differ so that the two requests normally
// leave in different frames.
constexpr float kStrategyDelay10024 = 0.1f;
constexpr float kStrategyDelay10025 = 0.15f;
// Seconds a subscribed row may go without a live quote before it gives up its id and subscribes
// again.
constexpr float kResubscribeAfter = 3.0f;
constexpr size_t kTitleBytes = 31;


// The order is fixed by the code below: indices under 4 are the institutional boards, 4 and 5 are
// the boards of the strategy pages.
constexpr const char* kBoardNames[TopLegalUI::kBoards] = {
    "ForeignListPanel", "CreditListPanel", "SelfListPanel", "TotalListPanel",
    "ITrustPanel",      "ForeignIPanel",   "MForceRatioPanel", "MForceBuyPanel",
};
// Scroll bars: Foreign, Credit, Self, Total; the board each one moves.
constexpr const char* kBarNames[4] = {"ForeignScrollBar", "CreditScrollBar", "SelfScrollBar", "TotalScrollBar"};
// Boards of different pages share a bar, such as boards 1 and 4 with CreditScrollBar. The bar's
// range must therefore come from the board that is on show.
constexpr int kBarOfBoard[TopLegalUI::kBoards] = {0, 1, 2, 3, 1, 3, 1, 3};

// Sort keys, in the order of a strategy board's headers.
enum SortKey { kByChange = 0, kByValue, kByRate1, kByRate2, kByCount1, kByCount2 };

// The number of a control among its family, -1 when it is none of them.
template <class T>
int IndexOf(T* const* controls, int count, const Control* control)
{
    // A layout may lack controls, so null matches nothing: neither a null argument nor an empty
    // slot counts as a member of the family.
    if (!control)
        return -1;
    for (int i = 0; i < count; ++i)
        if (controls[i] && controls[i] == control)
            return i;
    return -1;
}

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// At most limit bytes, never ending inside a UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t limit)
{
    // With a limit of 31, ten characters of 3 bytes take 30 bytes and an eleventh would reach 33,
    // so the cut falls at 30.
    size_t end = 0;
    while (end < text.size()) {
        const int length = TextUtil::CharLength(text, static_cast<int>(end));
        // A length of 0 or less counts as one byte, or the loop would never move on.
        const size_t step = length > 0 ? static_cast<size_t>(length) : 1;
        if (end + step > limit)
            break;
        end += step;
    }
    return text.substr(0, end);
}

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

} // namespace

TopLegalUI::TopLegalUI() : CustomUI("TopLegalUI") {}

TopLegalUI::~TopLegalUI() = default;

std::unique_ptr<UI> TopLegalUI::CreateInstance() const { return std::make_unique<TopLegalUI>(); }

void TopLegalUI::BindClick(Control* control, void (TopLegalUI::*handler)(Control*))
{
    if (!control)
        return;
    control->handlers.onClick = ControlHandlers::Bind(this, handler);
}

ScrollBar* TopLegalUI::GetBoardScrollBar(int board) const
{
    if (board < 0 || board >= kBoards)
        return nullptr;
    return bars_[kBarOfBoard[board]];
}

// ---- creation and layout ----

void TopLegalUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    expPanel_ = Bind("ExpPanel");
    // Titles, header strips and row templates are stamps painted by the
    // boards: hidden as they are bound.
    for (int i = 0; i < 8; ++i)
        titles_[i] = HiddenWidget<Label>(Numbered("TitleLabel", i));
    for (int i = 0; i < 2; ++i) {
        groups_[i] = HiddenWidget(Numbered("GroupPanel", i));
        sideButtons_[i] = Bind<Button>(Numbered("PageButton", i));
        iHeaders_[i] = Bind<Button>(Numbered("ISortButton", i));
        tHeaders_[i] = Bind<Button>(Numbered("TSortButton", i));
    }
    for (int i = 0; i < 4; ++i) {
        bars_[i] = Bind<ScrollBar>(kBarNames[i]);
        numbers_[i] = HiddenWidget<Label>(Numbered("NumLabel", i));
        captions_[i] = HiddenWidget<Label>(Numbered("CaptionLabel", i));
        nameButtons_[i] = Bind<Button>(Numbered("NameButton", i));
        functionButtons_[i] = Bind<Button>(Numbered("FuncButton", i));
        listBases_[i] = Bind(Numbered("ListBasePanel", i));
    }
    for (int i = 0; i < 6; ++i) {
        fHeaders_[i] = Bind<Button>(Numbered("FSortButton", i));
        sHeaders_[i] = Bind<Button>(Numbered("SSortButton", i));
    }
    for (int i = 0; i < kPeriods; ++i)
        periodButtons_[i] = Bind<Button>(Numbered("DateButton", i));
    for (int i = 0; i < kSortStates; ++i)
        arrows_[i] = Bind<Button>(Numbered("ArrawButton", i));
    stateTemplate_ = HiddenWidget("CurrStatePanel");
    nameTemplate_ = HiddenWidget<Label>("NameLabel");
    difTemplate_ = HiddenWidget<Label>("DifLabel");
    volTemplate_ = HiddenWidget<Label>("VolLabel");
    lineTemplate_ = HiddenWidget("LinePanel");
    backButton_ = HiddenWidget<Button>("BackButton");

    for (int b = 0; b < kBoards; ++b) {
        Control* board = boards_[b] = Bind(kBoardNames[b]);
        if (!board)
            continue;
        board->handlers.onMouseDown = ControlHandlers::Bind(this, &TopLegalUI::OnBoardPress);
        board->handlers.onMouseUp = ControlHandlers::Bind(this, &TopLegalUI::OnBoardRelease);
        // One paint handler serves several boards and learns from the control it is given, through
        // BoardOf, which one it is painting.
        board->handlers.onPaint = b < 4 ? ControlHandlers::Bind(this, &TopLegalUI::PaintInstitutionalBoard)
                                        : ControlHandlers::Bind(this, &TopLegalUI::PaintStrategyBoard);
    }
    // Each row of buttons and the handler its clicks call.
    const struct {
        Button* const* buttons;
        size_t count;
        void (TopLegalUI::*handler)(Control*);
    } clicks[] = {
        {functionButtons_, std::size(functionButtons_), &TopLegalUI::SelectPage},
        {periodButtons_, std::size(periodButtons_), &TopLegalUI::SelectPeriod},
        {sideButtons_, std::size(sideButtons_), &TopLegalUI::SelectSide},
        {fHeaders_, std::size(fHeaders_), &TopLegalUI::OnFSortButton},
        {sHeaders_, std::size(sHeaders_), &TopLegalUI::OnSSortButton},
        {iHeaders_, std::size(iHeaders_), &TopLegalUI::OnISortButton},
        {tHeaders_, std::size(tHeaders_), &TopLegalUI::OnTSortButton},
        {&backButton_, 1, &TopLegalUI::GoBack},
    };
    for (const auto& row : clicks)
        for (size_t i = 0; i < row.count; ++i)
            BindClick(row.buttons[i], row.handler);

    // Comes after both loops that bind bars and boards, since it pairs the two.
    for (int b = 0; b < kBoards; ++b)
        if (boards_[b] && GetBoardScrollBar(b))
            RegisterWheelPanel(boards_[b], GetBoardScrollBar(b));

    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void TopLegalUI::Relayout()
{
    // A new window size measures the texts anew.
    for (ChangeSize& known : changeSizes_)
        known = ChangeSize();
    if (!bgPanel_)
        return;
    const int bottom = bgPanel_->Top + bgPanel_->Height;
    if (boards_[0]) {
        // Every board gets the height measured from the top of board 0, so the boards are expected
        // to share that top. With the background ending at 900 and board 0 starting at 100, each
        // is 800 high.
        const int height = bottom - boards_[0]->Top;
        for (Control* board : boards_)
            if (board)
                board->Height = height;
    }
    if (bars_[3]) {
        const int height = bottom - bars_[3]->Top;
        for (ScrollBar* bar : bars_)
            if (bar)
                bar->Height = height;
    }
    for (Control* base : listBases_)
        if (base)
            base->Height = bottom - base->Top;
    // The scroll ranges depend on the board heights just set, so they are worked out again here.
    RestackBoards();
    for (Button* button : functionButtons_)
        if (button)
            button->Hide();
    // Only two of the four page buttons are offered to the user. ShowPage can still select page 2,
    // whose button stays hidden.
    for (int i = 0; i < 2; ++i)
        if (functionButtons_[i])
            functionButtons_[i]->Show();
    // The period buttons follow the second page button, a quarter of a
    // button's width apart.
    const Control* previous = functionButtons_[1];
    for (Button* button : periodButtons_) {
        if (!button)
            continue;
        // After a button at 200 that is 80 wide, the next goes to 200 + 400 / 4 = 300, a gap of
        // 20. Without a previous button the first one keeps its designed place.
        if (previous)
            button->Left = previous->Left + (5 * previous->Width) / 4;
        previous = button;
    }
}

// ---- pages, sides and periods ----

void TopLegalUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!IsLoaded())
        return;
    // Leaving only takes the back button away; the rows and their subscription ids stay until the
    // page is shown and selected again.
    if (!visible) {
        if (backButton_)
            backButton_->Hide();
        return;
    }
    Relayout();
    if (bgPanel_)
        SetClientSize(bgPanel_->Width, bgPanel_->Height);
    SelectPage(functionButtons_[page_]);
    // Selected before the clear: a table still held is drawn once more, and
    // the next choice asks for a fresh one.
    if (GameCenter* center = GameCenter::Get())
        center->ClearTopLegalData();
    // Update counts these down and then asks for the strategy lists, or builds the boards from
    // lists that are already held.
    countdownA_ = kStrategyDelay10024;
    countdownB_ = kStrategyDelay10025;
}

void TopLegalUI::ShowPage(int page, bool showBackButton)
{
    // A page outside 0 to 2 keeps the current one, yet the back button is still set. Before
    // loading, the number is only remembered, and OnVisibleChanged selects it later.
    if (page >= 0 && page <= 2) {
        page_ = page;
        if (IsLoaded())
            SelectPage(functionButtons_[page]);
    }
    if (!backButton_)
        return;
    // Hiding the page also hides this button, so a caller that wants it has to ask for it at each
    // showing.
    if (showBackButton)
        backButton_->Show();
    else
        backButton_->Hide();
}

void TopLegalUI::PlaceArrow(Button* header, int arrow)
{
    Button* mark = arrows_[arrow];
    if (!header || !mark)
        return;
    // Leaves half a mark's width free at the header's right edge: a header at 100 that is 90 wide
    // with a mark of 12 gives 190 - 18 = 172, so the mark ends at 184.
    mark->Left = header->Left + header->Width - (3 * mark->Width) / 2;
}

// Only the header is shown. Its arrow is merely put in place and stays hidden until ClickHeader
// gives the header a sort direction.
void TopLegalUI::ShowHeader(Button* header, int arrow)
{
    if (!header)
        return;
    header->Show();
    PlaceArrow(header, arrow);
}

void TopLegalUI::SelectPage(Control* functionButton)
{
    // An unknown or missing button leaves the page, its controls and the sorting as they were.
    const int page = IndexOf(functionButtons_, 4, functionButton);
    if (page < 0)
        return;
    for (Button* button : functionButtons_)
        if (button)
            button->Down = button == functionButton;
    page_ = page;

    // The controls of all pages are hidden first and the chosen page's are shown afterwards,
    // because headers, bars and arrows are shared between pages and could otherwise be left over.
    std::vector<Control*> hidden(std::begin(boards_), std::end(boards_));
    hidden.insert(hidden.end(), std::begin(bars_), std::end(bars_));
    // List base 0 is left out here and in the shown lists, so it keeps its visibility across page
    // changes.
    hidden.insert(hidden.end(), listBases_ + 1, listBases_ + 4);
    hidden.insert(hidden.end(), std::begin(titles_), std::end(titles_));
    hidden.insert(hidden.end(), std::begin(nameButtons_), std::end(nameButtons_));
    hidden.insert(hidden.end(), std::begin(periodButtons_), std::end(periodButtons_));
    hidden.insert(hidden.end(), std::begin(fHeaders_), std::end(fHeaders_));
    hidden.insert(hidden.end(), std::begin(sHeaders_), std::end(sHeaders_));
    hidden.insert(hidden.end(), std::begin(iHeaders_), std::end(iHeaders_));
    hidden.insert(hidden.end(), std::begin(tHeaders_), std::end(tHeaders_));
    hidden.insert(hidden.end(), std::begin(sideButtons_), std::end(sideButtons_));
    hidden.insert(hidden.end(), std::begin(arrows_), std::end(arrows_));
    for (Control* control : hidden)
        if (control)
            control->Hide();
    // Goes together with hiding the arrows above: SortBoards reads both the states and the arrows,
    // so the two must agree that nothing is sorted.
    std::fill(std::begin(sortStates_), std::end(sortStates_), static_cast<int>(kUnsorted));

    std::vector<Control*> shown;
    if (page_ == 0) {
        shown.assign(boards_, boards_ + 4);
        shown.insert(shown.end(), std::begin(bars_), std::end(bars_));
        shown.insert(shown.end(), listBases_ + 1, listBases_ + 4);
        shown.insert(shown.end(), std::begin(nameButtons_), std::end(nameButtons_));
        shown.insert(shown.end(), titles_, titles_ + 4);
        shown.insert(shown.end(), std::begin(periodButtons_), std::end(periodButtons_));
        // Each board of page 0 owns a pair of arrows: 0 and 1, 2 and 3, 6 and 7, 8 and 9. On the
        // strategy pages arrows 0 to 5 and 6 to 11 serve one board each, so arrows such as 2 and 8
        // change headers with the page and must be placed anew.
        for (int k = 0; k < 2; ++k) {
            ShowHeader(fHeaders_[k], k);
            ShowHeader(iHeaders_[k], 2 + k);
            ShowHeader(sHeaders_[k], 6 + k);
            ShowHeader(tHeaders_[k], 8 + k);
        }
    } else {
        // Bars 1 and 3 are the ones kBarOfBoard names for boards 4 and 5.
        shown = {boards_[4], boards_[5], bars_[1], bars_[3], listBases_[2],
                 titles_[4], titles_[5], nameButtons_[0], nameButtons_[2]};
        for (int k = 0; k < 6; ++k) {
            ShowHeader(fHeaders_[k], k);
            ShowHeader(sHeaders_[k], 6 + k);
        }
    }
    shown.insert(shown.end(), std::begin(sideButtons_), std::end(sideButtons_));
    // Must happen before the side is selected, since that may build and restack the boards and
    // RestackBoards passes over hidden ones.
    for (Control* control : shown)
        if (control)
            control->Show();
    // Every page starts on the buy side.
    SelectSide(sideButtons_[0]);
}

void TopLegalUI::SetTitleFromHint(Label* title, const std::string& sideCaption)
{
    if (!title)
        return;
    // The hint is the format and is never overwritten, so the title can be made again for the
    // other side.
    title->Caption = CutAtCharacter(FormatText(title->Hint, sideCaption), kTitleBytes);
}

void TopLegalUI::SelectSide(Control* sideButton)
{
    const int side = IndexOf(sideButtons_, 2, sideButton);
    if (side < 0)
        return;
    for (Button* button : sideButtons_)
        if (button)
            button->Down = button == sideButton;
    // The value column of every board is labelled with the side.
    const std::string caption = sideButtons_[side]->Caption;
    for (Button* header : {tHeaders_[1], sHeaders_[1], iHeaders_[1], fHeaders_[1]})
        if (header)
            header->Caption = caption;
    // Only the two strategy titles name the side; titles 0 to 3 keep their text.
    SetTitleFromHint(titles_[4], caption);
    SetTitleFromHint(titles_[5], caption);
    side_ = side;

    // A new side starts the stock feed afresh; the rows on show subscribe
    // again in the next frame.
    if (BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance())
        feed->Disconnect();
    // An id left in place would keep UpkeepSubscriptions from subscribing the row again. This
    // matters for rows that stay on show while a new table is on its way.
    for (std::vector<TopLegalRow>& rows : rows_)
        for (TopLegalRow& row : rows)
            row.subscriptionId.clear();

    // The period chosen earlier is kept when the side or page changes.
    if (page_ == 0)
        SelectPeriod(periodButtons_[period_]);
    else
        BuildStrategyBoards();
}

void TopLegalUI::SelectPeriod(Control* periodButton)
{
    for (Button* button : periodButtons_)
        if (button)
            button->Down = button == periodButton;
    const int period = IndexOf(periodButtons_, kPeriods, periodButton);
    if (period < 0)
        return;
    period_ = period;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // A table already held covers both sides and all periods, so changing either only picks other
    // cells and needs no request.
    if (!center->GetTopLegalData().updated.empty()) {
        BuildInstitutionalBoards();
        return;
    }
    // The reply (message 89) builds the boards of the period chosen by then.
    if (tableInFlight_)
        return;
    // If the request returns false the flag stays down, and the next choice asks again. Otherwise
    // it stays up until the reply arrives, even if the page is hidden by then.
    tableInFlight_ = center->RequestTopLegalData(true);
}

void TopLegalUI::GoBack(Control*)
{
    if (PageJumps* frame = PageJumps::Current())
        frame->ShowPageByName("MarketPageframeUI", true);
}

// ---- per frame and events ----

void TopLegalUI::Update(float dt)
{
    CustomUI::Update(dt);
    UpkeepSubscriptions(dt);
    GameCenter* center = GameCenter::Get();
    struct Countdown {
        float* left;
        bool first;
    };
    for (Countdown countdown : {Countdown{&countdownA_, true}, Countdown{&countdownB_, false}}) {
        // A countdown at or below zero has had its turn, so each one acts once until it is set
        // again.
        if (*countdown.left <= 0)
            continue;
        *countdown.left -= dt;
        if (*countdown.left > 0.0f)
            LoopWake::DueInSeconds(*countdown.left);
        if (*countdown.left > 0 || !center)
            continue;
        // One filled side is enough for a list to count as held; a request goes out only when both
        // sides are empty.
        const bool held = countdown.first
                              ? center->Strategy10024List(true).Count() > 0 || center->Strategy10024List(false).Count() > 0
                              : center->Strategy10025List(true).Count() > 0 || center->Strategy10025List(false).Count() > 0;
        if (!held) {
            if (countdown.first)
                center->RequestStrategy10024(true);
            else
                center->RequestStrategy10025(true);
        } else if (page_ != 0) {
            // No reply will come for a list that is already held, so nothing else would build the
            // boards here.
            BuildStrategyBoards();
        }
    }
}

void TopLegalUI::HandleCompletion(int code, bool build)
{
    // Success builds only when the caller asks for it; the institutional table passes false
    // because its own event branch builds the boards.
    if (code == 0) {
        if (build)
            BuildStrategyBoards();
        return;
    }
    // An expired or refused token is not shown as an error: a new one is asked for, and the failed
    // request is not repeated here.
    if (code == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void TopLegalUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Whoever shows, the answer to the table request has come.
    if (event.id == GameCenter::kMsgTopLegal)
        tableInFlight_ = false;
    // A hidden page lets events pass, since OnVisibleChanged selects the page again and clears the
    // table when it comes back.
    if (!IsLoaded() || !IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
        // Quotes from before the reset must not be lent to the new rows as last known ones.
        lastQuotes_.clear();
        if (GameCenter* center = GameCenter::Get())
            center->ClearTopLegalData();
        countdownA_ = kStrategyDelay10024;
        countdownB_ = kStrategyDelay10025;
        // Unlike in OnVisibleChanged the table is cleared first, so on page 0 this selection asks
        // for a new one unless a request is already under way.
        SelectPage(functionButtons_[page_]);
        break;
    case kEventStockQuote:
        OnQuoteUpdate(event.text);
        break;
    case kEventStockError:
        ResetSubscriptions();
        break;
    case GameCenter::kMsgTopLegal:
        // The table and strategy replies return from the switch directly, so the base class does
        // not get them; the other events go on to it.
        if (event.value == 0) {
            if (page_ == 0)
                BuildInstitutionalBoards();
        } else {
            HandleCompletion(event.value, false);
        }
        if (handled)
            *handled = true;
        return;
    case GameCenter::kMsgStrategy10024:
    case GameCenter::kMsgStrategy10025:
        // Page 0 shows nothing from these lists, so there a reply is only checked for errors. The
        // lists are read when a strategy page is selected.
        HandleCompletion(event.value, page_ != 0);
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    if (!handled || !*handled)
        CustomUI::OnEvent(event, handled);
}

// ---- boards ----

void TopLegalUI::ClearBoard(int board)
{
    if (board < 0 || board >= kBoards)
        return;
    rows_[board].clear();
    RowsChanged(board);
    // The pressed row is remembered by index, which would name another stock once the board is
    // filled again.
    if (pressedBoard_ == board)
        DropPressedRow();
}

void TopLegalUI::DropPressedRow()
{
    pressedBoard_ = -1;
    pressedIndex_ = -1;
}

// All rows are as tall as the name template. Without it they have no height.
int TopLegalUI::RowHeight() const { return nameTemplate_ ? nameTemplate_->Height : 0; }

void TopLegalUI::BuildInstitutionalBoards()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // The published copy: a worker filling the table never changes it.
    const GameCenter::TopLegalData table = center->GetTopLegalData();
    for (int c = 0; c < 4; ++c) {
        ClearBoard(c);
        // The cells run by board, then side, then period, 14 to a board and 7 to a side: board 2,
        // side 1, period 3 is cell 2 * 14 + 7 + 3 = 38. The period must stay below 7 or it would
        // read into the next side.
        const int total = FillInstitutionalBoard(table.cells[c * 14 + side_ * 7 + period_].items, c);
        ScrollBar* bar = GetBoardScrollBar(c);
        if (!bar)
            continue;
        const int height = boards_[c] ? boards_[c]->Height : 0;
        // The range is what does not fit: 50 rows of 40 in a board 800 high give 2000 - 800 =
        // 1200, and a list that fits gives 0.
        bar->Max = std::max(total - height, 0);
        bar->PageSize = RowHeight();
    }
    // The reply lists a cell's stocks in no particular order: a board ranks
    // them, the largest net first on either side, or as its headers say.
    SortBoards();
}

int TopLegalUI::FillInstitutionalBoard(const std::vector<std::string>& cell, int board)
{
    if (board < 0 || board >= kBoards)
        return 0;
    const int height = RowHeight();
    int total = 0;
    // A cell is a flat run of symbol and value pairs; a symbol at the end without its value is
    // left out.
    for (size_t i = 0; i + 1 < cell.size(); i += 2) {
        const StockPreset* stock = StockPreset::Find(cell[i]);
        // A stock without a preset has no name to show. It takes no room either, since the total
        // grows only with rows that are added.
        if (!stock)
            continue;
        TopLegalRow row;
        row.name = stock->Name;
        row.symbol = cell[i];
        ParseValue<int>(cell[i + 1], &row.value);
        // The one-argument form does not report a change; RowsChanged after the loop does so once
        // for the whole board.
        RefreshRow(row);
        row.top = total;
        row.height = height;
        rows_[board].push_back(std::move(row));
        total += height;
    }
    RowsChanged(board);
    return total;
}

void TopLegalUI::BuildStrategyBoards()
{
    GameCenter* center = GameCenter::Get();
    // Cleared before the centre is tested, so that without one the boards are empty instead of
    // showing the other side.
    ClearBoard(4);
    ClearBoard(5);
    if (!center)
        return;
    const bool buy = side_ == 0;
    const int height = RowHeight();
    struct Source {
        int board;
        GCArray<GameCenter::NetSellBuyInShares>* list;
    };
    // Mind the crossing: board 4 takes list 10025 and board 5 takes list 10024.
    for (Source source : {Source{4, &center->Strategy10025List(buy)}, Source{5, &center->Strategy10024List(buy)}}) {
        int total = 0;
        for (int i = 0; i < source.list->Count(); ++i) {
            RefPtr<GameCenter::NetSellBuyInShares> item = source.list->Get(static_cast<uint32_t>(i));
            if (!item)
                continue;
            const StockPreset* stock = StockPreset::Find(item->text0);
            if (!stock)
                continue;
            TopLegalRow row;
            row.name = stock->Name;
            row.symbol = item->text0;
            row.value = item->value4;
            // A figure that is not a number would break the ordering.
            row.rate1 = Finite(item->value5);
            // The fields are not read in number order: the second rate is value8, while value6 and
            // value7 are the counts.
            row.rate2 = Finite(item->value8);
            row.count1 = item->value6;
            row.count2 = item->value7;
            RefreshRow(row);
            row.top = total;
            row.height = height;
            rows_[source.board].push_back(std::move(row));
            total += height;
        }
        RowsChanged(source.board);
        ScrollBar* bar = GetBoardScrollBar(source.board);
        Control* panel = boards_[source.board];
        if (!bar)
            continue;
        bar->Max = std::max(total - (panel ? panel->Height : 0), 0);
        bar->PageSize = height;
    }
}

void TopLegalUI::SortBoard(int board, int key, bool descending)
{
    // Every key is compared as double, which holds the int figures exactly and lets one comparison
    // serve both kinds.
    auto figure = [key](const TopLegalRow& row) -> double {
        switch (key) {
        case kByChange: return row.changePercent;
        // The column shows the net without its sign (the side names it), so
        // a sell board ranks its largest sale first as a buy board its
        // largest purchase.
        case kByValue: return std::abs(static_cast<double>(row.value));
        case kByRate1: return row.rate1;
        case kByRate2: return row.rate2;
        case kByCount1: return row.count1;
        default: return row.count2;
        }
    };
    std::vector<TopLegalRow>& rows = rows_[board];
    // Rows with equal figures keep the order they had. By value and descending, 200, -900, 500
    // becomes -900, 500, 200.
    std::stable_sort(rows.begin(), rows.end(), [&](const TopLegalRow& a, const TopLegalRow& b) {
        return descending ? figure(a) > figure(b) : figure(a) < figure(b);
    });
}

void TopLegalUI::SortBoards()
{
    // The arrows carry the sort order: a visible one means its column is the key, and Down means
    // descending. ClickHeader therefore sets them before it calls this.
    auto shown = [this](int arrow) { return arrows_[arrow] && arrows_[arrow]->Visible; };
    auto down = [this](int arrow) { return arrows_[arrow] && arrows_[arrow]->Down; };
    if (page_ == 0) {
        // For each board of page 0, the arrows of its change column and its value column.
        static constexpr int kPairs[4][2] = {{0, 1}, {2, 3}, {6, 7}, {8, 9}};
        for (int board = 0; board < 4; ++board) {
            const int first = kPairs[board][0];
            const int second = kPairs[board][1];
            // Without a chosen column the board falls back to the largest net first, which is also
            // the order after a fresh build.
            if (!shown(first) && !shown(second)) {
                SortBoard(board, kByValue, true);
                continue;
            }
            if (shown(first))
                SortBoard(board, kByChange, down(first));
            if (shown(second))
                SortBoard(board, kByValue, down(second));
        }
    } else {
        for (int board = 4; board < 6; ++board) {
            const int base = board == 4 ? 0 : 6;
            bool any = false;
            for (int k = 0; k < 6; ++k)
                any = any || sortStates_[base + k] != kUnsorted;
            if (!any) {
                SortBoard(board, kByRate1, true);
                continue;
            }
            // k serves both as header number and as SortKey, so the enum and the header order must
            // stay the same.
            for (int k = 0; k < 6; ++k)
                if (shown(base + k))
                    SortBoard(board, k, down(base + k));
        }
    }
    // Sorting moves rows within their vectors, so their tops no longer match and RowAt would find
    // the wrong stock.
    RestackBoards();
}

void TopLegalUI::RestackBoards()
{
    // The pressed index refers to the order before the rows moved.
    DropPressedRow();
    const int height = RowHeight();
    for (int b = 0; b < kBoards; ++b) {
        RowsChanged(b);
        Control* panel = boards_[b];
        // Skipping hidden boards lets the visible one set the range of a bar that two boards
        // share.
        if (!panel || !panel->Visible)
            continue;
        int total = 0;
        for (TopLegalRow& row : rows_[b]) {
            // PaintRows works out positions from index and height while RowAt uses this top; the
            // two must agree, or clicks land on another row.
            row.top = total;
            row.height = height;
            total += height;
        }
        if (ScrollBar* bar = GetBoardScrollBar(b)) {
            bar->Max = std::max(total - panel->Height, 0);
            bar->PageSize = height;
        }
    }
}

void TopLegalUI::ClickHeader(int clicked, int first, int last)
{
    for (int s = first; s <= last; ++s) {
        int& state = sortStates_[s];
        // Clicks on one header go from unsorted to descending, then ascending, then back to
        // unsorted. The other headers of the range are reset, so it has one sort key at most.
        if (s == clicked)
            state = state == kUnsorted ? kDescending : state == kDescending ? kAscending : kUnsorted;
        else
            state = kUnsorted;
        Button* arrow = arrows_[s];
        if (!arrow)
            continue;
        arrow->Hide();
        // Relies on kDescending and kAscending both having lower values than kUnsorted.
        if (state < kUnsorted) {
            arrow->Down = state == kDescending;
            arrow->Show();
        }
    }
    SortBoards();
}

void TopLegalUI::OnFSortButton(Control* header)
{
    // On a strategy page these six headers all belong to board 4 and use arrows 0 to 5, so a click
    // on one clears the other five.
    const int k = IndexOf(fHeaders_, 6, header);
    if (k >= 0)
        ClickHeader(k, 0, 5);
}

void TopLegalUI::OnISortButton(Control* header)
{
    const int k = IndexOf(iHeaders_, 2, header);
    // The header number is shifted to its arrow number: the second of these headers uses arrow 2 +
    // 1 = 3.
    if (k >= 0)
        ClickHeader(2 + k, 2, 3);
}

void TopLegalUI::OnSSortButton(Control* header)
{
    const int k = IndexOf(sHeaders_, 6, header);
    if (k >= 0)
        ClickHeader(6 + k, 6, 11);
}

void TopLegalUI::OnTSortButton(Control* header)
{
    const int k = IndexOf(tHeaders_, 2, header);
    if (k >= 0)
        ClickHeader(8 + k, 8, 9);
}

// ---- quotes ----

void TopLegalUI::UpkeepSubscriptions(float dt)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed)
        return;
    for (int b = 0; b < kBoards; ++b) {
        for (TopLegalRow& row : rows_[b]) {
            // The flag comes from painting, so a new row subscribes in the first update after it
            // was drawn, and rows never scrolled into view cost no subscription.
            if (!row.drawn)
                continue;
            if (row.subscriptionId.empty()) {
                std::string id;
                // A true result refreshes the row at once without waiting for an event. The id is
                // taken whatever the result, as long as there is one.
                if (feed->Subscribe(row.symbol, id))
                    RefreshRow(b, row);
                if (!id.empty()) {
                    row.subscriptionId = id;
                    row.waitTime = 0;
                }
            }
            // Only a live quote ends the wait. A row showing a borrowed one still has quoteLoaded
            // false and goes on being timed.
            if (row.subscriptionId.empty() || row.quoteLoaded)
                continue;
            row.waitTime += dt;
            // With the id gone the row subscribes again in the next update, and the wait then
            // restarts from 0.
            if (row.waitTime > kResubscribeAfter)
                row.subscriptionId.clear();
        }
    }
}

void TopLegalUI::OnQuoteUpdate(const std::string& subscriptionId)
{
    // An empty id would match the rows that have no subscription yet.
    if (subscriptionId.empty())
        return;
    for (int b = 0; b < 6; ++b) {
        for (TopLegalRow& row : rows_[b]) {
            if (row.subscriptionId != subscriptionId)
                continue;
            // The search stops at the first match in a board but goes on to the next board, as one
            // stock can stand on several of them.
            RefreshRow(b, row);
            break;
        }
    }
}

void TopLegalUI::RefreshRow(int board, TopLegalRow& row)
{
    // These are the two texts that ChangeCaption joins. A quote that leaves both unchanged, for
    // instance one with only a new volume, does not force the board to be measured again.
    const std::string price = row.priceText;
    const std::string change = row.changeText;
    RefreshRow(row);
    if (row.priceText != price || row.changeText != change)
        RowsChanged(board);
}

void TopLegalUI::RefreshRow(TopLegalRow& row)
{
    row.RefreshQuote();
    // A live quote is also kept by symbol, so that rows built later for the same stock can start
    // from it.
    if (row.quoteLoaded) {
        lastQuotes_[row.symbol] = row;
        return;
    }
    // A quote the row already shows is kept; only a row with nothing to show borrows the last
    // known one.
    if (row.HasQuote())
        return;
    const auto known = lastQuotes_.find(row.symbol);
    if (known != lastQuotes_.end())
        row.TakeQuoteOf(known->second);
}

void TopLegalUI::ResetSubscriptions()
{
    for (int b = 0; b < 4; ++b)
        for (TopLegalRow& row : rows_[b])
            row.subscriptionId.clear();
}

// ---- painting ----

int TopLegalUI::BoardOf(Control* panel) const
{
    return IndexOf(boards_, kBoards, panel);
}

int TopLegalUI::ScrollPosition(int board) const
{
    const ScrollBar* bar = GetBoardScrollBar(board);
    return bar ? bar->Position : 0;
}

void TopLegalUI::AddRowsInView(std::vector<ShapeRect>& rows) const
{
    for (int board = 0; board < kBoards; ++board) {
        const Control* panel = boards_[board];
        if (!panel || !panel->Visible)
            continue;
        const int position = ScrollPosition(board);
        // As PaintRows lays them out, cut to the board.
        int i = 0;
        for (const TopLegalRow& row : rows_[board]) {
            // With rows of 40 and a position of 100, row 2 starts at 80 - 100 = -20, so only its
            // lower 20 pixels count and the rectangle runs from 0 to 20. The board's own place is
            // added afterwards.
            const int y = i++ * row.height - position;
            const int top = std::max(y, 0), bottom = std::min(y + row.height, panel->Height);
            if (top < bottom)
                rows.emplace_back(panel->Left, panel->Top + top, panel->Left + panel->Width, panel->Top + bottom);
        }
    }
}

void TopLegalUI::PaintRows(Control* panel, int board, bool strategy)
{
    const Control* origin = strategy ? boards_[4] : boards_[0];
    // The row templates are laid out for the first board of their page, and dx carries them over
    // to this one: with board 0 at 20 and this board at 660 it is 640.
    const int dx = panel->Left - (origin ? origin->Left : panel->Left);
    const ClipSaver clip(panel->GetCanvas(), ShapeRect(0, 0, panel->Width, panel->Height));
    const int position = ScrollPosition(board);
    // One size for the whole board, so that a long text does not stand smaller than its
    // neighbours.
    const int changeSize = ChangeTextSize(board);
    int i = 0;
    for (TopLegalRow& row : rows_[board]) {
        const int y = i * row.height - position;
        ++i;
        // A row that only touches the edge counts as out of view. It loses its drawn flag, and
        // upkeep then passes over it.
        if (y < panel->Height && y + row.height > 0)
            DrawRow(row, dx, y, strategy, changeSize);
        else
            row.drawn = false;
    }
}

void TopLegalUI::PaintInstitutionalBoard(Control* panel)
{
    const int board = BoardOf(panel);
    if (board < 0)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    // One strip serves all four boards: it is moved to each board's left edge and painted there.
    if (Control* strip = groups_[0]) {
        strip->Left = panel->Left;
        strip->Paint();
    }
    PaintRows(panel, board, false);
}

void TopLegalUI::PaintStrategyBoard(Control* panel)
{
    const int board = BoardOf(panel);
    if (board < 0)
        return;
    // The caption labels too are laid out for board 4, where dx is 0.
    const int dx = panel->Left - (boards_[4] ? boards_[4]->Left : panel->Left);
    panel->GetCanvas().SetClipRect(nullptr);
    if (Control* strip = groups_[1]) {
        strip->Left = panel->Left;
        strip->Paint();
    }
    // Column captions from the board's hint; a short hint leaves the rest empty.
    const StringSplitter<> pieces(panel->Hint, ',');
    for (int k = 0; k < 4; ++k) {
        Label* caption = captions_[k];
        if (!caption)
            continue;
        caption->Caption = k < pieces.Count() ? pieces[k] : std::string();
        PaintControlMoved(caption, dx, 0);
    }
    PaintRows(panel, board, true);
}

namespace {

// Measuring and drawing both take the text from here, so the size found fits the text that is
// drawn.
std::string ChangeCaption(const TopLegalRow& row) { return row.priceText + "\n" + row.changeText; }

}  // namespace

void TopLegalUI::RowsChanged(int board)
{
    if (board >= 0 && board < kBoards)
        ++rowsGeneration_[board];
}

int TopLegalUI::ChangeTextSize(int board)
{
    Label* label = difTemplate_;
    if (!label || board < 0 || board >= kBoards)
        return 0;
    // Without automatic scaling every text is drawn at the designed size and there is nothing to
    // measure.
    if (!label->CaptionAutoScale)
        return label->Font.size;
    ChangeSize& known = changeSizes_[board];
    // The stored size holds only while the rows, the label's box and its designed font size are
    // all unchanged.
    if (known.known && known.generation == rowsGeneration_[board] && known.width == label->Width &&
        known.height == label->Height && known.fontSize == label->Font.size)
        return known.size;
    const std::string caption = label->Caption;
    int size = label->Font.size;
    // Each text is laid out in the shared label and the smallest size wins: with a designed size
    // of 18 and texts that need 18, 15 and 17, the board uses 15.
    for (const TopLegalRow& row : rows_[board]) {
        label->Caption = ChangeCaption(row);
        label->Update();
        // A text that fits at no size is not drawn and sets no size.
        if (label->GetDrawingSize() > 0)
            size = std::min(size, label->GetDrawingSize());
    }
    // The label is a template that is also used for drawing, so it gets its own caption back.
    label->Caption = caption;
    known.known = true;
    known.generation = rowsGeneration_[board];
    known.width = label->Width;
    known.height = label->Height;
    known.fontSize = label->Font.size;
    known.size = size;
    return size;
}

void TopLegalUI::DrawRow(TopLegalRow& row, int dx, int y, bool strategy, int changeSize)
{
    // This is what makes UpkeepSubscriptions subscribe the row.
    row.drawn = true;
    if (nameTemplate_) {
        nameTemplate_->Caption = row.name + row.symbol;
        nameTemplate_->Update();
        PaintControlMoved(nameTemplate_, dx, y);
    }
    if (auto* state = dynamic_cast<Panel*>(stateTemplate_)) {
        // Painted before the price label, so that the white text of a stock at its limit comes out
        // on top of the colour.
        if (row.limitState == TopLegalRow::kAtLimitDown || row.limitState == TopLegalRow::kAtLimitUp) {
            state->Color = ParseHexColor(row.limitState == TopLegalRow::kAtLimitUp ? "#ff3e27" : "#31a931");
            PaintControlMoved(state, dx, y);
        }
    }
    if (difTemplate_) {
        // A row that has had no quote has no colour yet and is drawn in white.
        difTemplate_->Font.textColor = ParseHexColor(row.colour.empty() ? "#ffffff" : row.colour);
        difTemplate_->Caption = ChangeCaption(row);
        // The board's common size; the label still shrinks a text that would
        // not fit at it.
        const int designed = difTemplate_->Font.size;
        if (changeSize > 0)
            difTemplate_->Font.size = changeSize;
        PaintControlMoved(difTemplate_, dx, y);
        // Must be put back: ChangeTextSize takes the label's size as the designed one, and a
        // reduced size would spoil its comparison and its next measuring.
        difTemplate_->Font.size = designed;
    }
    if (volTemplate_) {
        // The sign is dropped from the text and shown by the colour alone: -1234 reads 1234.
        // Widened first, because the lowest int has no positive counterpart of its own type.
        const long long magnitude = std::llabs(static_cast<long long>(row.value));
        volTemplate_->Caption = FormatText("%lld", magnitude) + StringPreset::GetString(StringId::kVolumeUnit);
        volTemplate_->Font.textColor = PriceColor(0.0f, static_cast<float>(row.value));
        PaintControlMoved(volTemplate_, dx, y);
    }
    PaintControlMoved(lineTemplate_, dx, y);
    if (!strategy)
        return;
    struct Figure {
        Label* label;
        std::string text;
        bool coloured;
        float value;
    };
    // The shares as they read, in whole percent: one that rounds to 0 reads
    // "0%", without a sign, and takes no side's colour.
    WholePercent rate1 = WholePercentAsWritten(row.rate1), rate2 = WholePercentAsWritten(row.rate2);
    const Figure figures[4] = {
        {numbers_[0], std::move(rate1.text), true, rate1.value},
        {numbers_[1], std::move(rate2.text), false, rate2.value},
        {numbers_[2], StringPreset::GetString(StringId::kFormatNumber, row.count1), true,
         static_cast<float>(row.count1)},
        {numbers_[3], StringPreset::GetString(StringId::kFormatNumber, row.count2), true,
         static_cast<float>(row.count2)},
    };
    for (const Figure& figure : figures) {
        if (!figure.label)
            continue;
        figure.label->Caption = figure.text;
        // The second rate is not coloured by value and keeps its label's own colour.
        if (figure.coloured)
            figure.label->Font.textColor = PriceColor(0.0f, figure.value);
        PaintControlMoved(figure.label, dx, y);
    }
}

// ---- opening a stock ----

TopLegalRow* TopLegalUI::RowAt(int x, int y)
{
    for (int b = 0; b < kBoards; ++b) {
        Control* panel = boards_[b];
        if (!panel || !panel->Visible || panel->HitTest(x, y) != panel)
            continue;
        const int position = ScrollPosition(b);
        for (TopLegalRow& row : rows_[b]) {
            // row.top counts from the start of the list, so the scroll position is taken off to
            // get the place on the page.
            const int top = panel->Top + row.top - position;
            // The edges belong to no row: one that starts at 100 and is 40 high answers to y from
            // 101 to 139.
            if (panel->Left < x && x < panel->Left + panel->Width && top < y && y < top + row.height)
                return &row;
        }
        // The first visible board under the point decides, so a point below its last row finds
        // nothing.
        return nullptr;
    }
    return nullptr;
}

void TopLegalUI::OnBoardPress(Control* panel, int, int x, int y)
{
    DropPressedRow();
    // The handler's coordinates are relative to the board, while RowAt expects those of the page.
    const TopLegalRow* row = RowAt(panel->Left + x, panel->Top + y);
    if (!row)
        return;
    for (int b = 0; b < kBoards; ++b) {
        const std::vector<TopLegalRow>& rows = rows_[b];
        // The row's address tells which board's vector holds it. Board and index are stored
        // instead of the pointer, which would dangle once the rows are rebuilt.
        if (!rows.empty() && row >= rows.data() && row < rows.data() + rows.size()) {
            pressedBoard_ = b;
            pressedIndex_ = static_cast<int>(row - rows.data());
        }
    }
}

void TopLegalUI::OnBoardRelease(Control* panel, int, int x, int y)
{
    const TopLegalRow* row = RowAt(panel->Left + x, panel->Top + y);
    // Read before DropPressedRow resets them, so that the press is forgotten however this release
    // ends.
    const int board = pressedBoard_;
    const int index = pressedIndex_;
    DropPressedRow();
    if (!row || board < 0 || index < 0 || index >= static_cast<int>(rows_[board].size()))
        return;
    // A stock opens only when press and release fall on the same row; sliding to another row
    // cancels the click.
    if (row != &rows_[board][index])
        return;
    // A copy: showing the stock may rebuild or hide the boards.
    const std::string symbol = row->symbol;
    if (PageJumps* frame = PageJumps::Current())
        frame->ShowStock(symbol, false);
}
