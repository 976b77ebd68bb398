/*
 * Lets the user name a broker branch by typing or by tapping a row. Both routes end as text in the
 * edit, and Confirm takes the branch code from there alone. SelectTab is where rows_ is rebuilt:
 * on each showing, on a tab click and after a favourite toggle. It also forgets the pressed row,
 * which is an index into rows_. Row tops are stored unscrolled, and both RowAt and PaintRows
 * subtract the scroll position, so the two must change together. The result text is cleared on
 * showing, not on closing, so it can still be read after the dialog has gone.
 */
#include "source/lists/brokersearchui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/searchdropdown.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/lists/rowstamp.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <string>

BrokerSearchUI::BrokerSearchUI() : CustomUI("BrokerSearchUI") {}

BrokerSearchUI::~BrokerSearchUI() = default;

std::unique_ptr<UI> BrokerSearchUI::CreateInstance() const { return std::make_unique<BrokerSearchUI>(); }

void BrokerSearchUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    listPanel_ = Bind("BrokerListPanel");
    if (listPanel_) {
        listPanel_->handlers.onMouseDown = ControlHandlers::Bind(this, &BrokerSearchUI::OnListPress);
        listPanel_->handlers.onMouseUp = ControlHandlers::Bind(this, &BrokerSearchUI::OnListRelease);
        // Confirm reads the edit and not the row under the pointer, so a double click relies on
        // the text that a release on the row has put there.
        listPanel_->handlers.onDoubleClick = [this](Control*, int, int, int) { Confirm(); };
        listPanel_->handlers.onPaint = ControlHandlers::Bind(this, &BrokerSearchUI::PaintRows);
    }
    lineTemplate_ = HiddenWidget("LinePanel");
    addTemplate_ = HiddenWidget<Button>("AddButton");
    nameTemplate_ = HiddenWidget("NameLabel");
    resultList_ = Bind<ListBox>("SearchListBox");
    if (resultList_)
        resultList_->handlers.onMouseDown = [this](Control*, int, int, int) { PickMatch(); };
    edit_ = Bind<Edit>("BrokerEdit");
    if (edit_) {
        edit_->handlers.onKeyDown = ControlHandlers::Bind(this, &BrokerSearchUI::OnEditKey);
        edit_->handlers.onChange = [this](Control*) { Search(); };
    }
    okButton_ = Bind("OkButton");
    if (okButton_)
        okButton_->handlers.onClick = [this](Control*) { Confirm(); };
    cancelButton_ = Bind("CancelButton");
    if (cancelButton_)
        cancelButton_->handlers.onClick = [this](Control*) {
            SetResult(kResultCancel);
            SetVisible(false);
        };
    for (int i = 0; i < 2; ++i)
        if ((tabButtons_[i] = Bind<Button>("FuncButton" + std::to_string(i))))
            tabButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &BrokerSearchUI::SelectTab);
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    // The whole layout is the dialog, not only its board.
    if (context)
        context->Anchor = GetProject().FindObject("BasePanel");
    if (resultList_)
        RegisterWheelPanel(resultList_, resultList_->GetVScrollBar());
    if (listPanel_ && scrollBar_)
        RegisterWheelPanel(listPanel_, scrollBar_);
}

void BrokerSearchUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Emptying the edit does not close the drop-down: Search returns at once on empty text and
    // leaves the list as it was. That is why the list is hidden separately below.
    if (edit_)
        edit_->SetText(std::string());
    resultText_.clear();
    if (resultList_)
        resultList_->Hide();
    // Passing the current tab's own button keeps tab_ and reads the profile's lists afresh.
    SelectTab(tabButtons_[tab_]);
}

void BrokerSearchUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
}

// ---- the tabs ----

void BrokerSearchUI::SelectTab(Control* button)
{
    // The two buttons work as a radio pair. A null or foreign control leaves both up and tab_
    // unchanged, and the rows are then rebuilt for the old tab.
    for (int i = 0; i < 2; ++i) {
        if (!tabButtons_[i])
            continue;
        tabButtons_[i]->Down = button && tabButtons_[i] == button;
        if (tabButtons_[i]->Down)
            tab_ = i;
    }
    rows_.clear();
    pressedRow_ = -1;
    // The row pitch is the line widget's distance from the panel's top in the layout: a panel at
    // 100 and a line at 130 give 30. Without either widget it is 0, and RowAt can then hit no row.
    const int height = lineTemplate_ && listPanel_ ? lineTemplate_->Top - listPanel_->Top : 0;
    std::vector<std::string> source;
    UserProfile* profile = UserProfile::Get();
    if (profile) {
        // The lock covers only the copying; the loop below works on the copy.
        CS_Lock::Guard guard(profile->lock);
        source = tab_ == kTabRecent ? profile->SearchBrokerHistory : profile->FavoriteBrokers;
    }
    const size_t shown = std::min(source.size(), kRecentSize);
    int32_t offset = 0;
    // The newest code stands last, so the walk runs backward: of 12 codes it takes indices 11 down
    // to 2. A code missing from the broker table leaves no gap between rows, but it still uses up
    // one of the ten places.
    for (size_t i = 0; i < shown; ++i) {
        const std::string& code = source[source.size() - 1 - i];
        const BrokerPreset* broker = BrokerPreset::Find(code);
        if (!broker)
            continue;
        ResultRow row;
        row.top = offset;
        row.height = height;
        row.code = code;
        row.name = broker->Name;
        row.favourite = tab_ == kTabFavourites || (profile && profile->IsFavoriteBroker(code));
        rows_.push_back(std::move(row));
        offset += height;
    }
    if (scrollBar_ && listPanel_) {
        // Ten rows of 30 in a panel of 200 give 300 - 200 = 100. Rows that fit give 0, not a
        // negative range.
        scrollBar_->Max = std::max(offset, listPanel_->Height) - listPanel_->Height;
        scrollBar_->Position = 0;
    }
}

// ---- the drop-down ----

std::vector<std::string> BrokerSearchUI::FindMatches(const std::string& text)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    // The first byte alone decides: "92" is compared with the start of each code, while text that
    // starts otherwise is looked for anywhere in the name.
    const bool byCode = text[0] >= '0' && text[0] <= '9';
    BrokerPreset::Table().ForEach([&](BasePreset* record) {
        if (record->TypeId() != BrokerPreset::kTypeId)
            return true;
        const auto* broker = static_cast<const BrokerPreset*>(record);
        const bool match = byCode ? broker->CodeNo.compare(0, text.size(), text) == 0 && broker->CodeNo.size() >= text.size()
                                  : broker->Name.find(text) != std::string::npos;
        if (match)
            items.push_back(broker->CodeNo + " " + broker->Name);
        return true;
    });
    return items;
}

void BrokerSearchUI::Search()
{
    if (!edit_ || !resultList_ || edit_->GetText().empty())
        return;
    const int room = listPanel_ ? listPanel_->Height : INT32_MAX;
    SearchDropDown::ShowMatches(resultList_, FindMatches(edit_->GetText()), room);
}

void BrokerSearchUI::OnEditKey(Control*, int key)
{
    SearchDropDown::OnEditKey(resultList_, edit_, key, [this] { Confirm(); });
}

void BrokerSearchUI::PickMatch() { SearchDropDown::PickInto(resultList_, edit_); }

// An empty or unknown code changes nothing and leaves the dialog open.
void BrokerSearchUI::Confirm()
{
    const std::string code = SearchDropDown::TypedCode(edit_);
    const BrokerPreset* broker = code.empty() ? nullptr : BrokerPreset::Find(code);
    if (!broker)
        return;
    const std::string name = broker->Name;
    if (UserProfile* profile = UserProfile::Get())
        profile->RememberRecent(&UserProfile::SearchBrokerHistory, code, kRecentSize);
    // Set before the dialog hides, so that whatever reacts to the closing already finds the text.
    resultText_ = code + " " + name;
    SetResult(kResultOk);
    SetVisible(false);
}

// ---- the rows ----

const BrokerSearchUI::ResultRow* BrokerSearchUI::RowAt(int x, int y) const
{
    if (!listPanel_ || x <= 0 || x >= listPanel_->Width)
        return nullptr;
    const int scroll = scrollBar_ ? scrollBar_->Position : 0;
    // Strict edges leave the border between two rows to neither: with a pitch of 30, y = 30 hits
    // no row. The returned pointer leads into rows_ and is valid only until the next SelectTab.
    for (const ResultRow& row : rows_) {
        const int top = row.top - scroll;
        if (y > top && y < top + row.height)
            return &row;
    }
    return nullptr;
}

void BrokerSearchUI::OnListPress(Control*, int, int x, int y)
{
    const ResultRow* row = RowAt(x, y);
    pressedRow_ = row ? static_cast<int>(row - rows_.data()) : -1;
}

void BrokerSearchUI::OnListRelease(Control* sender, int, int x, int y)
{
    const ResultRow* row = RowAt(x, y);
    const int index = row ? static_cast<int>(row - rows_.data()) : -1;
    // A release counts only on the row that was pressed, so a press that slides to another row
    // does nothing.
    if (index < 0 || index != pressedRow_)
        return;
    // The template's Left shares the panel's parent coordinates, while x counts from the panel's
    // own left edge.
    const int addLeft = addTemplate_ ? addTemplate_->Left - sender->Left : 0;
    const bool onAdd = addTemplate_ && x > addLeft && x < addLeft + addTemplate_->Width;
    if (!onAdd) {
        SearchDropDown::PutIntoEdit(edit_, row->code + " " + row->name);
        return;
    }
    // A copy: the toggle rebuilds the rows.
    const ResultRow chosen = *row;
    ToggleFavourite(chosen);
}

void BrokerSearchUI::ToggleFavourite(const ResultRow& row)
{
    UserProfile* profile = UserProfile::Get();
    if (profile && profile->SetFavoriteBroker(row.code, !row.favourite)) {
        // Kept at once: a favourite must survive a crash or a restart.
        profile->Save();
        ShowMessageBox(StringPreset::GetString(row.favourite ? StringId::kFavouriteRemoved : StringId::kFavouriteAdded),
                       "ok", MessageBoxRequest::kOk, 0, true);
    }
    // Runs even when the profile refused the change, so the rows show what the profile really
    // holds. On the favourites tab a removed branch disappears here.
    SelectTab(tabButtons_[tab_]);
}

void BrokerSearchUI::PaintRows(Control* panel)
{
    if (!panel)
        return;
    const int scroll = scrollBar_ ? scrollBar_->Position : 0;
    for (const ResultRow& row : rows_) {
        const int y = row.top - scroll;
        if (y >= panel->Height || y + row.height <= 0)
            continue;
        if (lineTemplate_) {
            RowStamp at(lineTemplate_, 0, y);
            lineTemplate_->Paint();
        }
        if (nameTemplate_) {
            RowStamp at(nameTemplate_, 0, y);
            RowStamp::PaintLabel(nameTemplate_, row.name, nullptr);
        }
        if (addTemplate_) {
            RowStamp at(addTemplate_, 0, y);
            // One button is drawn for all rows, so its state must be set anew before each paint.
            addTemplate_->Down = row.favourite;
            addTemplate_->Paint();
        }
    }
}
