/*
 * Sorts three figures of a warrant row into numbered buckets and compares each with the choice
 * picked in a dialog. Clicks change only working_; accepting copies it to committed_, the one set
 * Matches reads, so filtering does not shift during editing. Showing the dialog copies committed_
 * back over working_, which is how abandoned edits disappear. The options must be filled by
 * OnCreate or InitOptions first: until then no option is selected and Matches rejects every row.
 */
#include "source/lists/warrantfilterui.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole bytes (127, 147, 171) and (62, 77, 97), so the fills read back exact.

// Buckets 1..6 of a percentage: above 20, 10..20, 0..10, -10..0, -20..-10,
// below -20; the tests run in that order, so a value that is no number
// fails every one of them and lands in the last.
int PercentBucket(float v)
{
    if (v > 20.0f)
        return 1;
    // Both ends belong to this bucket, so exactly 20 and exactly 10 give 2. Below zero the lower
    // end is included: -10 gives 4 and -20 gives 5.
    if (v >= 10.0f && v <= 20.0f)
        return 2;
    if (v >= 0.0f && v < 10.0f)
        return 3;
    if (v >= -10.0f && v < 0.0f)
        return 4;
    if (v >= -20.0f && v < -10.0f)
        return 5;
    return 6;
}

// Indexed by family number, so the order here decides which criterion each column of the grid
// filters.
const WarrantFilterUI::Predicate kPredicates[WarrantFilterUI::kFamilies] = {
    &WarrantFilterUI::MatchInOut, &WarrantFilterUI::MatchPremium, &WarrantFilterUI::MatchRestDays};

} // namespace

WarrantFilterUI::WarrantFilterUI() : CustomUI("WarrantFilterUI") {}

WarrantFilterUI::~WarrantFilterUI() = default;

std::unique_ptr<UI> WarrantFilterUI::CreateInstance() const { return std::make_unique<WarrantFilterUI>(); }

int WarrantFilterUI::InOutBucket(float value) { return PercentBucket(value); }

int WarrantFilterUI::PremiumBucket(float value) { return PercentBucket(value); }

// Each test relies on the ones before it having failed: 151 days give 1, 150 give 2, 30 give 5,
// and 29 or a negative count give 6.
int WarrantFilterUI::RestDaysBucket(int days)
{
    if (days > 150)
        return 1;
    if (days >= 120)
        return 2;
    if (days >= 90)
        return 3;
    if (days >= 60)
        return 4;
    if (days >= 30)
        return 5;
    return 6;
}

bool WarrantFilterUI::MatchInOut(const WarrantListUI::WarrantRow& row, int choice)
{
    // Choices 1..6 are the bucket numbers themselves, so renumbering the buckets would also change
    // what each list item means.
    return choice == 0 || InOutBucket(row.inOutPercent) == choice;
}

bool WarrantFilterUI::MatchPremium(const WarrantListUI::WarrantRow& row, int choice)
{
    return choice == 0 || PremiumBucket(row.premiumPercent) == choice;
}

bool WarrantFilterUI::MatchRestDays(const WarrantListUI::WarrantRow& row, int choice)
{
    if (choice == 0)
        return true;
    // A row without an item has no remaining days to test and passes only under choice 0.
    return row.item && RestDaysBucket(row.item->rtime) == choice;
}

bool WarrantFilterUI::Matches(const WarrantListUI::WarrantRow& row) const
{
    for (int family = 0; family < kFamilies; ++family) {
        const FilterOption* decider = nullptr;
        // The first selected option of the family decides. Surplus entries keep family -1 and so
        // are never picked.
        for (const FilterOption& option : committed_) {
            if (option.family == family && option.selected && option.predicate) {
                decider = &option;
                break;
            }
        }
        // A family with no selected option rejects the row rather than letting it through.
        if (!decider || !decider->predicate(row, decider->choice))
            return false;
    }
    return true;
}

void WarrantFilterUI::InitOptions()
{
    for (Options* options : {&committed_, &working_}) {
        if (options->size() < static_cast<size_t>(kOptions))
            options->resize(kOptions);
        for (int family = 0; family < kFamilies; ++family) {
            for (int choice = 0; choice < kChoices; ++choice) {
                // Choice 2 of family 1 lands at 2 x 3 + 1 = 7. Entries past the grid are left
                // untouched.
                FilterOption& option = (*options)[static_cast<size_t>(choice * kFamilies + family)];
                option.family = family;
                option.choice = choice;
                option.predicate = kPredicates[family];
                option.selected = choice == 0 ? 1 : 0;
            }
        }
    }
}

void WarrantFilterUI::ChooseItem(int item)
{
    if (item < 0 || static_cast<size_t>(item) >= working_.size())
        return;
    FilterOption& chosen = working_[static_cast<size_t>(item)];
    // Surplus list items have no family; without this check a click could mark one as selected.
    if (chosen.family < 0)
        return;
    // The whole family is cleared before the new choice is set, which keeps exactly one selected
    // even when the same item is clicked again.
    for (FilterOption& option : working_)
        if (option.family == chosen.family)
            option.selected = 0;
    chosen.selected = 1;
}

void WarrantFilterUI::Accept()
{
    // Copied before the result is set and the dialog hidden, so code that reacts to either already
    // finds the new choices.
    committed_ = working_;
    SetResult(kResultOk);
    SetVisible(false);
}

void WarrantFilterUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    listBox_ = Bind<ListBox>("ListBox");
    if (listBox_) {
        ListBox* list = listBox_;
        list->handlers.onMouseUp = [this, list](Control*, int, int x, int y) { ChooseItem(list->ItemAtPoint(x, y)); };
        list->handlers.onDrawItem = [this](Control*, int item, const ShapeRect& rect) { return DrawChoice(item, rect); };
    }
    // One option per item of the layout's list, and never fewer than the
    // grid needs, whatever the layout holds.
    const size_t items = listBox_ ? listBox_->Items.size() : 0;
    // A layout list of 25 items would give 25 entries, of which InitOptions fills the first 21 and
    // the rest keep family -1.
    committed_.assign(std::max(items, static_cast<size_t>(kOptions)), FilterOption());
    working_ = committed_;
    okButton_ = Bind("OkButton");
    if (okButton_)
        okButton_->handlers.onClick = [this](Control*) { Accept(); };
    if (context) {
        context->Anchor = GetProject().FindObject("BgPanel");
        context->Cancel = GetProject().FindObject("CancelButton");
    }
    InitOptions();
}

void WarrantFilterUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Each showing starts from the accepted choices. Hiding returns above and leaves working_
    // alone.
    working_ = committed_;
    SetAlign(kAlignCenter, kAlignCenter);
}

void WarrantFilterUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    // Treated as a cancel and marked as handled; the base class does not get this event.
    if (event.id == RTContext::kEventBack) {
        SetResult(kResultCancel);
        SetVisible(false);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

bool WarrantFilterUI::DrawChoice(int item, const ShapeRect& itemRect)
{
    ListBox* list = listBox_;
    if (!list || item < 0 || static_cast<size_t>(item) >= working_.size())
        return true;
    const bool selected = working_[static_cast<size_t>(item)].selected != 0;
    const int pad = list->TextPadding;
    // The fill needs the list's position added, while the text further down is placed by the bare
    // item rectangle.
    const int rect[4] = {list->Left + itemRect.left + pad, list->Top + itemRect.top + pad,
                         list->Left + itemRect.right - pad, list->Top + itemRect.bottom - pad};
    const float radius = static_cast<float>(rect[3] - rect[1]) * 0.1f;
    DrawRoundRect(rect, selected ? &kSelectedCell : &kPlainCell, nullptr, radius, 1.0f);
    // The options can outnumber the list's items; such an entry gets its fill but has no text to
    // draw.
    if (static_cast<size_t>(item) >= list->Items.size())
        return true;
    Canvas& canvas = list->GetCanvas();
    const std::string& text = list->Items[static_cast<size_t>(item)];
    int width = 0, height = 0;
    canvas.TextExtent(text, width, height);
    // The style is put back at the end so that this item's colour does not carry over to later
    // drawing on the same canvas.
    const TextStyle saved = canvas.GetTextStyle();
    Color color = list->Font.textColor;
    color.a = selected ? 1.0f : 0.5f;
    canvas.GetTextStyle().textColor = color;
    canvas.SetPenColor(color);
    // Centres the text: in an item from 0 to 100, a width of 40 starts at 30.
    canvas.MoveTo((itemRect.left + itemRect.right - width) / 2, (itemRect.top + itemRect.bottom - height) / 2);
    canvas.TextOut(text);
    canvas.SetTextStyle(saved);
    return true;
}
