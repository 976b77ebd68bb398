#include "source/overview/marketpageframeui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagefactory.h"
#include "source/frame/pagejumps.h"
#include "source/frame/rtcontext.h"
#include "source/frame/secondwindowopener.h"
#include "source/overview/market2ui.h"
#include "source/overview/marketui.h"

namespace {

MarketPageframeUI::WindowOpener g_opener = nullptr;

RTContext* OpenWindow(int width, int height, const std::string& title)
{
    return g_opener ? g_opener(width, height, title) : SecondWindowOpener::Open(width, height, title);
}

// The large K-line pages' kinds: exchange index, over-the-counter index,
// index futures in regular and in after-hours trading.
constexpr int kKLineKinds[] = {0, 1, 2, 3};

} // namespace

void MarketPageframeUI::SetWindowOpener(WindowOpener opener) { g_opener = opener; }

MarketPageframeUI::MarketPageframeUI() : CustomUI("MarketPageframeUI") {}

// The pages go in OnUnload; any left then (the tab never closed) end with
// their manager, which closes every screen made for it.
MarketPageframeUI::~MarketPageframeUI() = default;

std::unique_ptr<UI> MarketPageframeUI::CreateInstance() const { return std::make_unique<MarketPageframeUI>(); }

void MarketPageframeUI::SetPage(int tab)
{
    if (static_cast<unsigned>(tab) >= static_cast<unsigned>(kPages))
        return;
    currentPage_ = tab;
}

CustomUI* MarketPageframeUI::GetPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return nullptr;
    return pages_[index].page;
}

bool MarketPageframeUI::IsPageShown(int index) const
{
    return index >= 0 && index < static_cast<int>(pages_.size()) && pages_[index].shown;
}

Button* MarketPageframeUI::GetPageButton(int index) const
{
    return index >= 0 && index < kPages ? pageButtons_[index] : nullptr;
}

void MarketPageframeUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    if ((pageArea_ = Bind("BgBasePanel")))
        pageArea_->Pickable = false;
    topPanel_ = Bind("TopPanel");
    buttons_.clear();
    for (int i = 0; i < kPages; ++i) {
        if ((pageButtons_[i] = Bind<Button>("PageButton" + std::to_string(i))))
            pageButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &MarketPageframeUI::SelectPage);
        buttons_.emplace_back(pageButtons_[i], i);
    }
    if ((windowButton_ = Bind<Button>("WindowButton")))
        windowButton_->handlers.onClick = ControlHandlers::Bind(this, &MarketPageframeUI::OpenPageWindow);

    pages_.clear();
    pages_.push_back({new MarketUI(0), false});
    pages_.push_back({new Market2UI, false});
    for (int kind : kKLineKinds) {
        PageFactory::Args args;
        args.host = this;
        args.argument = kind;
        pages_.push_back({PageFactory::Create("MarketBigKUI", args), false});
    }
    if (context && bgPanel_)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void MarketPageframeUI::OnUnload()
{
    for (PageEntry& entry : pages_) {
        if (!entry.page)
            continue;
        if (entry.page->IsLoaded())
            entry.page->Close();
        else
            delete entry.page;
        entry.page = nullptr;
        entry.shown = false;
    }
    buttons_.clear();
    CustomUI::OnUnload();
}

void MarketPageframeUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible) {
        SelectPage(nullptr);
        return;
    }
    Relayout();
    SelectPage(GetPageButton(currentPage_));
}

void MarketPageframeUI::FitPage(CustomUI* page)
{
    if (!page || !pageArea_)
        return;
    page->ResizeTo(pageArea_->Width, pageArea_->Height);
    page->MoveToAndRemember(pageArea_->Left, pageArea_->Top);
}

void MarketPageframeUI::SelectPage(Control* button)
{
    int target = -1;
    for (const auto& [pageButton, index] : buttons_) {
        if (!pageButton)
            continue;
        pageButton->Down = false;
        if (button && pageButton == button) {
            pageButton->Down = true;
            target = index;
            currentPage_ = index;
        }
    }
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        PageEntry& entry = pages_[i];
        if (i == target || !entry.shown)
            continue;
        entry.shown = false;
        if (!entry.page)
            continue;
        if (!entry.page->IsLoaded())
            entry.page->Open(false);
        entry.page->SetVisible(false);
        entry.page->HideAllChildren();
    }
    if (target < 0 || target >= static_cast<int>(pages_.size()))
        return;
    PageEntry& entry = pages_[target];
    entry.shown = true;
    if (!entry.page)
        return;
    if (!entry.page->IsLoaded() && !entry.page->Open(false)) {
        // It closed itself and its manager deletes it.
        entry.page = nullptr;
        entry.shown = false;
        return;
    }
    FitPage(entry.page);
    entry.page->SetVisible(true);
    entry.page->Relayout();
}

void MarketPageframeUI::Relayout()
{
    if (!pageArea_ || !topPanel_)
        return;
    PageJumps* main = PageJumps::Current();
    if (main && main->GetFrameScreen()->IsVisible()) {
        pageArea_->Top = topPanel_->Top + topPanel_->Height;
        ShowControls(IsVisible());
    } else {
        // A window of its own: the page alone fills it from the strip's top.
        pageArea_->Top = topPanel_->Top;
        ShowControls(false);
    }
    // Attaching the controls again releases their pressed look; the shown
    // page's button keeps its own.
    for (const auto& [pageButton, index] : buttons_)
        if (pageButton)
            pageButton->Down = IsPageShown(index);
    if (bgPanel_)
        pageArea_->Height = bgPanel_->Top + bgPanel_->Height - pageArea_->Top;
    for (PageEntry& entry : pages_) {
        if (!entry.shown)
            continue;
        if (entry.page && entry.page->IsLoaded()) {
            FitPage(entry.page);
            // The frame may have come to the front since the page was shown
            // (the main frame activates it after it showed its page): the
            // page goes back above it, or the frame's background hides it.
            if (entry.page->IsVisible())
                entry.page->BringToFront(this);
            entry.page->Relayout();
        }
        break;
    }
}

void MarketPageframeUI::OpenPageWindow(Control*)
{
    // The page on show, not the button that looks pressed: a button's look
    // goes with the pointer passing over it and with a relayout.
    int index = -1;
    for (int i = 0; i < kPages && index < 0; ++i)
        if (pageButtons_[i] && IsPageShown(i))
            index = i;
    if (index < 0 || !pageArea_)
        return;
    // Copies: the window's opening may run frames that change them.
    const std::string title = pageButtons_[index]->Caption;
    RTContext* previous = OpenWindow(pageArea_->Width, pageArea_->Height, title);
    if (!previous)
        return;
    if (PageJumps* main = PageJumps::Current()) {
        main->ShowMarketTab(index);
        main->GetFrameScreen()->Relayout();
    }
    previous->MakeCurrent();
}
