/*
 * Turns a page number into a list of stock codes and shows it in an embedded page frame, or swaps
 * in the bond list. The chosen page is kept in the buttons' Down flags: ChoosePage sets them, and
 * Refresh reads them back through GetPage before asking SourceCodes for the codes. A page choice
 * runs a full reset at once, while data events set refreshPending_ and Update later refreshes
 * without a reset.
 */
#include "source/lists/choicestockframeui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagejumps.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/presetrefresh.h"
#include "source/net/schoolstomp.h"

#include <cstdio>

namespace {

// The codes of a lock-guarded list, in order (each item held while read).
template <class T>
void AppendKeys(const GCArray<T>& list, std::vector<std::string>& codes)
{
    for (uint32_t i = 0;; ++i) {
        RefPtr<T> item = list.Get(i);
        if (!item)
            return;
        codes.push_back(item->Key());
    }
}

template <class Sub>
void AppendItems(Sub* subscription, std::vector<std::string>& codes)
{
    if (subscription)
        AppendKeys(subscription->items, codes);
}

} // namespace

ChoiceStockFrameUI::ChoiceStockFrameUI() : CustomUI("ChoiceStockFrameUI") {}

ChoiceStockFrameUI::~ChoiceStockFrameUI() = default;

std::unique_ptr<UI> ChoiceStockFrameUI::CreateInstance() const { return std::make_unique<ChoiceStockFrameUI>(); }

Button* ChoiceStockFrameUI::GetPageButton(int page) const
{
    return page >= 1 && page <= kPages ? pageButtons_[page - 1] : nullptr;
}

void ChoiceStockFrameUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    topPanel_ = Bind("TopPanel");
    for (int n = 1; n <= kPages; ++n) {
        // Names count from PageButton1 and the array from 0, so page n sits at n - 1.
        char name[24];
        std::snprintf(name, sizeof name, "PageButton%d", n);
        pageButtons_[n - 1] = Bind<Button>(name);
        if (pageButtons_[n - 1])
            pageButtons_[n - 1]->handlers.onMouseUp = [this](Control* button, int, int, int) { ChoosePage(button); };
    }
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void ChoiceStockFrameUI::Relayout()
{
    CustomUI::Relayout();
    PageJumps* main = PageJumps::Current();
    if (!main)
        return;
    ShapeRect rect = main->GetContentRect();
    // Moving the top edge down also shortens the screens: with a content rectangle from 40 to 700
    // and a top panel 30 high, they start at 70 with a height of 630.
    if (topPanel_)
        rect.top += topPanel_->Height;
    auto place = [&rect](CustomUI* screen) {
        if (!screen)
            return;
        screen->ResizeTo(rect.right - rect.left, rect.bottom - rect.top);
        screen->MoveTo(rect.left, rect.top);
        screen->Relayout();
    };
    place(GetPageFrame());
    place(GetBondList());
}

void ChoiceStockFrameUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SetVisible(true);
    // startPage_ counts from 0. If its button is missing, null is passed, the buttons all come up
    // and GetPage falls back to startPage_ + 1, the same page.
    ChoosePage(pageButtons_[startPage_]);
}

void ChoiceStockFrameUI::ChoosePage(Control* button)
{
    for (Button* page : pageButtons_) {
        if (!page)
            continue;
        page->Down = page == button;
        // The chosen button cannot be picked again, so a second press does not clear and request
        // the page anew. The flags must be set before Refresh, which learns the page from them.
        page->Pickable = !page->Down;
    }
    Refresh(true);
    // The source has just been read, so a mark left by an earlier event would repeat the work in
    // the next Update.
    refreshPending_ = false;
}

int ChoiceStockFrameUI::GetPage() const
{
    for (int n = 1; n <= kPages; ++n)
        if (pageButtons_[n - 1] && pageButtons_[n - 1]->Down)
            return n;
    return startPage_ + 1;
}

std::vector<std::string> ChoiceStockFrameUI::SourceCodes(int page, bool reset)
{
    std::vector<std::string> codes;
    if (page == 9 || page == 10 || page == 19) {
        GameCenter* center = GameCenter::Get();
        if (!center)
            return codes;
        // Sent on a reset but not on a data refresh: the reply's event leads back here through
        // Update, and a request each time would keep the two going round.
        if (reset)
            page == 10 ? center->RequestPreOpenVolumeRanking() : center->RequestPreOpenPercentRanking(page == 9);
        AppendKeys(page == 10 ? center->PreOpenVolumeList() : center->PreOpenPercentList(page == 9), codes);
        return codes;
    }
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school || page < 1 || page > 18)
        return codes;
    // Pages 11 to 18 are the short-side twins of pages 1 to 8.
    const bool shortSide = page > 10;
    // The side flag has two senses below: raise and gap lists take true for the long side, pool
    // histories, pools and Bollinger lists take true for the short side.
    switch (shortSide ? page - 10 : page) {
    case 1:
        school->SubscribeRaise(!shortSide);
        AppendItems(school->GetRaise(!shortSide), codes);
        break;
    case 2:
        school->SubscribePoolHistory(shortSide);
        AppendItems(school->GetPoolHistory(shortSide), codes);
        break;
    case 3:
        // Boards come in long and short pairs: page 3 reads board 0 and page 13 board 1, page 4
        // board 2 and page 14 board 3.
        school->SubscribeSignalBoard(shortSide ? 1 : 0);
        AppendItems(school->GetSignalBoard(shortSide ? 1 : 0), codes);
        break;
    case 4:
        school->SubscribeSignalBoard(shortSide ? 3 : 2);
        AppendItems(school->GetSignalBoard(shortSide ? 3 : 2), codes);
        break;
    case 5:
        school->SubscribePool(4, shortSide);
        AppendItems(school->GetPool(4, shortSide), codes);
        break;
    case 6:
        school->SubscribeGap(!shortSide);
        AppendItems(school->GetGap(!shortSide), codes);
        break;
    case 7:
    case 8: {
        // Page 7 gives 1 and page 8 gives 2; page 18 is first brought down to 8 and also gives 2.
        const int n = (shortSide ? page - 10 : page) - 6;
        school->SubscribeBollinger(shortSide, n);
        AppendItems(school->GetBollinger(shortSide, n), codes);
        break;
    }
    }
    return codes;
}

void ChoiceStockFrameUI::Refresh(bool reset)
{
    const int page = GetPage();
    if (page == kBondPage) {
        if (!reset)
            return;
        if (ViewPageframeUI* frame = GetPageFrame())
            frame->SetVisible(false);
        if (BondListUI* bonds = GetBondList())
            bonds->SetVisible(true);
        return;
    }
    const std::vector<std::string> codes = SourceCodes(page, reset);
    ViewPageframeUI* frame = GetPageFrame();
    auto* list = frame ? dynamic_cast<CustomViewStockUI*>(frame->GetListView()) : nullptr;
    if (reset) {
        // The previous page's rows go even when the new source has no codes yet, or they would
        // stand under the wrong button.
        if (list)
            list->ClearRows();
        if (frame)
            frame->SetVisible(true);
        if (BondListUI* bonds = GetBondList())
            bonds->SetVisible(false);
    }
    // On a data refresh, an empty source leaves the present rows as they are.
    if (codes.empty() || !list)
        return;
    list->SetSymbols(codes, true);
    list->SetVisible(true);
}

void ChoiceStockFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case GameCenter::kMsgPreOpenPercent:
    case GameCenter::kMsgPreOpenVolume:
    case PresetRefresh::kMsgBondsDone:
    case SchoolStomp::kDataEvent:
        // Several events in one frame set the same flag and so cost one rebuild. The event is not
        // marked handled and still goes to the base class.
        refreshPending_ = true;
        break;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

void ChoiceStockFrameUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!refreshPending_)
        return;
    Refresh(false);
    refreshPending_ = false;
}
