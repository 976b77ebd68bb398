/*
 * Turns the stock page frame into a page for broker branches: category buttons fill a grid of
 * branches, and the chosen branch's top stocks fill the list view. Choosing a branch, by category,
 * grid or search, sets the title caption and chosenCode_, then RequestTopLists sends that caption
 * to the data service. The reply arrives in OnEvent, which has both top lists copied into the list
 * view. The caption is thus what the next request is made from, while chosenCode_ is the key for
 * favourites, so the two must be set together and before the request.
 */
#include "source/lists/brokerpageframeui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/lists/brokerstockui.h"
#include "source/lists/rowstamp.h"
#include "source/market/brokerpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <string>

BrokerPageframeUI::BrokerPageframeUI() = default;

BrokerPageframeUI::~BrokerPageframeUI() = default;

std::unique_ptr<UI> BrokerPageframeUI::CreateInstance() const { return std::make_unique<BrokerPageframeUI>(); }

// Gives the whole caption, which Choose writes as "code name"; the bare code is in chosenCode_.
std::string BrokerPageframeUI::GetBrokerCode() const { return titleLabel_ ? titleLabel_->Caption : std::string(); }

CustomUI* BrokerPageframeUI::CreateListView() { return new BrokerStockUI(this); }

// Takes the text up to the first blank, four bytes at most: "779 North" gives "779", "92001" gives
// "9200". Without a blank, find returns npos, the largest size_t, so one of the other two bounds
// wins.
std::string BrokerPageframeUI::CodeOfCaption(const std::string& caption)
{
    // A code shorter than four bytes must not carry the blank into the
    // favourite key.
    return caption.substr(0, std::min<size_t>({4, caption.size(), caption.find(' ')}));
}

void BrokerPageframeUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    for (int i = 0; i < kCategories; ++i)
        if ((categoryButtons_[i] = Bind<Button>("FuncButton" + std::to_string(i))))
            categoryButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &BrokerPageframeUI::SelectCategory);
    gridPanel_ = Bind("BrokerListPanel");
    if (gridPanel_) {
        gridPanel_->handlers.onMouseDown = ControlHandlers::Bind(this, &BrokerPageframeUI::OnGridPress);
        gridPanel_->handlers.onMouseUp = ControlHandlers::Bind(this, &BrokerPageframeUI::OnGridRelease);
        gridPanel_->handlers.onPaint = ControlHandlers::Bind(this, &BrokerPageframeUI::PaintGrid);
    }
    titleLabel_ = Bind<Label>("TopLabel");
    // The frame's parts this page does without, and the grid's cell template.
    const char* const hiddenNames[] = {"SellBuyLabel", "SearchPanel", "SearchEdit", "SearchListBox"};
    for (int i = 0; i < 4; ++i)
        hidden_[i] = HiddenWidget(hiddenNames[i]);
    // Kept hidden because it only serves as a stamp: PaintGrid paints it once per visible cell,
    // and CellAt takes the cell size from it.
    cellTemplate_ = HiddenWidget<Button>("HLineButton");
    gridScrollBar_ = Bind<ScrollBar>("ScrollBar3");
    searchButton_ = Bind("SearchButton");
    if (searchButton_)
        searchButton_->handlers.onClick = [this](Control*) { OpenSearch(); };
    favoriteButton_ = Bind<Button>("FavoriteButton");
    if (favoriteButton_)
        favoriteButton_->handlers.onMouseUp = ControlHandlers::Bind(this, &BrokerPageframeUI::OnFavoriteRelease);
    if (gridPanel_ && gridScrollBar_)
        RegisterWheelPanel(gridPanel_, gridScrollBar_);
}

void BrokerPageframeUI::OnVisibleChanged(bool visible)
{
    ViewPageframeUI::OnVisibleChanged(visible);
    // Each showing reloads the current category, which selects its first branch, if it has one,
    // and asks for the top lists again.
    if (visible)
        SelectCategory(categoryButtons_[category_]);
}

void BrokerPageframeUI::Relayout()
{
    ViewPageframeUI::Relayout();
    Control* bg = GetWidget("BgPanel");
    if (!bg || !gridPanel_)
        return;
    // The grid reaches down to the bottom edge of BgPanel: with that at 100 + 600 and the grid's
    // top at 250, the height is 450.
    const int height = bg->Top + bg->Height - gridPanel_->Top;
    gridPanel_->Height = height;
    if (gridScrollBar_)
        gridScrollBar_->Height = height;
}

// ---- the grid ----

void BrokerPageframeUI::SelectCategory(Control* button)
{
    // A null button, as when the layout lacks it, releases every button and leaves category_ as it
    // was, so the old category is loaded again.
    for (int i = 0; i < kCategories; ++i) {
        if (!categoryButtons_[i])
            continue;
        categoryButtons_[i]->Down = button && categoryButtons_[i] == button;
        if (categoryButtons_[i]->Down)
            category_ = i;
    }
    cells_.clear();
    // An index from the old category could match an unrelated cell of the new one.
    pressedCell_ = -1;
    const int category = category_;
    BrokerPreset::Table().ForEach([this, category](BasePreset* record) {
        if (BrokerPreset::HasType(record, category)) {
            const auto* broker = static_cast<const BrokerPreset*>(record);
            cells_.push_back({broker->Name, broker->CodeNo, false});
        }
        return true;
    });
    // Must come before the request below, which reads the caption that Choose writes.
    if (!cells_.empty())
        Choose(0);
    SetScrollRange();
    // Also without a branch in the category: the previous caption is asked again.
    RequestTopLists();
}

void BrokerPageframeUI::SetScrollRange()
{
    if (!gridScrollBar_)
        return;
    const int cellHeight = cellTemplate_ ? cellTemplate_->Height : 0;
    // Rounds up, so a part-filled last row counts. Max is then what does not fit: 10 rows of 30
    // pixels in a panel of 200 leave 100 to scroll, while shorter content leaves 0. The 64-bit
    // sums keep a large product from overflowing before the clamp.
    const int64_t rows = (static_cast<int64_t>(cells_.size()) + kColumns - 1) / kColumns;
    const int64_t content = rows * cellHeight;
    const int64_t panel = gridPanel_ ? gridPanel_->Height : 0;
    gridScrollBar_->Max = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(0, content - panel)));
    gridScrollBar_->Position = 0;
}

void BrokerPageframeUI::Choose(int cell)
{
    // The old mark goes first, so an index out of range leaves no cell selected, with the caption
    // and chosenCode_ unchanged.
    for (BrokerCell& each : cells_)
        each.selected = false;
    if (cell < 0 || static_cast<size_t>(cell) >= cells_.size())
        return;
    BrokerCell& chosen = cells_[static_cast<size_t>(cell)];
    chosen.selected = true;
    if (titleLabel_)
        titleLabel_->Caption = chosen.code + " " + chosen.name;
    chosenCode_ = chosen.code;
    UserProfile* profile = UserProfile::Get();
    if (favoriteButton_)
        favoriteButton_->Down = profile && profile->IsFavoriteBroker(chosenCode_);
}

void BrokerPageframeUI::RequestTopLists()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Clearing comes first; after the request it could wipe the rows of a reply already in.
    center->ClearBrokerTopLists();
    center->RequestBrokerLatestTop10(GetBrokerCode(), true);
}

int BrokerPageframeUI::CellAt(int x, int y) const
{
    if (!cellTemplate_ || !gridPanel_)
        return -1;
    const int w = cellTemplate_->Width;
    const int h = cellTemplate_->Height;
    const int left = cellTemplate_->Left - gridPanel_->Left;
    const int scroll = gridScrollBar_ ? gridScrollBar_->Position : 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const int c = static_cast<int>(i % kColumns);
        const int r = static_cast<int>(i / kColumns);
        const int cellLeft = left + c * w;
        const int cellTop = r * h - scroll;
        // The comparisons are strict, so a point on a cell's edge hits no cell. With cells 30 high
        // and a scroll of 45, y = 20 falls in row 2, whose top is 60 - 45 = 15.
        if (x > cellLeft && x < cellLeft + w && y > cellTop && y < cellTop + h)
            return static_cast<int>(i);
    }
    return -1;
}

void BrokerPageframeUI::PaintGrid(Control* panel)
{
    if (!cellTemplate_ || !panel)
        return;
    const int w = cellTemplate_->Width;
    const int h = cellTemplate_->Height;
    const int scroll = gridScrollBar_ ? gridScrollBar_->Position : 0;
    // The panel's clip cuts what lies outside; rows wholly outside it are
    // not stamped at all, which keeps a long category cheap to draw.
    for (size_t i = 0; i < cells_.size(); ++i) {
        const int c = static_cast<int>(i % kColumns);
        const int r = static_cast<int>(i / kColumns);
        const int top = r * h - scroll;
        // With a height of 30 and a scroll of 45, row 0 ends at -15 and is skipped, while row 1
        // runs from -15 to 15 and is drawn.
        if (top >= panel->Height || top + h <= 0)
            continue;
        RowStamp at(cellTemplate_, c * w, top);
        cellTemplate_->Down = cells_[i].selected;
        cellTemplate_->Caption = cells_[i].name;
        cellTemplate_->Paint();
    }
}

void BrokerPageframeUI::OnGridPress(Control*, int, int x, int y)
{
    const int cell = CellAt(x, y);
    if (cell >= 0)
        pressedCell_ = cell;
}

void BrokerPageframeUI::OnGridRelease(Control*, int, int x, int y)
{
    const int cell = CellAt(x, y);
    // Press and release must be on the same cell; dragging to another one chooses nothing.
    if (cell < 0 || cell != pressedCell_)
        return;
    Choose(cell);
    ForgetSelectedCode();
    RequestTopLists();
}

// ---- favourite and search ----

void BrokerPageframeUI::OnFavoriteRelease(Control*, int, int, int)
{
    UserProfile* profile = UserProfile::Get();
    if (chosenCode_.empty() || !favoriteButton_ || !profile)
        return;
    // Down is read here as the state the user wants: down adds, up removes.
    const bool add = favoriteButton_->Down;
    if (!profile->SetFavoriteBroker(chosenCode_, add))
        return;
    // Kept at once: a favourite must survive a crash or a restart.
    profile->Save();
    ShowMessageBox(StringPreset::GetString(add ? StringId::kFavouriteAdded : StringId::kFavouriteRemoved),
                   "ok", MessageBoxRequest::kOk, 0, true);
}

void BrokerPageframeUI::OpenSearch()
{
    if (BrokerSearchUI* dialog = searchDialog_.Get(*this))
        dialog->ShowModal(true);
}

void BrokerPageframeUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    BrokerSearchUI* dialog = searchDialog_.Peek(*this);
    // Ignores other children and a dialog closed without kResultOk.
    if (!dialog || child != dialog || result != kResultOk)
        return;
    // The branch found need not be in the current category, so no cell stays marked.
    for (BrokerCell& cell : cells_)
        cell.selected = false;
    const std::string text = dialog->GetResultText();
    if (titleLabel_)
        titleLabel_->Caption = text;
    chosenCode_ = CodeOfCaption(text);
    UserProfile* profile = UserProfile::Get();
    if (favoriteButton_)
        favoriteButton_->Down = profile && profile->IsFavoriteBroker(chosenCode_);
    RequestTopLists();
}

// ---- the reply ----

void BrokerPageframeUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == GameCenter::kMsgBrokerLatestTop10) {
        // A reply that reports an error is still marked handled below; the rows on show then stay.
        if (event.value == 0) {
            RebuildStockList();
            if (GameCenter* center = GameCenter::Get())
                center->ClearBuySellTop15();
            if (UIManager* manager = GetManager())
                manager->PostMessage(kEventStockSelected, 0, 0, nullptr);
        }
        if (handled)
            *handled = true;
        return;
    }
    if (handled && *handled)
        return;
    ViewPageframeUI::OnEvent(event, handled);
}

void BrokerPageframeUI::RebuildStockList()
{
    // A copy taken under the data service's lock: a later request may be
    // refilling the lists on a worker meanwhile.
    std::vector<GameCenter::BrokerTopRow> rows;
    if (GameCenter* center = GameCenter::Get()) {
        const GameCenter::BrokerTopLists lists = center->GetBrokerTopLists();
        rows = lists.lists[0];
        rows.insert(rows.end(), lists.lists[1].begin(), lists.lists[1].end());
    }
    ShowTopRows(rows);
}

void BrokerPageframeUI::ShowTopRows(const std::vector<GameCenter::BrokerTopRow>& rows)
{
    std::vector<std::string> symbols;
    symbols.reserve(rows.size());
    for (const auto& row : rows)
        symbols.push_back(row.symbol);
    auto* list = dynamic_cast<BrokerStockUI*>(GetListView());
    if (!list)
        return;
    list->ClearRows();
    // The rows must exist before FindRow can return them; the totals are filled in by symbol
    // afterwards.
    list->SetSymbols(symbols, true);
    for (const auto& row : rows) {
        auto* info = dynamic_cast<BrokerStockUI::MyStockInfo*>(list->FindRow(row.symbol));
        if (!info)
            continue;
        info->brokerTotal = row.total;
        // Called only after brokerTotal is set, so that the row is rebuilt with the new total.
        info->Rebuild();
    }
}
