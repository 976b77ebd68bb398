/*
 * Shows the warrants of the host's selected stock as rows painted on one panel, with label widgets
 * serving as templates for the cells. A change of stock clears the rows and arms a timer; Update
 * then requests the warrants, OnWarrants makes bare rows and requests their snapshots, and
 * OnSnapshots fills the cells. Sorting and filtering both end in Rebuild, which sets the row
 * positions, visibility and scroll range that DrawRows and RowAt read. A new price of the
 * underlying updates moneyness at once and re-sorts after a delay. Rows are owned by rows_, and
 * the pressed row is a plain pointer into it.
 */
#include "source/lists/warrantlistui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/textutil.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/controlstate.h"
#include "source/frame/pagefactory.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/rowstamp.h"
#include "source/lists/sortarrow.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/warrantfilterui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <utility>

namespace {


bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Through the string table's formatter: a value that rounds to zero is
// written without a minus sign.
std::string Printf(const char* format, double value) { return FormatText(format, value); }

std::string PrintInt(int value) { return std::to_string(value); }

// Non-finite keys come last whichever way a column sorts.
bool KeyBefore(double a, double b, bool descending)
{
    const bool fa = std::isfinite(a);
    const bool fb = std::isfinite(b);
    if (fa != fb)
        return fa;
    // Two non-finite keys count as equal. Together with the test above this gives std::sort the
    // consistent ordering it requires, which comparing NaN directly would not.
    if (!fa)
        return false;
    return descending ? a > b : a < b;
}

// The number a column sorts by. Columns 0 and 3 have none, and SortRows does not sort by them; a
// row without its item counts as 0 in the columns read from the item.
double SortKey(const WarrantListUI::WarrantRow& row, int column)
{
    const GameCenter::WarrantItem* item = row.item.Get();
    switch (column) {
    case 1: return row.price;
    case 2: return row.volume;
    case 4: return item ? item->l_ex_prc1 : 0.0;
    case 5: return row.realPrice;
    case 6: return item ? item->outstand_ratio : 0.0;
    case 7: return item ? item->share1 : 0.0;
    case 8: return item ? item->gearing : 0.0;
    case 9: return item ? item->rtime : 0;
    default: return 0.0;
    }
}

const char* const kStampNames[] = {"NameLabel1",     "NameLabel2",     "PriceLabel1",    "PriceLabel2",
                                   "FirstLabel1",    "FirstLabel2",    "VolumeLabel",    "ExecPriceLabel",
                                   "RealPriceLabel", "InOutPriceLabel", "ExecRatioLabel", "LeverageLabel",
                                   "RestDayLabel",   "FlowLabel1",     "FlowLabel2"};

} // namespace

// Rows ------------------------------------------------------------------------

const std::string& WarrantListUI::WarrantRow::Code() const
{
    // A static empty string, so that the returned reference stays valid for a row without an item.
    static const std::string kNone;
    return item ? item->key : kNone;
}

// Cuts a UTF-8 name into a head and a tail of the last kTailUnits UTF-16 units, and takes the
// issuer from the start of the tail. A name no longer than that is all head, with an empty tail
// and issuer. The work is done on wide units because cutting by UTF-8 bytes could split a
// character.
void WarrantListUI::SplitName(const std::string& name, std::string& head, std::string& tail, std::string& issuer)
{
    const std::u16string wide = Utf8ToWide(name);
    head = WideToUtf8(wide);
    tail.clear();
    issuer.clear();
    if (wide.size() <= kTailUnits)
        return;
    size_t cut = wide.size() - kTailUnits;
    // A pair cut in two would narrow to two invalid halves: keep it whole.
    if (IsLowSurrogate(wide[cut]) && IsHighSurrogate(wide[cut - 1]))
        --cut;
    const std::u16string tailUnits = wide.substr(cut);
    // The issuer is the tail's first two units, or three when the second unit opens a surrogate
    // pair that the third one closes.
    size_t issuerUnits = std::min<size_t>(2, tailUnits.size());
    if (issuerUnits == 2 && IsHighSurrogate(tailUnits[1]) && tailUnits.size() > 2 && IsLowSurrogate(tailUnits[2]))
        issuerUnits = 3;
    head = WideToUtf8(wide.substr(0, cut));
    tail = WideToUtf8(tailUnits);
    issuer = WideToUtf8(tailUnits.substr(0, issuerUnits));
}

Color WarrantListUI::StringColor(int id) { return ParseHexColor(StringPreset::GetString(id)); }

// The call colour when x is below y, the put colour when it is above. Equal values, or a value
// that is not a number, give white. Compare below must keep the same rule.
Color WarrantListUI::CompareColour(float x, float y)
{
    if (x < y)
        return StringColor(StringId::kCallColour);
    if (x > y)
        return StringColor(StringId::kPutColour);
    return kWhite;
}

// Gathers the markers, words and colours once for a whole batch, so that filling many rows does
// not look up and parse the same strings for each of them.
WarrantListUI::RowTexts WarrantListUI::RowTexts::Load()
{
    RowTexts texts;
    texts.callMarker = StringPreset::GetString(StringId::kCallMarker);
    texts.putMarker = StringPreset::GetString(StringId::kPutMarker);
    texts.outWord = StringPreset::GetString(StringId::kOutOfMoney);
    texts.inWord = StringPreset::GetString(StringId::kInTheMoney);
    texts.callColor = StringColor(StringId::kCallColour);
    texts.putColor = StringColor(StringId::kPutColour);
    texts.outColor = StringColor(StringId::kOutColour);
    texts.inColor = StringColor(StringId::kInColour);
    return texts;
}

namespace {

// CompareColour with the colours read once.
Color Compare(const WarrantListUI::RowTexts& texts, float x, float y)
{
    return x < y ? texts.callColor : x > y ? texts.putColor : kWhite;
}

} // namespace

// Turns a snapshot and the row's warrant into finished cell texts and the numbers used for
// sorting. It must run before UpdateMoneyness, which reads perShare and realPrice from here. A row
// without an item is left untouched.
void WarrantListUI::WarrantRow::FillFromMatch(const GameCenter::StockMatch& match, const RowTexts& texts)
{
    if (!item)
        return;
    const GameCenter::WarrantItem& warrant = *item;
    price = match.lastPrice;
    volume = match.totalVolume;
    // The warrant's price scaled to one underlying share: a price of 0.5 with a share1 of 0.1
    // gives 5. A share1 of zero or less gives 0, and a result that is not finite is set to 0 as
    // well.
    perShare = warrant.share1 > 0 ? price / warrant.share1 : 0.0f;
    if (!std::isfinite(perShare))
        perShare = 0;

    std::string head, tail;
    SplitName(warrant.tsenm_c, head, tail, issuer);
    // The code as the services give it, apart from the name's head: an
    // underlying named by its own digits would otherwise read as one long
    // code that the warrant's page does not show.
    cells[0] = {head.empty() ? warrant.key : head + " " + warrant.key, kWhite};
    const std::string& call = texts.callMarker;
    const std::string& put = texts.putMarker;
    // The kind is read from the marker found in the name's tail, the call marker first. An empty
    // marker has to be ruled out, because find would report it in every string and make each row a
    // call.
    if (!call.empty() && tail.find(call) != std::string::npos) {
        kind = 1;
        cells[1] = {tail, texts.callColor};
        // The break-even price: with l_ex_prc1 at 100 and perShare at 5 a call gets 105, and a put
        // in the next branch gets 95. A row with neither marker keeps l_ex_prc1 itself.
        realPrice = warrant.l_ex_prc1 + perShare;
    } else if (!put.empty() && tail.find(put) != std::string::npos) {
        kind = 2;
        cells[1] = {tail, texts.putColor};
        realPrice = warrant.l_ex_prc1 - perShare;
    } else {
        kind = 0;
        cells[1] = {tail, kWhite};
        realPrice = warrant.l_ex_prc1;
    }

    const float reference = match.referencePrice;
    cells[2] = {FormatPriceChange(reference, price, false, false, false, false), PriceColor(reference, price)};
    // Without a reference there is no percentage: the cell keeps what it had.
    if (reference > 0) {
        // Under half a cent is no change: "-0.00" would read as a fall.
        float change = price - reference;
        if (std::fabs(change) < 0.005f)
            change = 0.0f;
        char text[96];
        // With a reference of 10 and a price of 10.25 this reads "+0.25(+2.50%)". The percentage
        // comes from the change after small values were set to zero, so both figures agree.
        std::snprintf(text, sizeof text, "%+.2f(%+.2f%%)", change, change * 100.0f / reference);
        cells[3] = {text, Compare(texts, 0, change)};
    }
    cells[4] = {PrintInt(volume), kYellow};
    // No bid (or no ask) has no price to show: not 0.00.
    for (int side = 0; side < 2; ++side) {
        const float quoted = side == 0 ? match.matchExtra2 : match.matchExtra3;
        cells[5 + side] = quoted > 0 ? Cell{FormatPriceChange(reference, quoted, false, false, false, false),
                                            Compare(texts, reference, quoted)}
                                     : Cell{std::string(), kWhite};
    }
    cells[7] = {FormatPriceChange(warrant.l_ex_prc1, warrant.l_ex_prc1, false, false, false, false), kWhite};
    cells[8] = {FormatPriceChange(realPrice, realPrice, false, false, false, false), kWhite};
    cells[9] = {Printf("%.3f", warrant.share1), kWhite};
    cells[11] = {Printf("%.2f", warrant.gearing), kWhite};
    // Cell 10 is not written here: it needs the underlying's price and is filled by
    // UpdateMoneyness.
    cells[12] = {PrintInt(warrant.rtime), kWhite};
    // Lets the row through PassesFilters, which hides rows that have had no snapshot.
    hasQuote = 1;
}

// Recomputes what depends on the underlying's price x, from the values FillFromMatch left in the
// row, so a price change needs no new snapshot. A price that is zero, negative or not finite
// changes nothing.
void WarrantListUI::WarrantRow::UpdateMoneyness(float x, const RowTexts& texts)
{
    if (!(x > 0) || !std::isfinite(x) || !item)
        return;
    // The distance to break-even in percent of x: perShare 5, l_ex_prc1 100 and x 100 give 5.
    premiumPercent = (perShare + item->l_ex_prc1 - x) * 100.0f / x;
    // A break-even price of 0 has no moneyness: keep the value shown.
    if (realPrice == 0)
        return;
    // With realPrice 105 and x 100 this is about 4.76, which is positive and takes the out word.
    // The cell prints the size without a sign, since the word tells the side, while inOutPercent
    // keeps its sign for sorting out rows in PassesFilters.
    inOutPercent = (1.0f - x / realPrice) * 100.0f;
    const bool out = inOutPercent > 0;
    cells[10] = {(out ? texts.outWord : texts.inWord) + Printf("%.2f%%", std::fabs(inOutPercent)),
                 out ? texts.outColor : texts.inColor};
}

// The page ----------------------------------------------------------------------

WarrantListUI::WarrantListUI(ViewPageframeUI* host) : CustomUI("WarrantListUI"), host_(host) {}

WarrantListUI::~WarrantListUI() = default;

std::unique_ptr<UI> WarrantListUI::CreateInstance() const { return std::make_unique<WarrantListUI>(host_); }

// The layout names this page works with, put together on the first call and kept: the fixed
// widgets, the cell templates, and a label with its arrow for each header index.
const std::vector<std::string>& WarrantListUI::BoundNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"BgPanel",          "ItemListPanel", "LinePanel",     "NoDataPanel",
                                        "NoDataLabel",      "ScrollBar",     "BuyButton",     "SellButton",
                                        "FilterButton",     "PresidentButton", "SelectButton", "SelectOpenButton",
                                        "SelectListBox"};
        for (const char* name : kStampNames)
            out.push_back(name);
        for (int i = 0; i < kHeaders; ++i) {
            out.push_back("Label" + std::to_string(i));
            out.push_back("ArrowLabel" + std::to_string(i));
        }
        return out;
    }();
    return names;
}

// Binds the widgets, attaches the handlers, then creates the chart frame. Nearly every widget is
// tested for null before use, here and in the other methods, so a layout lacking one loses only
// the part that needs it.
void WarrantListUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    itemListPanel_ = Bind("ItemListPanel");
    linePanel_ = HiddenWidget("LinePanel");
    noDataPanel_ = HiddenWidget("NoDataPanel");
    noDataLabel_ = HiddenWidget("NoDataLabel");
    // The cells' templates: the rows are painted with their fonts and places.
    using Self = WarrantListUI;
    const struct {
        const char* name;  // the layout numbers the pair 1 and 2
        Label* (Self::*pair)[2];
    } pairLabels[] = {
        {"FlowLabel", &Self::flowLabels_}, {"NameLabel", &Self::nameLabels_},
        {"PriceLabel", &Self::priceLabels_}, {"FirstLabel", &Self::firstLabels_},
    };
    // Each entry points to a member array of two labels; k counts from 0 and the layout from 1, so
    // "FlowLabel" with k 0 binds "FlowLabel1".
    for (const auto& cell : pairLabels)
        for (int k = 0; k < 2; ++k)
            (this->*cell.pair)[k] = HiddenWidget<Label>(cell.name + std::to_string(k + 1));
    const std::pair<const char*, Label* Self::*> cellLabels[] = {
        {"VolumeLabel", &Self::volumeLabel_},         {"ExecPriceLabel", &Self::execPriceLabel_},
        {"RealPriceLabel", &Self::realPriceLabel_},   {"InOutPriceLabel", &Self::inOutPriceLabel_},
        {"ExecRatioLabel", &Self::execRatioLabel_},   {"LeverageLabel", &Self::leverageLabel_},
        {"RestDayLabel", &Self::restDayLabel_},
    };
    for (const auto& [name, label] : cellLabels)
        this->*label = HiddenWidget<Label>(name);
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    buyButton_ = Bind<Button>("BuyButton");
    sellButton_ = Bind<Button>("SellButton");
    filterButton_ = Bind("FilterButton");
    presidentButton_ = Bind<Button>("PresidentButton");
    selectButton_ = Bind<Button>("SelectButton");
    selectOpenButton_ = Bind<Button>("SelectOpenButton");
    selectListBox_ = HiddenWidget<ListBox>("SelectListBox");

    if (itemListPanel_) {
        itemListPanel_->handlers.onMouseDown = [this](Control*, int, int x, int y) { PressList(x, y); };
        itemListPanel_->handlers.onMouseMove = [this](Control*, int x, int y) { DragList(x, y); };
        itemListPanel_->handlers.onMouseUp = [this](Control*, int, int x, int y) { ReleaseList(x, y); };
        itemListPanel_->handlers.onPaint = [this](Control* panel) { DrawRows(panel); };
    }
    for (int i = 0; i < kHeaders; ++i) {
        const std::string index = std::to_string(i);
        headerLabels_[i] = Bind("Label" + index);
        arrowLabels_[i] = Bind<Label>("ArrowLabel" + index);
        // Header and arrow share one handler, so a click on either sorts. The index is captured by
        // value because the loop variable is gone by the time of the click.
        for (Control* control : {headerLabels_[i], static_cast<Control*>(arrowLabels_[i])})
            if (control)
                control->handlers.onClick = [this, i](Control*) { ClickHeader(i); };
        // Arrow 1 marks the initial sort column and 3 the others. SortRows reads the direction
        // back from these captions, so they are state and not only decoration.
        if (arrowLabels_[i])
            arrowLabels_[i]->Caption = ArrowCaption(i == sortColumn_ ? 1 : 3);
    }
    for (Button* tab : {buyButton_, sellButton_}) {
        if (!tab)
            continue;
        tab->handlers.onMouseUp = [this](Control* sender, int, int, int) { SelectSide(sender); };
        tab->handlers.onPaint = [this](Control* sender) { DrawTabOutline(sender); };
    }
    if (filterButton_)
        filterButton_->handlers.onClick = [this](Control*) {
            if (WarrantFilterUI* dialog = GetFilterDialog())
                dialog->ShowModal(true);
        };
    // A rebuild is enough here: PassesFilters reads the button's Down state itself.
    if (presidentButton_)
        presidentButton_->handlers.onClick = [this](Control*) { Rebuild(); };
    if (selectButton_) {
        selectButton_->handlers.onMouseUp = [this](Control*, int, int, int) { OnSelectButtonUp(); };
        selectButton_->handlers.onPaint = [](Control* sender) {
            const int rect[4] = {sender->Left, sender->Top, sender->Left + sender->Width - 1,
                                 sender->Top + sender->Height - 1};
            DrawRoundRect(rect, nullptr, &kWhite, static_cast<float>(sender->Height) * 0.1f, 1.0f);
        };
    }
    if (selectListBox_) {
        ListBox* list = selectListBox_;
        // Takes the item under the pointer, or the list's current row when there is none;
        // PickIssuer checks the range.
        list->handlers.onMouseDown = [this, list](Control*, int, int x, int y) {
            const int item = list->ItemAtPoint(x, y);
            PickIssuer(item >= 0 ? item : list->RowIndex);
        };
    }
    if (itemListPanel_ && scrollBar_)
        RegisterWheelPanel(itemListPanel_, scrollBar_);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);

    // The chart frame lives in a higher area: made by its class name.
    CustomUI* frame = PageFactory::Create(kChartFrameClass, PageFactory::Args{host_, 0});
    // Only a frame that opened is added as a child and remembered. Otherwise chartFrame_ stays
    // null, which its users test for. It starts hidden because DrawRows paints nothing while it is
    // visible.
    if (frame && frame->Open(false)) {
        GetChildren().Add(frame);
        chartFrame_ = frame;
        chartFrame_->SetVisible(false);
    }
}

void WarrantListUI::OnUnload()
{
    DeleteRows();
    CustomUI::OnUnload();
}

// Gives the filter dialog, making it on first need. The remembered pointer is used only while the
// dialog is still among the children, since a closed one may be gone. PassesFilters calls this
// too, so the dialog can exist without ever having been shown. The result is null if it fails to
// open.
WarrantFilterUI* WarrantListUI::GetFilterDialog()
{
    if (filterDialog_ && GetChildren().Contains(filterDialog_))
        return filterDialog_;
    filterDialog_ = nullptr;
    auto* dialog = new WarrantFilterUI;
    if (!dialog->Open(false))
        return nullptr;  // closed itself; its manager deletes it
    GetChildren().Add(dialog);
    filterDialog_ = dialog;
    return dialog;
}

void WarrantListUI::DeleteRows()
{
    // This points into rows_ without owning anything, so it has to be cleared along with the rows.
    pressedRow_ = nullptr;
    rows_.clear();
}

// Starts over for the host's selected code. An unchanged code returns early, so repeated events do
// not throw away loaded rows or restart the request timer.
void WarrantListUI::ResetForUnderlying()
{
    const std::string symbol = host_ ? host_->GetSelectedCode() : std::string();
    if (symbol == underlying_)
        return;
    underlying_ = symbol;
    if (chartFrame_)
        chartFrame_->SetVisible(false);
    DeleteRows();
    // With 0 as the last price, the first real price of the new stock counts as a change in
    // OnEvent.
    lastUnderlyingPrice_ = 0;
    sortTimer_ = 0;
    // The request is left to Update. Each further change of stock restarts the delay, so stepping
    // quickly through stocks requests only the one it rests on.
    requestTimer_ = kFirstRequestDelay;
    if (selectButton_)
        selectButton_->Caption = StringPreset::GetString(StringId::kDealers);
    issuerFilter_.clear();
    if (selectListBox_) {
        selectListBox_->SetItems({});
        selectListBox_->Height = 0;
    }
    // The cover is hidden while the answer is awaited; Rebuild shows it again if no row remains.
    if (noDataPanel_)
        noDataPanel_->Hide();
    if (noDataLabel_)
        noDataLabel_->Hide();
    ShowMoneyFlow();
}

std::string WarrantListUI::ArrowCaption(int number) { return SortArrow::Caption(number); }

// The sort direction shown by a header: 1 descending, 2 ascending, 3 for a column that does not
// sort. An index out of range or a missing arrow label gives 0, which SortRows treats as no
// sorting.
int WarrantListUI::ArrowNumber(int index) const
{
    if (index < 0 || index >= kHeaders || !arrowLabels_[index])
        return 0;
    // An empty caption marks a column that does not sort the list.
    return SortArrow::Direction(arrowLabels_[index]->Caption, 3);
}

void WarrantListUI::SortRows()
{
    if (sortColumn_ < 0 || sortColumn_ >= kHeaders)
        return;
    const int direction = ArrowNumber(sortColumn_);
    const int column = sortColumn_;
    if ((direction == 1 || direction == 2) && column != 0 && column != 3) {
        const bool descending = direction == 1;
        // Only the owning pointers move, not the rows, so pressedRow_ stays valid. The sort is not
        // stable: rows with equal keys may change places.
        std::sort(rows_.begin(), rows_.end(),
                  [column, descending](const std::unique_ptr<WarrantRow>& a, const std::unique_ptr<WarrantRow>& b) {
                      return KeyBefore(SortKey(*a, column), SortKey(*b, column), descending);
                  });
    }
    // Needed even when nothing was sorted, because this is also the path by which freshly filled
    // rows get their positions and visibility.
    Rebuild();
}

// The first click on a column sorts it descending, and further clicks alternate: 1 becomes 2, and
// 2 becomes 1 because 3 is past the limit. The captions have to be changed before SortRows, which
// takes the direction from them.
void WarrantListUI::ClickHeader(int a)
{
    if (a < 0 || a >= kHeaders)
        return;
    const int v = ArrowNumber(a);
    const int b = a == sortColumn_ && v + 1 <= 2 ? v + 1 : 1;
    sortColumn_ = a;
    for (int i = 0; i < kHeaders; ++i)
        if (arrowLabels_[i])
            arrowLabels_[i]->Caption = ArrowCaption(i == a ? b : 3);
    SortRows();
}

// Decides whether a row is listed. While the preset button is down its two limits replace the
// dialog's conditions; the side, the snapshot and the issuer are tested in both cases.
bool WarrantListUI::PassesFilters(const WarrantRow& row, int side)
{
    if (presidentButton_ && presidentButton_->Down) {
        // Written as a negated "less than" so that an inOutPercent that is not a number is
        // rejected too. The days left must be above the limit, not equal to it.
        if (!(row.inOutPercent < kPresetInOutBelow) || !row.item || row.item->rtime <= kPresetDaysAbove)
            return false;
    } else if (WarrantFilterUI* dialog = GetFilterDialog()) {
        if (!dialog->Matches(row))
            return false;
    }
    if (row.kind != side || !row.hasQuote)
        return false;
    // An empty filter stands for all issuers.
    return issuerFilter_.empty() || issuerFilter_ == row.issuer;
}

// Gives every row its place in the current order, decides which are shown, and fits the no-data
// cover and the scroll bar to the result. Call it after any change to the rows, their order, the
// filters or the panel's height.
void WarrantListUI::Rebuild()
{
    const int h = volumeLabel_ ? volumeLabel_->Height : 0;
    // These numbers match a row's kind: 1 for calls, 2 for puts. With neither tab down the side is
    // 0, which matches the rows that had no marker.
    const int side = buyButton_ && buyButton_->Down ? 1 : sellButton_ && sellButton_->Down ? 2 : 0;
    int sum = 0;
    for (const auto& row : rows_) {
        // A hidden row gets a position but takes no space: with a height of 40 and the middle one
        // of three rows hidden, the positions are 0, 40 and 40, and the sum is 80.
        row->y = sum;
        row->height = h;
        row->shown = PassesFilters(*row, side) ? 1 : 0;
        if (row->shown)
            sum += h;
    }
    // Also true when the height is 0, as it is without the volume label.
    const bool empty = sum == 0;
    for (Control* control : {noDataPanel_, noDataLabel_}) {
        if (!control)
            continue;
        if (empty)
            control->Show();
        else
            control->Hide();
    }
    if (!scrollBar_)
        return;
    const int panelHeight = itemListPanel_ ? itemListPanel_->Height : 0;
    // The part that does not fit: 1000 of rows in a panel of 600 gives 400, and 300 of rows gives
    // 0. The position is then pulled back, or a list that became shorter would be drawn scrolled
    // past its end.
    scrollBar_->Max = std::max(sum, panelHeight) - panelHeight;
    if (scrollBar_->Position > scrollBar_->Max)
        scrollBar_->Position = scrollBar_->Max;
    scrollBar_->AutoDragSize = false;
    scrollBar_->PageSize = h;
}

// Makes the two tabs exclusive: both are released first, then the given one is pressed and made
// unpickable. Any other control, or null, leaves both released.
void WarrantListUI::SelectSide(Control* button)
{
    for (Button* tab : {buyButton_, sellButton_}) {
        if (!tab)
            continue;
        tab->Down = false;
        tab->Pickable = true;
    }
    if (button && (button == buyButton_ || button == sellButton_)) {
        auto* tab = static_cast<Button*>(button);
        tab->Down = true;
        tab->Pickable = false;
    }
    Rebuild();
}

void WarrantListUI::OnSelectButtonUp()
{
    if (selectListBox_ && selectOpenButton_)
        ShowDropDown(selectListBox_, selectOpenButton_, !selectOpenButton_->Down);
}

// Entry 0 is the caption OnSnapshots puts in front of the issuers, so picking it clears the
// filter. An index out of range changes no filter, but still closes the drop-down.
void WarrantListUI::PickIssuer(int i)
{
    if (selectListBox_ && i >= 0 && static_cast<size_t>(i) < selectListBox_->Items.size()) {
        const std::string& item = selectListBox_->Items[static_cast<size_t>(i)];
        issuerFilter_ = i == 0 ? std::string() : item;
        if (selectButton_)
            selectButton_->Caption = item;
    }
    ShowDropDown(selectListBox_, selectOpenButton_, false);
    Rebuild();
}

// Shows the underlying's net flow from the record the service holds, or hides both labels when
// there is no record or no underlying. Only the second label receives the figure; the first is
// just shown or hidden.
void WarrantListUI::ShowMoneyFlow()
{
    RefPtr<GameCenter::WarrantMoneyFlow> record;
    if (GameCenter* center = GameCenter::Get())
        record = center->WarrantMoneyFlowList().FindByKey(underlying_);
    if (!record || underlying_.empty()) {
        for (Label* label : flowLabels_)
            if (label)
                label->Hide();
        return;
    }
    // Values of 5000 and 2000 give 300. The size without its sign chooses the number of decimals,
    // the signed value gives the text and the colour.
    const float e = (record->value2131 - record->value2132) * 0.1f;
    std::string format;
    ChooseAxisFormat(std::fabs(e), format);
    // The chosen format is only compared to find the number of decimals; any other format than
    // these two means none.
    const int decimals = format == "%.02f" ? 2 : format == "%.01f" ? 1 : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(e));
    if (flowLabels_[1]) {
        flowLabels_[1]->Caption = text + StringPreset::GetString(StringId::kUnitTenThousand);
        flowLabels_[1]->Font.textColor = PriceColor(0, e);
    }
    for (Label* label : flowLabels_)
        if (label)
            label->Show();
}

// Finds the shown row under a point given in the same coordinates as the panel's Left and Top. The
// mouse handlers receive points relative to the panel, so callers add its origin first.
WarrantListUI::WarrantRow* WarrantListUI::RowAt(int x, int y) const
{
    if (!itemListPanel_)
        return nullptr;
    const Control& panel = *itemListPanel_;
    if (!(panel.Left < x && x < panel.Left + panel.Width))
        return nullptr;
    const int scroll = scrollBar_ ? scrollBar_->Position : 0;
    for (const auto& row : rows_) {
        if (!row->shown)
            continue;
        // With the panel at 100, a row at 80 and a scroll of 30 the top is 150. For a height of
        // 40, y from 151 to 189 hits the row; its edges belong to no row. The sum is taken in 64
        // bits so that a long list cannot overflow it.
        const long long top = static_cast<long long>(panel.Top) + row->y - scroll;
        if (top < y && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

void WarrantListUI::PressList(int x, int y)
{
    if (scrollBar_) {
        UI_ScrollCtrl* scroller = GetDragScroller();
        scroller->Attach(scrollBar_, false, true);
        scroller->Press(static_cast<float>(x), static_cast<float>(y));
    }
    // Remembered for ReleaseList, which opens a warrant only if the pointer is let go on the row
    // it was pressed on.
    pressedRow_ = itemListPanel_ ? RowAt(x + itemListPanel_->Left, y + itemListPanel_->Top) : nullptr;
}

void WarrantListUI::DragList(int x, int y)
{
    UI_ScrollCtrl* scroller = scrollBar_ ? GetDragScroller() : nullptr;
    if (scroller && scroller->IsPressed())
        scroller->Drag(static_cast<float>(x), static_cast<float>(y));
}

// Ends a drag or, if the pointer hardly moved, opens the chart of the pressed row. The scroller
// must be released before its travelled distance is read.
void WarrantListUI::ReleaseList(int x, int y)
{
    int travelled = 0;
    if (scrollBar_) {
        UI_ScrollCtrl* scroller = GetDragScroller();
        scroller->Release(static_cast<float>(x), static_cast<float>(y));
        travelled = scroller->GetTravelled();
    }
    // The limit grows with the display scale: 10 at scale 1, 20 at scale 2. Anything longer was a
    // scroll and not a click.
    if (static_cast<float>(travelled) > 10.0f * ContextScale()) {
        pressedRow_ = nullptr;
        return;
    }
    WarrantRow* row = itemListPanel_ ? RowAt(x + itemListPanel_->Left, y + itemListPanel_->Top) : nullptr;
    if (!row || row != pressedRow_ || !chartFrame_)
        return;
    // The frame is given its warrant before it is shown. The event holds its own reference to the
    // item, so the item stays alive during the call even if the rows are replaced.
    UIEvent show(kChartEventShowWarrant, 0, 0, chartFrame_);
    show.object = RefPtr<RefCountable>(row->item.Get());
    bool handled = false;
    chartFrame_->OnEvent(show, &handled);
    chartFrame_->SetVisible(true);
    chartFrame_->BringToFront(nullptr);
}

int WarrantListUI::PriceLeft(Label* label)
{
    // Where the label's caption starts, relative to the label, as it draws
    // it (centred unless told otherwise).
    const int width = RowStamp::CaptionWidth(label);
    const int margin = label->FitCaptionPadding;
    // For a label 100 wide with a caption of 40, centred text starts at 30; right-aligned text
    // with a padding of 4 starts at 56.
    switch (label->Font.hAlign) {
    case TextStyle::AlignRight:
        return label->Width - margin - width;
    case TextStyle::AlignCenter:
        return label->Width / 2 - width / 2;
    default:
        return margin;
    }
}

// Outlines only the tab that is not pressed. The right and bottom edges are inclusive, hence the 1
// taken off.
void WarrantListUI::DrawTabOutline(Control* button)
{
    auto* tab = dynamic_cast<Button*>(button);
    if (!tab || tab->Down)
        return;
    const int rect[4] = {tab->Left, tab->Top, tab->Left + tab->Width - 1, tab->Top + tab->Height - 1};
    DrawRoundRect(rect, nullptr, &kOutlineGrey, static_cast<float>(tab->Height) * 0.1f, 1.0f);
}

// Paints the visible rows by using each template label once per row at that row's offset. Nothing
// is painted while the chart frame is visible.
void WarrantListUI::DrawRows(Control* panel)
{
    if (!panel || (chartFrame_ && chartFrame_->IsVisible()))
        return;
    const int scroll = scrollBar_ ? scrollBar_->Position : 0;
    auto stamp = [](Label* label, int t, const Cell& cell) {
        if (!label)
            return;
        RowStamp moved(label, 0, t);
        RowStamp::PaintLabel(label, cell.text, &cell.color);
    };
    // The bid and ask words in white in the first label's style, just left
    // of the price the label has drawn centred, on its line: beside the
    // figure they name, never over it.
    const std::string bid = StringPreset::GetString(StringId::kBidCaption);
    const std::string ask = StringPreset::GetString(StringId::kAskCaption);
    auto word = [this](Label* label, int t, const std::string& text) {
        if (!label || !firstLabels_[0] || text.empty())
            return;
        const int priceLeft = PriceLeft(label);
        Canvas& canvas = label->GetCanvas();
        // The label's canvas style is saved here and put back at the end, so that whatever is
        // drawn next on this canvas does not inherit the word's style.
        const TextStyle saved = canvas.GetTextStyle();
        TextStyle style = firstLabels_[0]->Font;
        style.size = label->GetDrawingSize() > 0 ? label->GetDrawingSize() : label->Font.size;
        style.textColor = kWhite;
        // Aligned right, the text ends at the pen position, so the word grows leftwards, away from
        // the price, whatever its length.
        style.hAlign = TextStyle::AlignRight;
        style.vAlign = TextStyle::VAlignCenter;
        canvas.SetTextStyle(style);
        canvas.SetPenColor(kWhite);
        // An eighth of the text size, but at least 1: size 16 leaves a gap of 2, size 6 a gap of
        // 1.
        const int gap = std::max(1, style.size / 8);
        canvas.MoveTo(priceLeft - gap, t + label->Height / 2);
        canvas.TextOut(text);
        canvas.SetTextStyle(saved);
    };
    for (const auto& row : rows_) {
        if (!row->shown)
            continue;
        const int t = row->y - scroll;
        // Rows wholly above or below the panel are skipped; one that is partly visible is still
        // painted.
        if (!(t < panel->Height && t + row->height > 0))
            continue;
        const Cell* c = row->cells;
        stamp(nameLabels_[0], t, c[0]);
        stamp(nameLabels_[1], t, c[1]);
        stamp(priceLabels_[0], t, c[2]);
        stamp(priceLabels_[1], t, c[3]);
        stamp(firstLabels_[0], t, c[5]);
        // A side without a quote has an empty cell, and then its word is left out as well.
        word(firstLabels_[0], t, c[5].text.empty() ? std::string() : bid);
        stamp(firstLabels_[1], t, c[6]);
        word(firstLabels_[1], t, c[6].text.empty() ? std::string() : ask);
        // Cell numbers do not follow the order of painting, so match each label with the index
        // FillFromMatch or UpdateMoneyness writes: 4 is the volume, 9 the ratio, 10 the moneyness.
        stamp(volumeLabel_, t, c[4]);
        stamp(execPriceLabel_, t, c[7]);
        stamp(realPriceLabel_, t, c[8]);
        stamp(inOutPriceLabel_, t, c[10]);
        stamp(execRatioLabel_, t, c[9]);
        stamp(leverageLabel_, t, c[11]);
        stamp(restDayLabel_, t, c[12]);
        PaintControlMoved(linePanel_, 0, t);
    }
}

// Data ----------------------------------------------------------------------------

void WarrantListUI::OnWarrants(int code)
{
    // The old rows go before the code is looked at, so a failed reply leaves none of them behind.
    DeleteRows();
    GameCenter* center = GameCenter::Get();
    if (code != 0 || !center)
        return;
    std::vector<std::string> codes;
    {
        GCArray<GameCenter::WarrantItem>& list = center->WarrantIssueList();
        // The lock covers only the copying. It is released at the end of this block, before the
        // snapshots are requested.
        CS_Lock::Guard guard(list.Lock());
        for (const RefPtr<GameCenter::WarrantItem>& item : list.SlotsLocked()) {
            if (!item)
                continue;
            auto row = std::make_unique<WarrantRow>();
            // The row shares the item by reference, so it stays usable after the service's list
            // changes.
            row->item = item;
            codes.push_back(item->key);
            rows_.push_back(std::move(row));
        }
    }
    // No snapshots will follow for an empty list, so the no-data cover has to be brought up here.
    // Otherwise the rows stay out of sight until OnSnapshots fills them.
    if (codes.empty()) {
        Rebuild();
        return;
    }
    center->RequestMatch(codes, true);
}

// Fills the rows from the snapshots, offers the issuers found among them, then sorts and asks for
// the money flow.
void WarrantListUI::OnSnapshots()
{
    const StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    // Without a stock the price is 0, which UpdateMoneyness ignores.
    const float u = stock ? static_cast<float>(stock->lastPrice) : 0.0f;
    std::set<std::string> issuers;
    const RowTexts texts = RowTexts::Load();
    // The first row of each code takes its snapshot.
    std::unordered_map<std::string, WarrantRow*> byCode;
    byCode.reserve(rows_.size());
    // Walking backwards lets the earliest row overwrite later ones of the same code: for A, B, A
    // the entry for A ends up at the first row.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        byCode[(*it)->Code()] = it->get();
    GameCenter* center = GameCenter::Get();
    if (center) {
        GCArray<GameCenter::StockMatch>& list = center->MatchList();
        // The match list stays locked while its records are read into the rows. Sorting and the
        // next request wait until the lock is gone.
        CS_Lock::Guard guard(list.Lock());
        for (const RefPtr<GameCenter::StockMatch>& match : list.SlotsLocked()) {
            if (!match)
                continue;
            const auto found = byCode.find(match->key);
            if (found == byCode.end())
                continue;
            WarrantRow* row = found->second;
            row->FillFromMatch(*match, texts);
            // Must follow FillFromMatch, whose new perShare and realPrice it uses.
            row->UpdateMoneyness(u, texts);
            if (!row->issuer.empty())
                issuers.insert(row->issuer);
        }
    }
    if (selectListBox_) {
        // The heading comes first because PickIssuer takes index 0 as "no filter". The issuers
        // after it are free of duplicates and in order, as they come from a set.
        std::vector<std::string> items{StringPreset::GetString(StringId::kDealers)};
        items.insert(items.end(), issuers.begin(), issuers.end());
        selectListBox_->SetItems(std::move(items));
        selectListBox_->Height = static_cast<int>(selectListBox_->Items.size()) * selectListBox_->ItemHeight;
    }
    SortRows();
    if (center)
        center->RequestWarrantMoneyFlowAll();
}

// Screen slots ------------------------------------------------------------------

void WarrantListUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (requestTimer_ > 0) {
        requestTimer_ -= dt;
        if (requestTimer_ > 0.0f)
            LoopWake::DueInSeconds(requestTimer_);
        if (requestTimer_ <= 0) {
            // Zero means idle. Setting it here makes the request go out once for each time the
            // timer is armed.
            requestTimer_ = 0;
            if (GameCenter* center = GameCenter::Get())
                center->RequestWarrantIssues(underlying_);
        }
    }
    // The delayed sort after a price change, counted down in the same way as the request.
    if (sortTimer_ > 0) {
        sortTimer_ -= dt;
        if (sortTimer_ > 0.0f)
            LoopWake::DueInSeconds(sortTimer_);
        if (sortTimer_ <= 0) {
            sortTimer_ = 0;
            SortRows();
        }
    }
}

void WarrantListUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    Relayout();
    // Keeps the buy tab if it is down and otherwise presses the sell tab, so that one side is
    // chosen whenever the page appears.
    SelectSide(buyButton_ && buyButton_->Down ? static_cast<Control*>(buyButton_) : sellButton_);
    SortRows();
    // Comes last: for a new stock it empties the rows and hides the no-data cover, which the
    // rebuilds above would show again if they ran after it.
    ResetForUnderlying();
}

void WarrantListUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    // Only a confirmed filter dialog matters here. The preset button is released because
    // PassesFilters would otherwise go on using the preset and ignore the dialog's conditions.
    if (!child || child != filterDialog_ || result != kResultOk)
        return;
    if (presidentButton_)
        presidentButton_->Down = false;
    Rebuild();
}

// A hidden page ignores events; OnVisibleChanged catches up with the selected stock later. Cases
// that break also pass the event on to the base class, while those that return keep it from there.
void WarrantListUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
    case kEventStockSelected:
        ResetForUnderlying();
        break;
    case kEventQuoteRefreshed:
    case kEventBarsLoaded: {
        const StockInfo* stock = host_ ? host_->GetStock() : nullptr;
        const float price = stock ? static_cast<float>(stock->lastPrice) : 0.0f;
        // Quote events that leave the price unchanged cost no work on the rows.
        if (stock && price != lastUnderlyingPrice_) {
            lastUnderlyingPrice_ = price;
            const RowTexts texts = RowTexts::Load();
            for (const auto& row : rows_)
                row->UpdateMoneyness(price, texts);
            // Cells change at once, but the order only after the delay. Each new price starts the
            // delay again, so a burst of changes ends in a single sort.
            sortTimer_ = kResortDelay;
        }
        break;
    }
    case GameCenter::kMsgQuoteMatch:
        // The snapshot reply is this page's, whatever its code.
        if (event.value == 0)
            OnSnapshots();
        if (handled)
            *handled = true;
        return;
    case GameCenter::kMsgWarrantIssues:
        OnWarrants(event.value);
        return;
    case GameCenter::kMsgWarrantMoneyFlow:
        ShowMoneyFlow();
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

void WarrantListUI::Relayout()
{
    // The base class places the controls first; the heights below are then derived from those
    // places. With the background ending at 800, a control whose top is at 120 becomes 680 high,
    // and one starting below the end gets 0.
    CustomUI::Relayout();
    // The list, its bar and the no-data cover reach down to the page's bottom.
    for (Control* control : {itemListPanel_, static_cast<Control*>(scrollBar_), noDataPanel_})
        if (bgPanel_ && control)
            control->Height = std::max(0, bgPanel_->Top + bgPanel_->Height - control->Top);
    // The height follows the number of items and not the layout, so it is set again after the base
    // class has run.
    if (selectListBox_)
        selectListBox_->Height = static_cast<int>(selectListBox_->Items.size()) * selectListBox_->ItemHeight;
    // The panel's height may have changed, and with it the scroll range.
    Rebuild();
    if (chartFrame_)
        chartFrame_->Relayout();
}
