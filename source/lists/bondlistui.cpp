/*
 * Shows today's convertible bonds as coloured text cells that it draws itself. Becoming visible
 * sends a request; the reply comes back through OnEvent, which has Rebuild turn the service's
 * bonds into rows_ sorted by days left. The list box holds only blank items, five per row, and
 * DrawCell finds the text and colour in rows_ from the item's index. Rows and items must therefore
 * change together, as they do in ClearRows and Rebuild.
 */
#include "source/lists/bondlistui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>

namespace {

const Color kLabelColor(0.482f, 0.847f, 1.0f, 1.0f);
const Color kWarningColor(1.0f, 0.25f, 0.0f, 1.0f);

// Equal values give white, and so does a NaN, for which both comparisons are false.
const Color& Compare(float value, float against)
{
    return value > against ? kRiseDec3 : value < against ? kFallDec3 : kWhite;
}

std::string TwoDecimals(float value)
{
    // The largest float prints 39 digits before the point, so 64 bytes are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", static_cast<double>(value));
    return text;
}

// Does no checking: the caller must have made sure that the range lies within the text and holds
// digits. For "20250314", from 4 and count 2 give 0, then 0 * 10 + 3 = 3.
int Digits(const std::string& text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

BondListUI::BondListUI() : CustomUI("BondListUI") {}

BondListUI::~BondListUI() = default;

std::unique_ptr<UI> BondListUI::CreateInstance() const { return std::make_unique<BondListUI>(); }

int BondListUI::DaysUntil(const std::string& date, const tm& now)
{
    if (date.size() < 8)
        return 0;
    for (size_t i = 0; i < 8; ++i)
        if (date[i] < '0' || date[i] > '9')
            return 0;
    // Starting from a copy of now keeps its time of day, so the gap is whole days: from 14 March
    // 15:30, "20250317" becomes 17 March 15:30, and 259200 s / 86400 = 3. A past date comes out
    // negative and is raised to 0.
    tm when = now;
    when.tm_year = Digits(date, 0, 4) - 1900;
    when.tm_mon = Digits(date, 4, 2) - 1;
    when.tm_mday = Digits(date, 6, 2);
    const int days = TruncToInt(TimeUtil::DiffSeconds(when, now) / 86400.0);
    return std::max(0, days);
}

void BondListUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    list_ = Bind<ListBox>("ListBox");
    if (list_) {
        BindDragScrolling(list_);
        list_->handlers.onMouseUp = [this](Control*, int, int x, int y) { ReleaseDrag(x, y); };
        list_->handlers.onDrawItem = [this](Control*, int item, const ShapeRect& rect) { return DrawCell(item, rect); };
        RegisterWheelPanel(list_, list_->GetVScrollBar());
    }
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void BondListUI::Relayout()
{
    CustomUI::Relayout();
    if (list_ && bgPanel_)
        list_->Height = bgPanel_->Top + bgPanel_->Height - list_->Top;
    // The five columns share the list's width (its bars lie outside it): a
    // column width scaled down with the window and rounded up would leave
    // the columns a pixel wider than the list and the list scrolling
    // sideways.
    if (list_) {
        // Rounding down keeps the five columns within the list: a width of 483 gives 96 each, 480
        // in all.
        list_->ItemWidth = std::max(1, list_->Width / kColumns);
        list_->ResetColumns();
    }
}

void BondListUI::OnUnload()
{
    ClearRows();
    CustomUI::OnUnload();
}

void BondListUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (GameCenter* center = GameCenter::Get())
        center->RequestTodayCB();
}

void BondListUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A reply that arrives while the page is hidden is dropped; the next showing asks again.
    if (!IsVisible())
        return;
    if (event.id == GameCenter::kMsgTodayCB) {
        if (event.value == 0)
            Rebuild();
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

void BondListUI::ClearRows()
{
    if (list_)
        list_->SetItems({});
    rows_.clear();
}

void BondListUI::Rebuild()
{
    ClearRows();
    // Read once, so that all rows count their days from the same moment.
    tm now{};
    TimeUtil::NowTaiwan(now);
    if (GameCenter* center = GameCenter::Get()) {
        GCArray<GameCenter::TodayCB>& bonds = center->TodayCBList();
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::TodayCB> bond = bonds.Get(i);
            if (!bond)
                break;
            auto row = std::make_unique<Row>();
            row->texts[0] = bond->key + "  " + bond->text1;
            row->colors[0] = kLabelColor;
            // A date that cannot be read counts as 0 days, so its bond sorts to the front in the
            // warning colour.
            row->days = DaysUntil(bond->text7, now);
            row->texts[1] = StringPreset::GetString(StringId::kDaysCount, row->days);
            row->colors[1] = row->days < kWarningDays ? kWarningColor : kWhite;
            row->texts[2] = TwoDecimals(bond->value4);
            // The text shows value4, but its colour follows the sign of value5.
            row->colors[2] = Compare(bond->value5, 0.0f);
            row->texts[3] = TwoDecimals(bond->value12);
            row->colors[3] = Compare(bond->value12, bond->value18);
            row->texts[4] = TwoDecimals(bond->value11);
            row->colors[4] = Compare(bond->value11, bond->value13);
            rows_.push_back(std::move(row));
        }
    }
    // Stable, so bonds with equal days keep the service's order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) { return a->days < b->days; });
    if (!list_)
        return;
    list_->SetItems(std::vector<std::string>(rows_.size() * kColumns));
    if (UI_ScrollCtrl* scroller = GetDragScroller())
        scroller->Attach(list_->GetVScrollBar(), false, true);
}

bool BondListUI::DrawCell(int item, const ShapeRect& rect)
{
    if (!list_ || item < 0)
        return true;
    // Item 13 is row 13 / 5 = 2, column 13 % 5 = 3.
    const size_t index = static_cast<size_t>(item) / kColumns;
    if (index >= rows_.size())
        return true;
    const Row& row = *rows_[index];
    const int column = item % kColumns;
    TextStyle style = list_->Font;
    style.hAlign = TextStyle::AlignCenter;
    style.vAlign = TextStyle::VAlignCenter;
    style.textColor = row.colors[column];
    Canvas& canvas = list_->GetCanvas();
    canvas.SetTextStyle(style);
    canvas.SetPenColor(row.colors[column]);
    canvas.MoveTo((rect.left + rect.right - list_->TextPadding) / 2, rect.top + list_->ItemHeight / 2);
    canvas.TextOut(row.texts[column]);
    return true;
}
