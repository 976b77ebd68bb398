#include "source/lists/viewpageframeui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/pagefactory.h"
#include "source/frame/pagejumps.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr int kMarketOes = 3;
constexpr int kMarketWarrant = 100;
constexpr int kSessionSeconds = 16200;
constexpr int kOesSessionSeconds = 21600;
constexpr int kOpenHour = 9;
constexpr float kFirstTimer = 0.01f;
constexpr float kSellBuyDetailFirst = 0.012f;
constexpr float kSellBuyGroupFirst = 0.02f;
constexpr float kSellBuyDetailAfterQuote = 0.1f;

// The 21 analysis pages by index (the number a page button carries), with
// the constructor argument of the K-line pages (1: with the five-price panel).
struct PageRow {
    const char* className;
    int argument;
    // A chart page: in a page area taller than its layout's shape (a narrow
    // frame beside the heat map or the broker grid) its charts grow to the
    // area's foot rather than leave a blank band under them.
    bool fillsArea = false;
};

constexpr PageRow kPages[ViewPageframeUI::kPageCount] = {
    {"AnalyseRealtimeChartUI", 0, true}, {"AnalysePriceUI", 0},       {"AnalyseKUI", 1, true},
    {"AnalyseLegalUI", 0},               {"AnalyseMarginUI", 0},      {"AnalyseMainforceUI", 0},
    {"AnalyseChipsUI", 0},               {"AnalyseShareholderUI", 0}, {"AnalyseReportUI", 0},
    {"AnalyseFluidUI", 0},               {"AnalyseCalendarUI", 0},    {"AnalyseSupervisorUI", 0},
    {"BatteryViewUI", 0},                {"AnalyseKUI", 0, true},     {"AnalyseRealtimeChartUI", 0, true},
    {"AnalyseCBInductionUI", 0},         {"FightingViewUI", 0, true}, {"ReachViewUI", 0, true},
    {"AnalyseBrokerUI", 0},              {"WarrantListUI", 0},        {"AnalyseDisposalUI", 0, true},
};

// Page numbers hidden for each kind of stock: 0 plain, 1 emerging market
// (OES), 2 ETF (no circulating shares, no directors), 3 with a convertible
// bond.
const std::vector<int> kHiddenPages[] = {
    {15},
    {16, 1, 12, 20, 19, 17, 15, 4, 5, 6, 10},
    {15, 9, 11},
    {},
};

int g_rememberedPage = 0;
ViewPageframeUI::DataService* g_dataService = nullptr;

void SetDown(Control* control, bool down)
{
    if (auto* button = dynamic_cast<Button*>(control))
        button->Down = down;
}

void HideWithChildren(UI* ui)
{
    for (UI* child : ui->GetChildren().Snapshot()) {
        HideWithChildren(child);
        child->SetVisible(false);
    }
}

PageOperations* OperationsOf(UI* ui) { return dynamic_cast<PageOperations*>(ui); }

// A child dialog made through the page factory on first use, opened hidden.
CustomUI* ChildDialog(UI& owner, CustomUI*& slot, const char* className)
{
    if (slot && owner.GetChildren().Contains(slot))
        return slot;
    slot = nullptr;
    CustomUI* dialog = PageFactory::Create(className);
    if (!dialog->Open(false))
        return nullptr;
    owner.GetChildren().Add(dialog);
    slot = dialog;
    return dialog;
}

// 09:00:00 Taiwan time of a day, in seconds since 1970.
int64_t OpeningOf(int year, int month, int day)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = kOpenHour;
    return KBar::TaiwanSeconds(t);
}

// Cents of a price, rounded the way the quotes are written.
long long Cents(double price) { return static_cast<long long>((price + 0.000005) * 100.0); }

} // namespace

void ViewPageframeUI::SetDataService(DataService* service) { g_dataService = service; }
ViewPageframeUI::DataService* ViewPageframeUI::GetDataService() { return g_dataService; }
int ViewPageframeUI::GetRememberedPage() { return g_rememberedPage; }
void ViewPageframeUI::SetRememberedPage(int position) { g_rememberedPage = position; }

CustomUI* ViewPageframeUI::PageSlot::GetUI()
{
    if (page && !page->IsLoaded() && !page->IsClosing())
        if (!page->Open(false))
            page = nullptr;  // closed itself; its manager deletes it
    return page;
}

ViewPageframeUI::ViewPageframeUI() : CustomUI("ViewPageframeUI") {}

ViewPageframeUI::~ViewPageframeUI() = default;

std::unique_ptr<UI> ViewPageframeUI::CreateInstance() const { return std::make_unique<ViewPageframeUI>(); }

void ViewPageframeUI::Send(int id) { SendEvent(id, 0, 0); }

void ViewPageframeUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = ViewPageframeUI;
    // The areas only frame the page: presses go through them.
    const std::pair<const char*, Control* Self::*> areas[] = {
        {"BgPanel", &Self::bgPanel_}, {"BgBasePanel", &Self::pageArea_}, {"StockListPanel", &Self::listPanel_}};
    for (const auto& [name, area] : areas)
        if (Control* panel = this->*area = BindOptional(name))
            panel->Pickable = false;
    const struct {
        const char* name;
        Control* Self::*button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"PlusButton", &Self::plusButton_, &Self::OnPlusClick},
        {"AddButton", &Self::addButton_, &Self::OnAddClick},
    };
    for (const auto& click : clicks)
        if (Control* button = this->*click.button = BindOptional(click.name))
            button->handlers.onClick = H::Bind(this, click.click);
    for (int i = 0; i < kPageButtons; ++i)
        if ((pageButtons_[i] = BindOptional("PageButton" + std::to_string(i))))
            pageButtons_[i]->handlers.onClick = H::Bind(this, &Self::OnPageButton);
    if ((descriptionViewer_ = BindOptional<HTMLViewer>("DescriptionViewer")))
        descriptionViewer_->handlers.onLink = H::Bind(this, &Self::OnDescriptionLink);
    if ((topPanel_ = BindOptional("TopPanel")))
        topPanel_->handlers.onPaint = H::Bind(this, &Self::DrawFillArea);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");

    pages_.clear();
    for (const PageRow& row : kPages) {
        PageSlot slot;
        slot.page = PageFactory::Create(row.className, PageFactory::Args{this, row.argument});
        if (slot.page)
            slot.page->SetFillHostArea(row.fillsArea);
        pages_.push_back(slot);
    }

    pageButtonIndex_.clear();
    for (Control* button : pageButtons_) {
        if (!button)
            continue;
        char* end = nullptr;
        const long number = std::strtol(button->Hint.c_str(), &end, 10);
        const bool isNumber = !button->Hint.empty() && end && *end == '\0';
        pageButtonIndex_.push_back({button, isNumber ? static_cast<int>(number) : -1});
    }
    // Reading order: by row, then left to right, so a position means the
    // same page whether a layout has one row of buttons or more.
    std::stable_sort(pageButtonIndex_.begin(), pageButtonIndex_.end(), [](const ButtonSlot& a, const ButtonSlot& b) {
        if (a.button->Top != b.button->Top)
            return a.button->Top < b.button->Top;
        return a.button->Left < b.button->Left;
    });
    exactClass_ = std::string(GetClassName()) == "ViewPageframeUI";
}

void ViewPageframeUI::OnUnload()
{
    UIManager* manager = GetManager();
    auto end = [manager](CustomUI*& ui) {
        if (ui && manager && manager->IsLive(ui) && !ui->IsClosing())
            ui->Close();
        ui = nullptr;
    };
    end(listView_);
    for (PageSlot& slot : pages_)
        end(slot.page);
    pageButtonIndex_.clear();
    DeleteStock();
    CustomUI::OnUnload();
}

CustomUI* ViewPageframeUI::GetListView()
{
    UIManager* manager = GetManager();
    if (listView_ && manager && manager->IsLive(listView_) && !listView_->IsClosing()) {
        if (!listView_->IsLoaded() && !listView_->Open(false))
            listView_ = nullptr;
        return listView_;
    }
    listView_ = CreateListView();
    if (listView_ && !listView_->Open(false))
        listView_ = nullptr;
    return listView_;
}

CustomUI* ViewPageframeUI::CreateListView() { return PageFactory::Create("ViewStockUI", PageFactory::Args{this, 0}); }

ShapeRect ViewPageframeUI::GetPageAreaRect() const
{
    if (!pageArea_)
        return ShapeRect();
    return ShapeRect(pageArea_->Left, pageArea_->Top, pageArea_->Left + pageArea_->Width,
                     pageArea_->Top + pageArea_->Height);
}

ShapeRect ViewPageframeUI::GetListPanelRect() const
{
    if (!listPanel_)
        return ShapeRect();
    return ShapeRect(listPanel_->Left, listPanel_->Top, listPanel_->Left + listPanel_->Width,
                     listPanel_->Top + listPanel_->Height);
}

CustomUI* ViewPageframeUI::GetPage(int index) const
{
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index].page : nullptr;
}

CustomUI* ViewPageframeUI::GetActivePage() const
{
    for (const PageSlot& slot : pages_)
        if (slot.active)
            return slot.page;
    return nullptr;
}

Control* ViewPageframeUI::GetPageButton(int position) const
{
    return position >= 0 && position < GetPageButtonCount() ? pageButtonIndex_[position].button : nullptr;
}

int ViewPageframeUI::GetPageOfButton(int position) const
{
    return position >= 0 && position < GetPageButtonCount() ? pageButtonIndex_[position].page : -1;
}

// ---- pages and their buttons ----

void ViewPageframeUI::OnPageButton(Control* sender) { ShowPage(sender); }

void ViewPageframeUI::ShowPage(Control* button)
{
    PageSlot* active = nullptr;
    for (PageSlot& slot : pages_) {
        if (slot.active) {
            active = &slot;
            break;
        }
    }
    PageSlot* target = nullptr;
    for (size_t i = 0; i < pageButtonIndex_.size(); ++i) {
        const ButtonSlot& entry = pageButtonIndex_[i];
        SetDown(entry.button, false);
        if (!button || entry.button != button)
            continue;
        SetDown(entry.button, true);
        g_rememberedPage = static_cast<int>(i);
        if (entry.page >= 0 && entry.page < static_cast<int>(pages_.size()))
            target = &pages_[entry.page];
    }
    if (target == active)
        return;
    if (active) {
        active->active = false;
        if (CustomUI* page = active->GetUI()) {
            page->SetVisible(false);
            HideWithChildren(page);
        }
    }
    if (!target)
        return;
    target->active = true;
    CustomUI* page = target->GetUI();
    if (!page)
        return;
    PlacePage(page);
    page->SetVisible(true);
}

void ViewPageframeUI::PlacePage(CustomUI* page)
{
    if (!page || !pageArea_)
        return;
    page->ResizeTo(pageArea_->Width, pageArea_->Height);
    page->MoveToAndRemember(pageArea_->Left, pageArea_->Top);
}

void ViewPageframeUI::ShowLastPage()
{
    if (g_rememberedPage >= 0 && g_rememberedPage < GetPageButtonCount())
        ShowPage(pageButtonIndex_[g_rememberedPage].button);
}

void ViewPageframeUI::LayoutPageButtons()
{
    // Visible buttons close up right to left within their row; a layout
    // may lay them out in more than one row where its page area is narrow.
    Control* right = nullptr;
    Control* rowRight = nullptr;
    for (auto it = pageButtonIndex_.rbegin(); it != pageButtonIndex_.rend(); ++it) {
        Control* button = it->button;
        if (!button->Visible)
            continue;
        if (rowRight && rowRight->Top == button->Top)
            button->Left = rowRight->Left - button->Width;
        rowRight = button;
        if (!right || button->Top <= right->Top)
            right = button;
    }
    // The plus button goes just left of the buttons when they share its row;
    // buttons in a row of their own below the description leave it where the
    // layout put it, or the description would have no width left.
    if (right && plusButton_ && right->Top < plusButton_->Top + plusButton_->Height &&
        plusButton_->Top < right->Top + right->Height)
        plusButton_->Left = static_cast<int>(static_cast<float>(right->Left) - static_cast<float>(plusButton_->Width) * 1.2f);
    if (plusButton_ && descriptionViewer_)
        descriptionViewer_->Width = std::max(0, plusButton_->Left - descriptionViewer_->Left);
    if (pageButtonIndex_.empty())
        return;
    const unsigned position = static_cast<unsigned>(g_rememberedPage);
    if (position >= pageButtonIndex_.size() || !pageButtonIndex_[position].button->Visible) {
        g_rememberedPage = 0;
        ShowPage(pageButtonIndex_[0].button);
    }
}

void ViewPageframeUI::SetPageKind()
{
    int kind = 0;
    if (stock_ && stock_->preset) {
        const StockPreset& preset = *stock_->preset;
        if (preset.IsListed == kMarketOes)
            kind = 1;
        else if (preset.IsETF)
            kind = 2;
        else if (!preset.CBCode.empty())
            kind = 3;
    }
    pageKind_ = kind;
    ApplyPageKind();
    LayoutPageButtons();
}

void ViewPageframeUI::ApplyPageKind()
{
    if (pageKind_ < 0)
        return;
    const std::vector<int>& hidden = kHiddenPages[pageKind_];
    for (const ButtonSlot& entry : pageButtonIndex_) {
        if (std::find(hidden.begin(), hidden.end(), entry.page) != hidden.end())
            entry.button->Hide();
        else
            entry.button->Show();
    }
}

// ---- the selected stock ----

void ViewPageframeUI::DeleteStock()
{
    stock_.reset();
}

void ViewPageframeUI::SelectStock(const std::string& requested)
{
    // A copy: the code may live in the stock this call replaces (a list
    // asking for the frame's own stock again).
    const std::string code = requested;
    if (code.empty() || code == selectedCode_)
        return;
    if (PageOperations* list = OperationsOf(GetListView()))
        list->SelectStock(code);
    DeleteStock();
    selectedCode_.clear();
    feedCode_.clear();
    stock_ = std::make_unique<StockInfo>(code);
    if (!stock_->preset) {
        stock_.reset();
    } else {
        quoteWaitTime_ = 0.0f;
        stock_->Refresh();
    }
    if (stock_) {
        feedCode_ = stock_->code;
        selectedCode_ = stock_->code;
        SetPageKind();
    }
    followedTrades_.Set(feedCode_);
    if (plusButton_) {
        if (stock_)
            plusButton_->Show();
        else
            plusButton_->Hide();
    }
    Refresh();
    Send(kEventStockSelected);
    UpdateDescription();
}

void ViewPageframeUI::Refresh()
{
    matchPending_ = false;
    refetchMatches_ = false;
    subscriptionId_.clear();
    matchDetailsTimer_ = kFirstTimer;
    sellBuyDetailTimer_ = kSellBuyDetailFirst;
    kbarTimer_ = kFirstTimer;
    sellBuyGroupTimer_ = kSellBuyGroupFirst;
    nextMatchOffset_ = 0;
    noData_ = false;
    bars_.clear();
    barsLoaded_ = false;
    std::fill(std::begin(histogram_), std::end(histogram_), 0);
    histogramRows_ = 0;
    largeTrades_.clear();
    if (descriptionViewer_) {
        descriptionViewer_->Document.Clear();
        descriptionViewer_->LoadDocument();
    }
    MeasureFillArea();
    // Every per-stock list the pages show, the calendar's included: a page
    // must never show the previous stock's rows under the new one's name.
    if (g_dataService)
        g_dataService->ClearStockLists();
}

BrisvaneStock* ViewPageframeUI::GetSubscription() const
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed || feedCode_.empty())
        return nullptr;
    return dynamic_cast<BrisvaneStock*>(feed->FindSubscription(feedCode_));
}

std::string ViewPageframeUI::QuoteExchange() const { return stock_ ? stock_->exchange : std::string(); }

std::string ViewPageframeUI::QuoteMatchTime() const { return stock_ ? stock_->matchTime : std::string(); }

double ViewPageframeUI::QuotePrice() const
{
    return stock_ && std::isfinite(stock_->lastPrice) ? stock_->lastPrice : 0.0;
}

double ViewPageframeUI::QuoteDayLow() const
{
    return stock_ && std::isfinite(stock_->dayLow) ? stock_->dayLow : 0.0;
}

bool ViewPageframeUI::QuoteIsPreOpen() const { return stock_ && stock_->IsPreOpenQuote(); }

bool ViewPageframeUI::QuoteReceived() const { return stock_ && stock_->refreshed; }

float ViewPageframeUI::GetQuoteWaitTime() const { return stock_ ? quoteWaitTime_ : 0.0f; }

int ViewPageframeUI::SessionLength() const { return stock_ ? stock_->tradingSeconds : kSessionSeconds; }

int ViewPageframeUI::MarketType() const { return stock_ && stock_->preset ? stock_->preset->IsListed : 0; }

int64_t ViewPageframeUI::GetQuoteDateTime() const
{
    int year = 0, month = 0, day = 0;
    const std::string time = QuoteMatchTime();
    if (!time.empty() && std::sscanf(time.c_str(), "%04d/%02d/%02d", &year, &month, &day) == 3)
        return OpeningOf(year, month, day);
    tm now{};
    TimeUtil::NowTaiwan(now);
    return OpeningOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

std::string ViewPageframeUI::GetQuoteDateKey() const
{
    if (!stock_)
        return std::string();
    tm date{};
    if (!KBar::TaiwanTime(GetQuoteDateTime(), date))
        return std::string();
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return text;
}

std::string ViewPageframeUI::GetQuoteDate() const { return stock_ ? QuoteMatchTime() : std::string(); }

bool ViewPageframeUI::IsSelectedPlainStock() const
{
    return stock_ && stock_->preset && stock_->preset->IsETF == 0 && stock_->preset->IsListed != kMarketWarrant;
}

// ---- the description ----

void ViewPageframeUI::UpdateDescription()
{
    // A frame without a description (a layout that has none) still keeps its quote
    // model and its pages up with the feed: its stock may have had no quote
    // when it was selected, and only this brings the exchange that starts
    // its requests.
    if (descriptionViewer_)
        descriptionViewer_->Document.Clear();
    if (stock_) {
        stock_->Refresh();
        noData_ = false;
        if (QuoteIsPreOpen()) {
            ShowPreOpenDescription();
            noData_ = true;
            Send(kEventNoData);
            return;
        }
        AppendLatestBar();
        Send(kEventQuoteRefreshed);
        if (!descriptionViewer_)
            return;
        StringList& lines = descriptionViewer_->Document;
        lines.Add("<b>");
        lines.Add(StringPreset::GetString(StringId::kCodeAndName, stock_->code, stock_->name, stock_->code));
        if (exactClass_)
            lines.Add(StringPreset::GetString(StringId::kClassificationTag, stock_->code, stock_->classification));
        lines.Add(stock_->changeText + " " + stock_->volumeText);
        lines.Add("</b>");
    }
    if (!descriptionViewer_)
        return;
    LoadDescriptionOnOneLine();
    MeasureFillArea();
}

void ViewPageframeUI::LoadDescriptionOnOneLine()
{
    HTMLViewer* viewer = descriptionViewer_;
    if (!viewer)
        return;
    LoadShrunkToFit(*viewer, descriptionSize_, [viewer] {
        const HTMLDocument* document = viewer->GetDocument();
        return document && document->GetLines().size() > 1;
    });
}

void ViewPageframeUI::ShowPreOpenDescription()
{
    if (!descriptionViewer_)
        return;
    descriptionViewer_->Document.Clear();
    if (stock_) {
        StringList& lines = descriptionViewer_->Document;
        lines.Add("<b>");
        lines.Add(StringPreset::GetString(StringId::kCodeAndName, stock_->code, stock_->name, stock_->code) +
                  StringPreset::GetString(StringId::kColourTag, "#ffffff", "- -"));
        lines.Add(StringPreset::GetString(StringId::kClassificationTag, stock_->code, stock_->classification));
        lines.Add("</b>");
    }
    LoadDescriptionOnOneLine();
    MeasureFillArea();
}

void ViewPageframeUI::MeasureFillArea()
{
    if (!descriptionViewer_) {
        fillRect_ = ShapeRect(1, 1, 0, 0);
        return;
    }
    ShapeRect rect(descriptionViewer_->Width, descriptionViewer_->Height, 0, 0);
    if (HTMLDocument* document = descriptionViewer_->GetDocument()) {
        for (HTMLItem* item : document->GetItems()) {
            if (item->link != "fill")
                continue;
            rect.left = std::min(rect.left, item->x);
            rect.top = std::min(rect.top, item->y);
            rect.right = std::max(rect.right, item->x + item->width);
            rect.bottom = std::max(rect.bottom, item->y + item->height);
        }
    }
    fillRect_ = rect;
}

void ViewPageframeUI::DrawFillArea(Control*)
{
    if (!stock_ || !descriptionViewer_ || fillRect_.left >= fillRect_.right || fillRect_.top >= fillRect_.bottom)
        return;
    // The change colour, packed red in the low byte; drawn opaque.
    const uint32_t packed = stock_->color;
    const Color colour((packed & 0xFF) / 255.0f, ((packed >> 8) & 0xFF) / 255.0f, ((packed >> 16) & 0xFF) / 255.0f,
                       1.0f);
    Canvas canvas(descriptionViewer_);
    canvas.SetPenColor(colour);
    canvas.MoveTo(fillRect_.left, fillRect_.top);
    canvas.FillRect(fillRect_.right - fillRect_.left + 1,
                    fillRect_.bottom - fillRect_.top + descriptionViewer_->LineSpacing);
}

void ViewPageframeUI::OnDescriptionLink(Control*, const std::string& target)
{
    PageJumps* frame = PageJumps::Current();
    if (!frame || target.empty() || target == "fill")
        return;
    if (target[0] == '#')
        frame->ShowIndustryOfStock(target.substr(1));
    else
        frame->ShowStock(target, false);
}

void ViewPageframeUI::OnAddClick(Control*)
{
    PageOperations* list = OperationsOf(listView_);
    if (!list)
        return;
    if (CustomUI* dialog = ChildDialog(*this, addBatchDialog_, "AddStockBatchUI")) {
        if (PageOperations* operations = OperationsOf(dialog))
            operations->SetStocks(list->GetSymbols());
        dialog->ShowModal(true);
    }
}

void ViewPageframeUI::OnPlusClick(Control*)
{
    if (selectedCode_.empty())
        return;
    if (CustomUI* dialog = ChildDialog(*this, addStockDialog_, "AddStockUI")) {
        if (PageOperations* operations = OperationsOf(dialog))
            operations->SetStock(selectedCode_);
        dialog->ShowModal(true);
    }
}

// ---- the frame's life ----

bool ViewPageframeUI::CountDown(float& timer, float dt)
{
    // The loop at rest comes back when it ends.
    return LoopWake::CountDown(timer, dt);
}

void ViewPageframeUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!firstFrameDone_) {
        ShowLastPage();
        firstFrameDone_ = true;
    }
    BrisvaneStock* feed = matchPending_ ? GetSubscription() : nullptr;
    if (matchPending_ && !feed)
        return;
    // The list takes its day from the feed's quote: a list that comes first
    // waits for it instead of being asked for again.
    if (feed && !feed->Match().empty()) {
        feed->MergeMatches();
        noData_ = false;
        const int next = feed->MergeCount();
        if (next < 0) {
            historyComplete_ = true;
            if (feed->GetRows().empty()) {
                noData_ = true;
                Send(kEventNoData);
            }
        } else {
            // A full page: ask for the next one at once.
            nextMatchOffset_ = next;
            matchDetailsTimer_ = kFirstTimer;
        }
        matchPending_ = false;
        AccumulatePriceVolume();
        // The live quote's minute, which the bars could not take before the
        // day's trades gave it a volume.
        AppendLatestBar();
        Send(kEventQuoteFound);
    }
    if (!stock_)
        return;
    BrisvaneStockStomp* client = BrisvaneStockStomp::Instance();
    const bool subscribed = client && client->Subscribe(selectedCode_, subscriptionId_);
    if (subscribed && stock_)
        quoteWaitTime_ = 0.0f;
    if (!stock_)
        return;
    const BrisvaneStock* quoted = refetchMatches_ ? GetSubscription() : nullptr;
    if (refetchMatches_ && (subscribed || (quoted && !quoted->Match().empty()))) {
        // The new subscription lists trades from its first quote on; the
        // day's list, asked for once it is made (not a round trip later, at
        // that quote), brings those of the outage and before.
        refetchMatches_ = false;
        nextMatchOffset_ = 0;
        matchDetailsTimer_ = kFirstTimer;
    }
    const std::string exchange = QuoteExchange();
    if (!exchange.empty()) {
        if (CountDown(kbarTimer_, dt)) {
            if (!(barsLoaded_ && !stock_->IsTradingTime(true))) {
                if (MarketType() == kMarketWarrant) {
                    LoadKBars();
                    matchDetailsTimer_ = kFirstTimer;
                } else if (g_dataService) {
                    g_dataService->RequestMinuteKBars(feedCode_);
                }
            }
            kbarTimer_ = kBarPeriod;
        }
        if (CountDown(sellBuyDetailTimer_, dt) && g_dataService)
            g_dataService->RequestStockSellBuyDetail(selectedCode_);
        if (CountDown(matchDetailsTimer_, dt) && g_dataService)
            g_dataService->RequestMatchDetails(feedCode_, exchange);
        if (CountDown(sellBuyGroupTimer_, dt) && g_dataService)
            g_dataService->RequestSellBuyGroup(feedCode_);
    }
    if (!QuoteReceived()) {
        quoteWaitTime_ += dt;
        if (quoteWaitTime_ > kQuoteWait) {
            // The next frame subscribes again.
            subscriptionId_.clear();
        }
    }
}

void ViewPageframeUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible()) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    auto mark = [handled] {
        if (handled)
            *handled = true;
    };
    const bool ours = !subscriptionId_.empty() && event.text == subscriptionId_;
    switch (event.id) {
    case kEventDailyReset:
        matchPending_ = false;
        if (event.value == FeedBroadcast::kConnectionLost) {
            // A lost feed keeps the header, its quote and the pages as they
            // were; the stock is subscribed again and the feed's next quote
            // brings live values.
            subscriptionId_.clear();
            refetchMatches_ = stock_ != nullptr;
            if (stock_)
                stock_->MarkFeedLost();
            break;
        }
        firstFrameDone_ = false;
        if (stock_) {
            stock_->Clear(false);
            Refresh();
            subscriptionId_.clear();
        }
        break;
    case kEventQuoteFound:
        if (MarketType() == kMarketWarrant)
            LoadKBars();
        break;
    case kEventStockQuote:
        if (!ours)
            break;
        UpdateDescription();
        if (event.data)
            sellBuyDetailTimer_ = kSellBuyDetailAfterQuote;
        break;
    case kEventMatchList:
        if (!ours || !stock_)
            break;
        matchPending_ = true;
        if (g_dataService)
            g_dataService->RequestLastAverageVolume(selectedCode_);
        mark();
        return;
    case kEventSellBuy:
        if (ours && stock_)
            stock_->Refresh();
        break;
    case kEventMinuteBars:
        if (ours && stock_)
            LoadKBars();
        break;
    case GameCenter::kMsgSellBuyDetailFailed:
        if (event.value == 0)
            UpdateDescription();
        break;
    case GameCenter::kMsgMatchDetailsFailed:
    case GameCenter::kMsgMinuteKBarsFailed:
        if (event.value == ResultCode::kUnauthorized) {
            if (g_dataService)
                g_dataService->RequestToken();
        } else {
            ShowErrorCode(event.value);
        }
        if (event.id == GameCenter::kMsgMatchDetailsFailed)
            matchDetailsTimer_ = kMatchDetailsPoll;
        mark();
        return;
    case GameCenter::kMsgSellBuyGroup:
        if (event.value == 0)
            BuildLargeTradingSeries();
        else if (event.value == ResultCode::kUnauthorized && g_dataService)
            g_dataService->ResetToken();
        mark();
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

void ViewPageframeUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible) {
        std::string code;
        if (PageJumps* frame = PageJumps::Current()) {
            code = frame->GetSymbol();
            frame->ClearSymbol();
        }
        SelectStock(code);
        firstFrameDone_ = false;
        return;
    }
    if (listView_ && GetManager() && GetManager()->IsLive(listView_))
        listView_->SetVisible(false);
    ShowPage(nullptr);
    DeleteStock();
    selectedCode_.clear();
    followedTrades_.Set(std::string());
}

void ViewPageframeUI::Relayout()
{
    if (pageArea_ && bgPanel_)
        pageArea_->Height = bgPanel_->Top + bgPanel_->Height - pageArea_->Top;
    if (listPanel_ && bgPanel_)
        listPanel_->Height = bgPanel_->Top + bgPanel_->Height - listPanel_->Top - bottomMargin_;
    if (CustomUI* list = listPanel_ ? GetListView() : nullptr) {
        list->SetVisible(true);
        list->SendToBack(nullptr);
        list->ResizeTo(listPanel_->Width, listPanel_->Height);
        list->MoveToAndRemember(listPanel_->Left, listPanel_->Top);
    }
    for (PageSlot& slot : pages_) {
        if (!slot.active)
            continue;
        if (CustomUI* page = slot.GetUI()) {
            PlacePage(page);
            page->Relayout();
        }
        break;
    }
    ApplyPageKind();
    if (plusButton_ && !stock_)
        plusButton_->Hide();
    LayoutPageButtons();
    // A new window size puts the layout's type back on the header and may
    // change its width: it is fitted to one line again, or its end wraps
    // below the line and is cut until the next quote.
    if (descriptionViewer_ && !descriptionViewer_->Document.Empty())
        LoadDescriptionOnOneLine();
    MeasureFillArea();
}

// ---- the per-stock data of the pages ----

void ViewPageframeUI::LoadKBars()
{
    if (!stock_)
        return;
    barsLoaded_ = true;
    bars_.clear();
    // The quote model keeps the same minutes: the pages' read-outs take the
    // day's open from its first bar, which would read 0 without them.
    stock_->LoadKBars();
    if (QuoteIsPreOpen())
        return;
    BrisvaneStock* feed = GetSubscription();
    if (!feed)
        return;
    if (!QuoteMatchTime().empty()) {
        const int64_t base = GetQuoteDateTime();
        auto keep = [this, base](const KBar& bar) {
            const int64_t offset = bar.timeT - base;
            if (offset < 0 || offset > INT32_MAX)
                return;
            KBarEntry entry;
            static_cast<KBar&>(entry) = bar;
            entry.offset = static_cast<int32_t>(offset);
            bars_.push_back(entry);
        };
        const std::string& text = feed->MinuteKBarsText();
        if (!text.empty()) {
            MarkupNode root;
            JsonDocument document(&root);
            if (document.Parse(text)) {
                for (MarkupNode& node : root.Children()) {
                    if (node.Name() != "kbars")
                        continue;
                    KBar bar;
                    bar.FromJson(node, 60);
                    keep(bar);
                }
            }
        } else {
            // No minute-bar feed (a warrant's minutes come from its trades):
            // the quote model takes the minutes built here, or its day open
            // would stay 0 in the read-outs.
            std::vector<KBar> built;
            feed->BuildMinuteBars(built);
            for (const KBar& bar : built)
                keep(bar);
            if (stock_->bars.empty())
                CopyBarsToQuote();
        }
    }
    barsLoaded_ = true;
    sellBuyGroupTimer_ = kFirstTimer;
    AppendLatestBar();
    Send(kEventBarsLoaded);
}

void ViewPageframeUI::CopyBarsToQuote()
{
    stock_->bars.clear();
    for (const KBarEntry& entry : bars_) {
        KLineBar bar;
        bar.time = entry.offset;
        bar.open = entry.open;
        bar.high = entry.high;
        bar.low = entry.low;
        bar.close = entry.close;
        bar.avgPrice = entry.avgPrice;
        bar.volume = entry.volume;
        stock_->bars.push_back(std::move(bar));
    }
    stock_->barsLoaded = true;
}

void ViewPageframeUI::AppendLatestBar()
{
    if (!barsLoaded_ || !stock_)
        return;
    const std::string matchTime = QuoteMatchTime();
    if (matchTime.empty())
        return;
    const int32_t last = bars_.empty() ? 0 : bars_.back().offset;
    if (last >= SessionLength())
        return;
    tm when{};
    ParseValue<tm>(matchTime, &when);
    // The bar of the match's minute.
    when.tm_sec = 0;
    KBarEntry bar;
    AppendValue<tm>(bar.time, when);
    tm copy = when;
    bar.timeT = KBar::TaiwanSeconds(copy);
    const int64_t offset = bar.timeT - GetQuoteDateTime();
    if (offset < INT32_MIN || offset > INT32_MAX)
        return;
    bar.offset = static_cast<int32_t>(offset);
    BrisvaneStock* feed = GetSubscription();
    const int volume = feed ? feed->SumMinuteVolume(bar.time) : 0;
    if (volume <= 0)
        return;
    const float price = static_cast<float>(QuotePrice());
    if (bars_.empty() || last < bar.offset) {
        bar.open = bar.high = bar.low = bar.close = price;
        bar.price = price;
        bar.volume = volume;
        // The feed has not averaged this minute yet: the day's average moves
        // little in a minute, so the live bar carries the last one known
        // (its own price for the day's first bar) instead of a 0 that the
        // average lines would plunge to.
        bar.avgPrice = !bars_.empty() && bars_.back().avgPrice > 0 ? bars_.back().avgPrice : price;
        bars_.push_back(bar);
    } else if (last == bar.offset) {
        KBarEntry& entry = bars_.back();
        entry.close = price;
        entry.high = std::max(entry.high, price);
        entry.low = std::min(entry.low, price);
        entry.volume = volume;
    }
}

void ViewPageframeUI::AccumulatePriceVolume()
{
    if (!stock_ || !historyComplete_ || QuoteMatchTime().empty())
        return;
    BrisvaneStock* feed = GetSubscription();
    if (!feed || feed->IsEmpty())
        return;
    // Counters run from the day's low in its grid steps: when either moved
    // since the rows were counted, they are all counted again from the new
    // low, or the day's levels would be read shifted.
    std::string format;
    const double low = QuoteDayLow();
    const long long lowCents = Cents(low);
    const int step = ChooseAxisFormat(static_cast<float>(low), format);
    if (lowCents != histogramLowCents_ || step != histogramStep_) {
        std::fill(std::begin(histogram_), std::end(histogram_), 0);
        histogramRows_ = 0;
        histogramLowCents_ = lowCents;
        histogramStep_ = step;
    }
    const std::vector<MatchRow>& rows = feed->GetRows();
    for (size_t i = histogramRows_; i < rows.size(); ++i)
        AddMatchToHistogram(rows[i].price, rows[i].volume);
    histogramRows_ = static_cast<unsigned>(rows.size());
}

void ViewPageframeUI::AddMatchToHistogram(double price, int volume)
{
    const double low = QuoteDayLow();
    if (!std::isfinite(price) || !std::isfinite(low))
        return;
    std::string format;
    const int step = ChooseAxisFormat(static_cast<float>(low), format);
    if (step <= 0)
        return;
    const long long index = (Cents(price) - Cents(low)) / step;
    if (index < 0 || index >= kHistogramBuckets)
        return;
    histogram_[index] += volume;
}

void ViewPageframeUI::BuildLargeTradingSeries()
{
    largeTrades_.clear();
    const int64_t base = GetQuoteDateTime();
    int64_t previous = 0;
    const std::vector<LargeTradeRow> rows = g_dataService ? g_dataService->GetLargeTrades() : std::vector<LargeTradeRow>();
    for (const LargeTradeRow& row : rows) {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        if (std::sscanf(row.date.c_str(), "%04d%02d%02d", &year, &month, &day) != 3 ||
            std::sscanf(row.time.c_str(), "%02d%02d", &hour, &minute) != 2)
            continue;
        tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        // The list names the minute after the trades' minute.
        const int64_t offset = KBar::TaiwanSeconds(t) - 60 - base;
        LargeTradeMinute entry;
        entry.key = row.date + row.time;
        entry.net1 = row.net[0];
        entry.net2 = row.net[1];
        // Flows at the int limits would overflow the running totals: they
        // stop at the limits instead.
        double total = static_cast<double>(row.net[0]) + row.net[1] + row.net[2] + row.net[3];
        entry.net4 = row.net[3];
        if (!largeTrades_.empty()) {
            const LargeTradeMinute& last = largeTrades_.back();
            entry.net1 = ClampToInt(static_cast<double>(entry.net1) + last.net1);
            entry.net2 = ClampToInt(static_cast<double>(entry.net2) + last.net2);
            total += last.total;
        }
        entry.total = ClampToInt(total);
        // Minutes without a row repeat the totals before them. A row more
        // than a session away is not a minute of this day's chart.
        if (offset > previous + 2 * kOesSessionSeconds)
            continue;
        while (offset - previous > 60) {
            LargeTradeMinute filler = largeTrades_.empty() ? LargeTradeMinute() : largeTrades_.back();
            filler.offset = static_cast<int32_t>(largeTrades_.empty() ? previous + 60 : largeTrades_.back().offset + 60);
            previous = filler.offset;
            largeTrades_.push_back(filler);
        }
        entry.offset = static_cast<int32_t>(offset);
        largeTrades_.push_back(entry);
        previous = offset;
    }
    Send(kEventLargeTrades);
}
