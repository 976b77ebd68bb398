/*
 * Builds three chart pages on one frame and switches between two of them stacked and the third
 * alone. A warrant record comes in through SetWarrant, directly or by event, and is written out as
 * lines in the info viewer; its key becomes the selected stock at the next showing. Showing
 * selects, rearms and lays out, while hiding puts the pages away before the base class drops its
 * state. The page pointers are raw, so ClosePages asks the UI manager about each one before
 * touching it, and both creation and unloading go through it.
 */
#include "source/charts/warrantchartframeui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/charts/warrantkchartui.h"
#include "source/frame/pagejumps.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"
#include "source/realtime/warrantrealtimechartui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// With "%.3f", -0.0002 prints as "-0.000"; the strspn call covers all five characters after the
// minus, so "0.000" is returned. "-0.010" stops the span at its 1 and keeps the sign.
std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    // A figure that rounds to zero is written unsigned: a theta of -0.0002
    // would otherwise read "-0.000".
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
        return text + 1;
    return text;
}

// A text of ten characters or fewer passes whole; a longer one keeps its first ten, which drops a
// time written after the day.
std::string DayOf(const std::string& date) { return date.size() > 10 ? date.substr(0, 10) : date; }

}  // namespace

WarrantChartFrameUI::WarrantChartFrameUI(CustomUI* owner) : owner_(owner) {}

WarrantChartFrameUI::~WarrantChartFrameUI() = default;

std::unique_ptr<UI> WarrantChartFrameUI::CreateInstance() const
{
    return std::make_unique<WarrantChartFrameUI>(owner_);
}

const std::vector<std::string>& WarrantChartFrameUI::OwnBoundNames()
{
    static const std::vector<std::string> names = {"BackButton", "ViewButton0", "ViewButton1", "InfoHTML"};
    return names;
}

// Any other index gives null, and so does a valid one whose button was not bound, so callers must
// test the result.
Button* WarrantChartFrameUI::GetViewButton(int view) const
{
    return view == 0 || view == 1 ? viewButtons_[view] : nullptr;
}

void WarrantChartFrameUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    backButton_ = Bind<Button>("BackButton");
    if (backButton_)
        backButton_->handlers.onClick = ControlHandlers::Bind(this, &WarrantChartFrameUI::OnBack);
    for (int i = 0; i < 2; ++i) {
        viewButtons_[i] = Bind<Button>(i == 0 ? "ViewButton0" : "ViewButton1");
        if (viewButtons_[i])
            viewButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &WarrantChartFrameUI::ChooseView);
    }
    infoViewer_ = Bind<HTMLViewer>("InfoHTML");

    // If creation runs again, the pages of the earlier run are closed here instead of being lost
    // when the pointers are overwritten. On a first run the pointers are null and nothing happens.
    ClosePages();
    warrantPage_ = new WarrantRealtimeChartUI(this);
    // The lower chart is built on the owner's frame, not on this one, and so follows the
    // underlying stock. The cast gives null when the owner is no ViewPageframeUI.
    underlyingPage_ = new WarrantRealtimeChartUI(dynamic_cast<ViewPageframeUI*>(owner_));
    klinePage_ = new WarrantKChartUI(this);
    // The two halves tile the page area: each fills its half, whatever its
    // shape, so that the warrant list behind this frame never shows between them.
    warrantPage_->SetFillHostArea(true);
    underlyingPage_->SetFillHostArea(true);
    // A page that does not open has been closed by its Open.
    if (!warrantPage_->Open(false))
        warrantPage_ = nullptr;
    if (!underlyingPage_->Open(false))
        underlyingPage_ = nullptr;
    if (!klinePage_->Open(false))
        klinePage_ = nullptr;
}

void WarrantChartFrameUI::ClosePages()
{
    UIManager* manager = GetManager();
    // A generic lambda, because the pages have two different pointer types. IsLive is asked before
    // the page's own IsClosing, since a raw pointer may outlast its page; the order of the tests
    // matters. The pointer is nulled whether or not there was anything to close.
    auto end = [manager](auto*& page) {
        if (page && manager && manager->IsLive(page) && !page->IsClosing())
            page->Close();
        page = nullptr;
    };
    end(warrantPage_);
    end(underlyingPage_);
    end(klinePage_);
}

void WarrantChartFrameUI::OnUnload()
{
    // The pages go first, while the frame that two of them were built on is still loaded.
    ClosePages();
    ViewPageframeUI::OnUnload();
}

// Null is accepted and leaves an empty document. The same record keeps the held reference, but its
// lines are still written anew, so figures changed inside the record reach the viewer.
void WarrantChartFrameUI::SetWarrant(GameCenter::WarrantItem* warrant)
{
    if (warrant != warrant_.Get())
        warrant_ = RefPtr<GameCenter::WarrantItem>(warrant);
    if (!infoViewer_)
        return;
    infoViewer_->Document.Clear();
    if (warrant_)
        for (const std::string& line : InfoLines(*warrant_))
            infoViewer_->Document.Add(line);
    infoViewer_->LoadDocument();
}

// The order of this array is the order on screen. Each value is turned into text here, so a new
// row needs only one more entry.
std::vector<std::string> WarrantChartFrameUI::InfoLines(const GameCenter::WarrantItem& w)
{
    const std::pair<int, std::string> rows[] = {
        {StringId::kWarrantCode, w.key},
        {StringId::kWarrantType, w.wartp_type},
        {StringId::kWarrantListingDate, DayOf(w.lst_d)},
        {StringId::kWarrantLastTradingDate, DayOf(w.zltrade_d)},
        {StringId::kWarrantMaturityDate, DayOf(w.mat_d)},
        {StringId::kWarrantIssueSize, std::to_string(w.iss_size)},
        {StringId::kWarrantOutstandingRatio, Formatted("%.2f", w.outstand_ratio)},
        {StringId::kWarrantStrikePrice, Formatted("%.2f", w.l_ex_prc1)},
        {StringId::kWarrantExerciseRatio, Formatted("%.3f", w.share1)},
        {StringId::kWarrantImpliedVolatility, Formatted("%.4f", w.aivolt)},
        {StringId::kWarrantDelta, Formatted("%.3f", w.delta)},
        {StringId::kWarrantTheta, Formatted("%.3f", w.theta)},
        {StringId::kWarrantDaysLeft, std::to_string(w.rtime)},
        {StringId::kWarrantIssuer, w.iaonm_c},
        {StringId::kWarrantGearing, Formatted("%.2f", w.gearing)},
    };
    std::vector<std::string> lines;
    // The inner lookup fetches the label's text; the outer one puts label and value into the
    // kInfoEntry text.
    for (const auto& [label, value] : rows)
        lines.push_back(StringPreset::GetString(StringId::kInfoEntry, StringPreset::GetString(label), value));
    return lines;
}

void WarrantChartFrameUI::ChooseView(Control* button)
{
    // The null test keeps a null argument from matching a K-line button that was not bound, which
    // would otherwise choose the K-line view.
    const bool kline = button && button == viewButtons_[kKLineView];
    view_ = kline ? kKLineView : kIntradayView;
    // Compared with the argument, not with view_: a control that is neither button gives the
    // intraday view with both buttons up.
    for (int i = 0; i < 2; ++i)
        if (viewButtons_[i])
            viewButtons_[i]->Down = viewButtons_[i] == button;
    // The casts give the list one element type; a page that did not open stays null and is
    // skipped.
    for (CustomUI* page : {static_cast<CustomUI*>(warrantPage_), static_cast<CustomUI*>(underlyingPage_)})
        if (page)
            page->SetVisible(!kline);
    if (klinePage_)
        klinePage_->SetVisible(kline);
    // A page hidden before keeps its old place in the drawing order, which
    // may lie below the stock frame's page buttons (its frame shown again
    // after a resize or a visit to another page): the pages shown go above
    // this frame, and their books above them.
    for (CustomUI* page : {static_cast<CustomUI*>(warrantPage_), static_cast<CustomUI*>(underlyingPage_),
                           static_cast<CustomUI*>(klinePage_)})
        if (page && page->IsVisible())
            page->BringToFront(this);
}

// view_ is assigned nothing but the two View values, so it indexes the pair of buttons within
// range. With that button unbound, ChooseView gets null and falls back to the intraday view.
void WarrantChartFrameUI::ShowLastPage()
{
    // Remembered apart from the button: every fit of the layout gives the
    // buttons their designed Down state back.
    ChooseView(viewButtons_[view_]);
}

void WarrantChartFrameUI::Update(float dt) { ViewPageframeUI::Update(dt); }

void WarrantChartFrameUI::OnVisibleChanged(bool visible)
{
    if (visible) {
        // CustomUI's version is called by name, passing over ViewPageframeUI's; the three calls
        // below are what this frame does for a showing.
        CustomUI::OnVisibleChanged(true);
        // The key is read here and not in SetWarrant: a warrant handed over while the frame is
        // visible changes the table at once, but is selected only at the next showing.
        SelectStock(warrant_ ? warrant_->key : std::string());
        RearmFirstUpdate();
        Relayout();
        return;
    }
    // Hidden directly and not through ChooseView, so view_ keeps the user's choice for the next
    // showing.
    for (CustomUI* page : {static_cast<CustomUI*>(warrantPage_), static_cast<CustomUI*>(underlyingPage_),
                           static_cast<CustomUI*>(klinePage_)})
        if (page)
            page->SetVisible(false);
    // The page frame's own hiding: its quote model and selected code go.
    ViewPageframeUI::OnVisibleChanged(false);
}

void WarrantChartFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!handled)
        return;
    // Taken even while hidden, because the warrant is handed over before the showing. An object of
    // another type falls through to the base class.
    if (event.id == kEventShowWarrant && event.target == this) {
        if (auto* warrant = dynamic_cast<GameCenter::WarrantItem*>(event.object.Get())) {
            SetWarrant(warrant);
            *handled = true;
            return;
        }
    }
    // Tested for visibility so that a hidden frame leaves the back event to others.
    if (event.id == RTContext::kEventBack && IsVisible()) {
        SetVisible(false);
        *handled = true;
        return;
    }
    ViewPageframeUI::OnEvent(event, handled);
}

void WarrantChartFrameUI::OnBack(Control*) { SetVisible(false); }

void WarrantChartFrameUI::Relayout()
{
    if (PageJumps* main = PageJumps::Current()) {
        const ShapeRect content = main->GetContentRect();
        // An empty content rectangle leaves the frame's size and place as they were.
        if (content.Width() > 0 && content.Height() > 0) {
            ResizeTo(content.Width(), content.Height());
            MoveToAndRemember(content.left, content.top);
        }
    }
    ViewPageframeUI::Relayout();
    const Control* bg = GetWidget("BgPanel");
    const Control* list = GetWidget("StockListPanel");
    // The viewer reaches from the list panel's top to the background's bottom: a background at 0
    // that is 900 high and a list at 100 give 800. A negative result becomes 0.
    if (infoViewer_ && bg && list)
        infoViewer_->Height = std::max(0, bg->Top + bg->Height - list->Top);
    const ShapeRect r = GetPageAreaRect();
    // The lower page takes the remainder, so an odd height leaves no gap: 701 splits into 350 and
    // 351.
    const int half = r.Height() / 2;
    auto place = [](CustomUI* page, int x, int y, int w, int h) {
        if (!page)
            return;
        page->ResizeTo(w, h);
        page->MoveToAndRemember(x, y);
        page->Relayout();
    };
    place(warrantPage_, r.left, r.top, r.Width(), half);
    place(underlyingPage_, r.left, r.top + half, r.Width(), r.Height() - half);
    place(klinePage_, r.left, r.top, r.Width(), r.Height());
}

void WarrantChartFrameUI::Refresh()
{
    // The page frame's per-stock reset without its emptying of every stock
    // list: a warrant's pages read only the warrant candles, and the
    // underlying stock's pages behind this frame keep theirs.
    DataService* service = GetDataService();
    // The base class's Refresh runs with no data service set, which is what spares the stock
    // lists. The pointer must be put back straight after it, or later calls would find no service.
    SetDataService(nullptr);
    ViewPageframeUI::Refresh();
    SetDataService(service);
    // An empty list is also what makes the K-line page's timer request candles; left filled, it
    // would redraw those of the warrant before.
    if (GameCenter* center = GameCenter::Get())
        center->WarrantCandleList().Clear();
}
