/*
 * Builds the frame's pages from one table and keeps at most one of them active. A menu click, or a
 * Show call that first hands the page its stock, tab or industry, ends in ActivatePage, which
 * hides the other pages, activates the chosen one and lets Relayout place it below the top bar and
 * the index strip. A page is identified by its key, a menu button or a button made just for that,
 * and is opened when first needed. Signing out ends the session at once; Update closes the frame
 * after a delay and opens the sign-in screen.
 */
#include "source/shell/mainframeui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/customuimanager.h"
#include "source/frame/pagefactory.h"
#include "source/frame/pageoperations.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"
#include "source/shell/loginui.h"
#include "source/shell/mainui.h"
#include "source/shell/viewpageframeliteui.h"

#include <algorithm>
#include <string>

namespace {


// The page registry, in the order the frame builds it: the menu button that
// shows the page (-1: a private key), the class, its constructor argument and
// whether the strip's pool boards are expanded while it is active.
struct RegistryRow {
    int menu;
    const char* className;
    int argument;
    bool expandBoards;
};

// A class may stand twice: CustomStockFrameUI is on buttons 0 and 5 with arguments 0 and 1. Menu
// numbers index menuButtons_ unchecked in OnCreate, so they must stay below kMenuButtons.
constexpr RegistryRow kRegistry[] = {
    {0, "CustomStockFrameUI", 0, true},   {1, "MarketPageframeUI", 0, true},
    {2, "IndustryPageframeUI", 0, true},  {3, "ChoiceStockFrameUI", 0, false},
    {4, "BrokerPageframeUI", 0, true},    {5, "CustomStockFrameUI", 1, true},
    {6, "PoolPageFrameUI", 0, false},     {7, "NewsUI", 0, true},
    {8, "NoteListUI", 0, true},           {9, "SettingPageframeUI", 0, true},
    {10, "TopLegalUI", 0, true},          {-1, "ViewBlockUI", 0, false},
    {-1, "IndustryListUI", 0, true},      {-1, "RiseFallUI", 0, true},
    {-1, "StockRankingUI", 0, true},      {-1, "NewHighLowListUI", 0, true},
    {-1, "ViewBrowseUI", 0, false},       {-1, "WarrantFlowRankingUI", 0, true},
    {-1, "ViewPageframeLiteUI", 0, false},
};

void SetDown(Control* control, bool down)
{
    if (auto* button = dynamic_cast<Button*>(control))
        button->Down = down;
}

PageOperations* OperationsOf(CustomUI* page) { return dynamic_cast<PageOperations*>(page); }

// Shows the frame's page of that class after setUp has told it what to show
// through its PageOperations; nothing when the frame has no such page.
template <class SetUp>
void ShowPageSetUp(MainFrameUI& frame, const char* className, bool reset, SetUp setUp)
{
    auto* entry = frame.FindPage(className);
    if (!entry)
        return;
    // GetUI opens a page that is not loaded yet; setUp then runs before ShowPage activates it.
    if (PageOperations* operations = OperationsOf(entry->GetUI()))
        setUp(*operations);
    frame.ShowPage(entry->key, reset);
}

} // namespace

// Opens the page when it is first needed. After a failure the entry stays in pages_ with a null
// page, so callers must test the result, and FindPage skips the entry from then on.
CustomUI* MainFrameUI::PageEntry::GetUI()
{
    if (page && !page->IsLoaded() && !page->IsClosing())
        if (!page->Open(false))
            page = nullptr;  // closed itself; its manager deletes it
    return page;
}

MainFrameUI::MainFrameUI() : CustomUI("MainFrameUI") {}

MainFrameUI::~MainFrameUI() { MainFrameHost::Leave(this); }

MainFrameUI* MainFrameUI::Current() { return dynamic_cast<MainFrameUI*>(MainFrameHost::Current()); }

std::unique_ptr<UI> MainFrameUI::CreateInstance() const { return std::make_unique<MainFrameUI>(); }

void MainFrameUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // The layout is fitted to the window's width and centred in its height,
    // which leaves bands above and below it in a window taller than the
    // layout's shape (1280 x 800: 59 rows each). The top bar and its buttons
    // are anchored to the window's top and the base panel, whose bottom ends
    // the page area, spans the window's height; the frame itself is then the
    // whole window, not the centred box it was fitted in.
    SetOrigin(0, 0);
    SetClientSize(std::max(0, width), std::max(0, height));
}

void MainFrameUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    topPanel_ = Bind("TopPanel");
    titleLabel_ = HiddenWidget("TitleLabel");
    fpsLabel_ = Bind("FpsLabel");
    using Self = MainFrameUI;
    // One line per button: its name, where it is kept and what its click does.
    const struct {
        const char* name;
        Control* Self::*button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"BrowseButton", &Self::browseButton_, &Self::OnBrowseClick},
        {"LogoutButton", &Self::logoutButton_, &Self::OnLogoutClick},
        {"SearchButton", &Self::searchButton_, &Self::OnSearchClick},
        {"EyeButton", &Self::eyeButton_, &Self::OnEyeClick},
    };
    for (const auto& click : clicks)
        if (Control* button = this->*click.button = Bind(click.name))
            button->handlers.onClick = ControlHandlers::Bind(this, click.click);
    // The menu keys all open their page through one handler.
    for (int i = 0; i < kMenuButtons; ++i)
        if ((menuButtons_[i] = Bind("MenuButton" + std::to_string(i))))
            menuButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &Self::OnMenuButton);

    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    SetStyle(kStyleTopmost, true);
    MainFrameHost::SetCurrent(this);

    for (const RegistryRow& row : kRegistry) {
        Control* key = nullptr;
        if (row.menu >= 0) {
            // A button missing from the layout gives a null key, which ActivatePage never matches,
            // so that page cannot be activated.
            key = menuButtons_[row.menu];
        } else {
            // This button is not added to the frame's children. Its address alone serves as the
            // key, and privateKeys_ keeps it alive while pages_ points to it.
            privateKeys_.push_back(RefPtr<Control>::Adopt(new BitButton));
            key = privateKeys_.back().Get();
        }
        AddPage(key, row.className, row.argument, row.expandBoards);
    }

    CustomUI* notes = PageFactory::Create("NotePopupUI");
    if (notes->Open(false))
        GetChildren().Add(notes);
}

void MainFrameUI::AddPage(Control* key, const char* className, int argument, bool expandBoards)
{
    PageEntry entry;
    entry.key = key;
    entry.expandBoards = expandBoards;
    if (std::string(className) == "ViewPageframeLiteUI")
        entry.page = new ViewPageframeLiteUI;
    else
        entry.page = PageFactory::Create(className, PageFactory::Args{nullptr, argument});
    pages_.push_back(entry);
}

// Closes the pages first, then empties pages_ before privateKeys_, because the entries hold raw
// pointers to those keys. The base unloads last.
void MainFrameUI::OnUnload()
{
    UIManager* manager = GetManager();
    for (PageEntry& entry : pages_) {
        // A page the manager already ended (it ends every screen it made
        // when it goes) is not touched again.
        if (entry.page && manager && manager->IsLive(entry.page) && !entry.page->IsClosing())
            entry.page->Close();
        entry.page = nullptr;
    }
    pages_.clear();
    privateKeys_.clear();
    currentMenuKey_ = nullptr;
    MainFrameHost::Leave(this);
    CustomUI::OnUnload();
}

Control* MainFrameUI::GetMenuButton(int index) const
{
    return index >= 0 && index < kMenuButtons ? menuButtons_[index] : nullptr;
}

// Null is refused up front: a missing button is stored as null and would otherwise match.
bool MainFrameUI::IsMenuButton(const Control* control) const
{
    if (!control)
        return false;
    for (Control* button : menuButtons_)
        if (button == control)
            return true;
    return false;
}

// Of two pages with the same class name, the one earlier in the registry is found. The returned
// pointer goes into pages_ and is valid until OnUnload clears it.
MainFrameUI::PageEntry* MainFrameUI::FindPage(const std::string& className)
{
    for (PageEntry& entry : pages_)
        if (entry.page && className == entry.page->GetClassName())
            return &entry;
    return nullptr;
}

CustomUI* MainFrameUI::GetActivePage() const
{
    for (const PageEntry& entry : pages_)
        if (entry.active)
            return entry.page;
    return nullptr;
}

// Accepts a stored pointer only while the child list still holds it, so a child that has left the
// list counts as null and is made anew on demand.
CustomUI* MainFrameUI::LiveChild(CustomUI* child) const
{
    return child && GetChildren().Contains(child) ? child : nullptr;
}

CustomUI* MainFrameUI::GetIndexStrip() const { return LiveChild(indexStrip_); }

CustomUI* MainFrameUI::GetSearchDialog() const { return LiveChild(searchDialog_); }

// The slot is filled only after Open succeeds, so a failed attempt leaves it null and the next
// call tries again.
CustomUI* MainFrameUI::ChildOnDemand(CustomUI*& slot, const char* className)
{
    if (CustomUI* child = LiveChild(slot))
        return child;
    slot = nullptr;
    CustomUI* child = PageFactory::Create(className);
    if (!child->Open(false))
        return nullptr;
    GetChildren().Add(child);
    slot = child;
    return child;
}

CustomUI* MainFrameUI::IndexStrip() { return ChildOnDemand(indexStrip_, "ViewExponentUI"); }

CustomUI* MainFrameUI::SearchDialog() { return ChildOnDemand(searchDialog_, "SearchUI"); }

// A null key matches nothing: the buttons come up, the pages are hidden and the method stops
// before it reaches the strip. A private key leaves the menu buttons up and currentMenuIndex_ at
// the -1 that ShowPage has set.
void MainFrameUI::ActivatePage(Control* key)
{
    for (int i = 0; i < kMenuButtons; ++i) {
        const bool down = key && menuButtons_[i] == key;
        SetDown(menuButtons_[i], down);
        if (down)
            currentMenuIndex_ = i;
    }
    PageEntry* target = nullptr;
    for (PageEntry& entry : pages_) {
        if (key && entry.key == key) {
            target = &entry;  // the last matching key wins
            continue;
        }
        entry.active = false;
        if (entry.page && entry.page->IsLoaded()) {
            entry.page->SetVisible(false);
            // The page's own hiding: a page may hold screens outside its
            // child list (the chart wall's cells).
            entry.page->HideAllChildren();
        }
    }
    if (!target)
        return;
    // The strip is settled before Relayout, since its visibility and height decide where the page
    // starts.
    if (CustomUI* strip = IndexStrip()) {
        const bool settings = target->page && std::string(target->page->GetClassName()) == "SettingPageframeUI";
        if (IsVisible() && !settings && topPanel_) {
            strip->MoveTo(topPanel_->Left, topPanel_->Top + topPanel_->Height);
            strip->SetVisible(true);
        } else {
            strip->SetVisible(false);
        }
        if (PageOperations* operations = OperationsOf(strip))
            operations->Expand(target->expandBoards);
    }
    // SetActive runs only when the entry turns active. Showing an active page again just lays it
    // out, unless a reset has cleared the flag.
    if (!target->active) {
        target->active = true;
        if (CustomUI* page = target->GetUI())
            page->SetActive(true);
    }
    Relayout();
}

void MainFrameUI::OnMenuButton(Control* sender)
{
    int index = -1;
    for (int i = 0; i < kMenuButtons; ++i) {
        SetDown(menuButtons_[i], menuButtons_[i] == sender);
        if (menuButtons_[i] == sender)
            index = i;
    }
    // With 3 current, a click on 3 only presses the button again; a click on 4 goes on to
    // ActivatePage, which records 4.
    if (index == currentMenuIndex_)
        return;
    ActivatePage(sender);
}

// With reset the active page is hidden and deactivated first, so showing it again runs SetActive
// once more. Example: with menu page 2 on show, reset sets the index to -1, so button 2 passes the
// comparison in OnMenuButton; without reset the equal index would end the call there.
void MainFrameUI::ShowPage(Control* key, bool reset)
{
    if (reset) {
        currentMenuIndex_ = -1;
        ActivatePage(nullptr);
    }
    if (IsMenuButton(key)) {
        OnMenuButton(key);
        currentMenuKey_ = key;
        return;
    }
    // No menu page is current now, so the next click on any menu button passes OnMenuButton's
    // comparison.
    currentMenuIndex_ = -1;
    ActivatePage(key);
}

void MainFrameUI::ShowPageByName(const std::string& className, bool reset)
{
    if (PageEntry* entry = FindPage(className))
        ShowPage(entry->key, reset);
}

void MainFrameUI::ShowCurrentPage(bool reset)
{
    if (currentMenuKey_)
        ShowPage(currentMenuKey_, reset);
}

void MainFrameUI::ShowFirstMenuPage() { ShowPage(menuButtons_[0], false); }

void MainFrameUI::ReshowActivePage()
{
    for (const PageEntry& entry : pages_) {
        if (entry.active) {
            ShowPage(entry.key, false);
            return;
        }
    }
}

// A lite request is served even while the frame is hidden; a full one then only stores the code.
void MainFrameUI::ShowStock(const std::string& code, bool lite)
{
    if (code.empty())
        return;
    rememberedSymbol_ = code;
    // Button 0 may be current already; without the -1, OnMenuButton would return before reaching
    // ActivatePage.
    currentMenuIndex_ = -1;
    if (lite) {
        ShowPageByName("ViewPageframeLiteUI", false);
        return;
    }
    if (!IsVisible())
        return;
    // The first page of this class is the one on button 0, and it gets the code before it is
    // shown.
    if (PageEntry* entry = FindPage("CustomStockFrameUI"))
        if (PageOperations* operations = OperationsOf(entry->GetUI()))
            operations->ShowStock(rememberedSymbol_);
    ShowPage(menuButtons_[0], false);
}

void MainFrameUI::ShowBrowse(const std::string& code, const std::vector<std::string>& codes)
{
    if (code.empty() && codes.empty())
        return;
    ShowPageSetUp(*this, "ViewBrowseUI", false, [&](PageOperations& page) {
        page.SelectStock(code);
        page.SetBrowseList(codes);
    });
}

// Reset is true here and in the next three methods, so a page already active is hidden and
// activated again after taking its new tab or group.
void MainFrameUI::ShowMarketTab(int tab)
{
    ShowPageSetUp(*this, "MarketPageframeUI", true, [tab](PageOperations& page) { page.SetPage(tab); });
}

void MainFrameUI::ShowNewHighLow(int groupId)
{
    ShowPageSetUp(*this, "NewHighLowListUI", true, [groupId](PageOperations& page) { page.SelectGroupById(groupId); });
}

void MainFrameUI::ShowRiseFall(const std::string& groupName)
{
    ShowPageSetUp(*this, "RiseFallUI", true, [&groupName](PageOperations& page) { page.SelectGroupByName(groupName); });
}

void MainFrameUI::ShowTopLegal(int tab)
{
    ShowPageSetUp(*this, "TopLegalUI", true, [tab](PageOperations& page) { page.ShowPage(tab, true); });
}

// Leaves the request in industryName_ and classification_, then shows button 2's page. This method
// clears the classification and ShowClassification clears the industry, so no value of an earlier
// request stays beside the new one.
void MainFrameUI::ShowIndustry(const std::string& industryName)
{
    if (industryName.empty() || !IsVisible())
        return;
    industryName_ = industryName;
    classification_.clear();
    ShowPage(menuButtons_[2], true);
}

void MainFrameUI::ShowIndustryOfStock(const std::string& code)
{
    if (!IsVisible())
        return;
    // An unknown code ends the call before a member changes, so the earlier request stays in
    // place.
    StockPreset* stock = StockPreset::Find(code);
    if (!stock)
        return;
    rememberedSymbol_ = code;
    industryName_ = stock->IndustryName;
    classification_ = stock->Classification;
    ShowPage(menuButtons_[2], true);
}

void MainFrameUI::ShowClassification(const std::string& classification)
{
    if (classification.empty() || !IsVisible())
        return;
    industryName_.clear();
    classification_ = classification;
    ShowPage(menuButtons_[2], true);
}

// The page area runs from the top bar's bottom, or its top while the frame is hidden, to the base
// panel's bottom, less a visible strip. With a bar at 0 that is 40 high, a strip of 30 and a base
// panel ending at 720, top is 70 and bottom 720.
ShapeRect MainFrameUI::GetContentRect() const
{
    ShapeRect rect;
    if (!topPanel_)
        return rect;
    rect.left = topPanel_->Left;
    rect.right = topPanel_->Left + topPanel_->Width;
    rect.top = IsVisible() ? topPanel_->Top + topPanel_->Height : topPanel_->Top;
    const Control* basePanel = GetWidget("BasePanel");
    rect.bottom = basePanel ? basePanel->Top + basePanel->Height : rect.top;
    // A window wider than the layout (a second window the shape of a page)
    // lays the frame out past its top and bottom edges; the page still gets
    // the window, not the parts beyond it.
    int screenWidth = 0;
    int screenHeight = 0;
    if (UIManager* manager = GetManager())
        manager->GetScreenSize(screenWidth, screenHeight);
    // On a screen of 600 rows, -20 to 620 becomes 0 to 600. Taking the larger of top and bottom
    // keeps the height from going negative here.
    if (screenHeight > 0) {
        rect.top = std::max(rect.top, 0);
        rect.bottom = std::max(rect.top, std::min(rect.bottom, screenHeight));
    }
    // The strip is made (hidden) here when missing, so the content area is
    // the same before and after the first page shows.
    CustomUI* strip = const_cast<MainFrameUI*>(this)->IndexStrip();
    if (strip && strip->IsVisible())
        rect.top += strip->GetClientSize().y;
    return rect;
}

void MainFrameUI::Relayout()
{
    if (!topPanel_)
        return;
    const ShapeRect rect = GetContentRect();
    // Starts above the strip, whose height rect.top already includes. With a bar of 40 at 0, a
    // strip of 30 and a bottom of 720, the strip goes to 40 and the page to 70 with 650 rows.
    int y = std::max(topPanel_->Top + (IsVisible() ? topPanel_->Height : 0), 0);
    CustomUI* strip = GetIndexStrip();
    if (strip && strip->IsVisible()) {
        strip->MoveTo(rect.left, y);
        y += strip->GetClientSize().y;
    }
    for (PageEntry& entry : pages_) {
        if (!entry.active)
            continue;
        CustomUI* page = entry.GetUI();
        if (!page)
            return;
        page->ResizeTo(rect.right - rect.left, rect.bottom - y);
        page->MoveToAndRemember(rect.left, y);
        page->Relayout();
        return;
    }
}

void MainFrameUI::OnLogoutClick(Control*)
{
    ShowMessageBox(StringPreset::GetString(StringId::kSignOutQuestion), "log_out", 1, 0, true);
}

// The sign-out question needs an OK; a forced sign-out takes effect whatever the box's result.
void MainFrameUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    if ((request.tag == "log_out" && result == kResultOk) || request.tag == "kick_out")
        Logout();
}

// Ends the feeds and the login at once but only starts the timer for the frame itself, which stays
// open until Update has counted it down. A second call before then starts the delay again.
void MainFrameUI::Logout()
{
    App::CloseOtherWindows();
    App::StopFeeds();
    if (GameCenter* center = GameCenter::Get())
        center->Logout();
    if (UserProfile* profile = UserProfile::Get())
        profile->ClearUpdateTimes();
    logoutTimer_ = kLogoutDelay;
}

void MainFrameUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (logoutTimer_ <= 0.0f)
        return;
    if (!LoopWake::CountDown(logoutTimer_, dt))
        return;
    // The rest of the method uses no member of the frame, which is closing by now; keep it that
    // way when adding to it.
    Close();
    // What the session's pages alone drew goes once the sign-in screen shows.
    if (RTContext* context = RTContext::Current())
        context->ReleaseUnshownSoon();
    auto* login = new LoginUI;
    if (login->Open(true))
        login->SetVisible(true);
}

void MainFrameUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible || !firstShowPending_)
        return;
    // Cleared before MainUI opens, so a visibility change set off by that does not create a second
    // one.
    firstShowPending_ = false;
    logoutTimer_ = 0.0f;
    currentMenuKey_ = nullptr;
    auto* controller = new MainUI;
    if (controller->Open(true))
        controller->SetVisible(true);
}

void MainFrameUI::OnSearchClick(Control*)
{
    // A true result ends the click without the dialog; OpenSearch shows it without sending the
    // event.
    if (SendEvent(kEventSearch, 0, 0))
        return;
    if (CustomUI* dialog = SearchDialog())
        dialog->ShowModal(true);
}

void MainFrameUI::OpenSearch()
{
    if (CustomUI* dialog = SearchDialog())
        dialog->ShowModal(true);
}

void MainFrameUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    if (!child || child != GetSearchDialog() || result != kResultOk)
        return;
    PageOperations* operations = OperationsOf(searchDialog_);
    if (!operations)
        return;
    const std::string line = operations->GetChosenLine();
    // The code is the text before the first space: "00005 NAME" gives 00005. Without a space, find
    // returns npos and substr keeps the whole line.
    ShowStock(line.substr(0, line.find(' ')), false);
}

void MainFrameUI::OnBrowseClick(Control*)
{
    // The stock and the codes of the page on show; a page of no stocks (the
    // news, the notes, the settings) browses the watch list's, the list a
    // person steps through (else the stock last asked for, else the first of
    // the codes); with neither the browse page shows as it stands.
    std::vector<std::string> codes;
    std::string code;
    if (PageOperations* operations = OperationsOf(GetActivePage())) {
        codes = operations->GetSymbols();
        code = operations->GetStockCode();
    }
    if (codes.empty())
        if (PageEntry* entry = FindPage("CustomStockFrameUI"))
            if (PageOperations* watch = OperationsOf(entry->GetUI())) {
                codes = watch->GetSymbols();
                // A stock named by the active page is kept even when the codes come from the watch
                // list.
                if (code.empty())
                    code = watch->GetStockCode();
            }
    if (code.empty())
        code = rememberedSymbol_;
    if (code.empty() && !codes.empty())
        code = codes.front();
    if (code.empty() && codes.empty()) {
        ShowPageByName("ViewBrowseUI", false);
        return;
    }
    ShowBrowse(code, codes);
}

void MainFrameUI::OnEyeClick(Control*)
{
    const Control* base = GetWidget("BasePanel");
    const int width = base ? base->Width : 1280;
    const int height = base ? base->Height : 720;
    RTContext* previous = App::OpenSecondWindow(width, height, StringPreset::GetString(StringId::kSecondWindowTitle));
    // Current() is asked after the window has opened, so the page goes to whichever frame is
    // current then, which need not be this one. The earlier context is made current again only
    // after that.
    if (MainFrameUI* frame = Current())
        frame->ShowPageByName("ViewBlockUI", true);
    if (previous)
        previous->MakeCurrent();
}

// The feeds stop before the strip subscribes anew, so that the stop cannot undo the new
// subscriptions. A strip not made yet is not created for this.
void MainFrameUI::RestartFeeds()
{
    if (!IsVisible())
        return;
    App::StopFeeds();
    if (PageOperations* operations = OperationsOf(GetIndexStrip()))
        operations->SubscribePools();
    CustomUIManager::BroadcastEvent(kEventDailyReset, 0, 0, dynamic_cast<CustomUIManager*>(GetManager()));
}

void MainFrameUI::ShowTitle(const std::string& text)
{
    auto* label = dynamic_cast<Label*>(titleLabel_);
    if (!label)
        return;
    label->Caption = text;
    label->Show();
}

// A forced sign-out is taken here only while the frame is visible. Without text it signs out
// straight away; with text a box comes first, and its result, tagged kick_out, leads to Logout.
// Either way the base class does not get the event.
void MainFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (IsVisible() && event.id == kMsgForcedSignOut) {
        if (event.text.empty())
            Logout();
        else
            ShowMessageBox(event.text, "kick_out", 0, 0, true);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}
