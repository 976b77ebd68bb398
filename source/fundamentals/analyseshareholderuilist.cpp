// The holder lists of the shareholder page: the top holders (page 1) and the
// insiders' holding details (page 2), their summary and their painting.
#include "source/fundamentals/analyseshareholderui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/flowcaption.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {


// The fields of one top holder, copied under the list's lock: a reply
// merges its second data set into the records in place on a worker.
struct HolderCopy {
    // BuildHolderPage fills these by position from a braced list, so a change of order here needs
    // the same change there.
    std::string month;
    std::string name;
    int32_t count = 0;
    float percent = 0.0f;
    std::string changeB;
    std::string changeA;
};

// The year and month of a "yyyy/mm" text; 0 when it does not scan.
int YearMonth(const std::string& text)
{
    int year = 0;
    int month = 0;
    // One number is enough: "2024/03" gives 202403, and "2024" alone gives 202400. Later months
    // compare larger.
    if (std::sscanf(text.c_str(), "%04d/%02d", &year, &month) < 1)
        return 0;
    return year * 100 + month;
}

// The largest increase and decrease of the month, and who is new.
struct MonthSummary {
    // Starts below anything Change lets through, so the first rise found is taken; decrease
    // mirrors this.
    float increase = -100000000.0f;
    std::string increaseName;
    std::string increaseText;
    bool hasIncrease = false;
    float decrease = 100000000.0f;
    std::string decreaseName;
    std::string decreaseText;
    bool hasDecrease = false;
    std::string newNames;
    // The latest month seen, as year * 100 + month; 0 while no record gave one.
    int yearMonth = 0;

    void Change(int change, const std::string& name, const std::string& text)
    {
        const float c = static_cast<float>(change);
        // The strict comparison keeps the first holder when two have the same change. A change of
        // 0 counts for neither side.
        if (change > 0 && c > increase) {
            increase = c;
            increaseName = name;
            increaseText = text;
            hasIncrease = true;
        } else if (change < 0 && c < decrease) {
            decrease = c;
            decreaseName = name;
            decreaseText = text;
            hasDecrease = true;
        }
    }
    void New(const std::string& name, int separatorId)
    {
        if (!newNames.empty())
            newNames += StringPreset::GetString(separatorId);
        newNames += name;
    }
    // firstId: the increase line's id; the others follow it.
    std::string Text(int firstId) const
    {
        // Without a month there is no sentence to form, and the caller gets an empty text to
        // append to.
        if (yearMonth == 0)
            return std::string();
        const int month = yearMonth % 100;
        // Five consecutive ids are used: firstId for a rise, +1 for none, +2 for a fall, +3 for
        // none, +4 for the new names. The string ids have to keep that order for both pages.
        std::string text = hasIncrease ? StringPreset::GetString(firstId, month, increaseName, increaseText)
                                       : StringPreset::GetString(firstId + 1, month);
        text += "<br>";
        text += hasDecrease ? StringPreset::GetString(firstId + 2, month, decreaseName, decreaseText)
                            : StringPreset::GetString(firstId + 3, month);
        text += "<br>";
        text += StringPreset::GetString(firstId + 4, month) + newNames;
        return text;
    }
};

} // namespace

void AnalyseShareholderUI::ClearListItems() { listItems_.clear(); }

// Takes over the item and appends it below the rows so far. y is the running height of the list:
// it becomes the item's Y and then grows by the row's height.
void AnalyseShareholderUI::AddHolderItem(const std::string& name, std::unique_ptr<HolderListItem> item, int& y)
{
    if (nameViewer_) {
        // The name is put between tags, so the caller has to escape it first; the layout's height
        // is read after Load.
        FlowCaption::Load(nameViewer_, item->NameDocument.get(), {"<center>" + name + "</center>"});
        item->TextHeight = item->NameDocument->contentHeight;
    }
    // A name of 36 pixels beside a label of 24 makes a row of 36, so a wrapped name doesn't run
    // into the next row.
    item->RowHeight = std::max(item->TextHeight, itemLabels_[0] ? itemLabels_[0]->Height : 0);
    item->Y = y;
    y += item->RowHeight;
    listItems_.push_back(std::move(item));
}

void AnalyseShareholderUI::BuildHolderPage()
{
    // The old rows go first, so page 0 ends with an empty list.
    ClearListItems();
    int y = 0;
    const int page = GetPage();
    GameCenter* center = GameCenter::Get();
    const std::string newWord = StringPreset::GetString(StringId::kNewHolder);
    MonthSummary summary;
    std::string text;
    // Page 1 has the name in the first column and page 2 in the second. The title's widths and the
    // two controls' Left are set together, so that headings and cells stay in line.
    if (page == 1 && listTitle_ && nameViewer_ && itemLabels_[1]) {
        auto& widths = listTitle_->ColumnWidths();
        if (widths.size() >= 2) {
            widths[0] = nameViewer_->Width;
            widths[1] = itemLabels_[1]->Width;
        }
        nameViewer_->Left = listTitle_->Left;
        itemLabels_[1]->Left = nameViewer_->Left + nameViewer_->Width;
    } else if (page == 2 && listTitle_ && nameViewer_ && itemLabels_[1]) {
        auto& widths = listTitle_->ColumnWidths();
        if (widths.size() >= 2) {
            widths[1] = nameViewer_->Width;
            widths[0] = itemLabels_[1]->Width;
        }
        itemLabels_[1]->Left = listTitle_->Left;
        nameViewer_->Left = itemLabels_[1]->Left + itemLabels_[1]->Width;
    }
    if (page == 1 && center) {
        GCArray<GameCenter::ShareHolder>& list = center->ShareHolderList();
        for (uint32_t i = 0;; ++i) {
            HolderCopy h;
            {
                // The lock covers the copying alone; parsing, text building and layout below run
                // on the copy without it. Leaving the loop by break releases it too.
                CS_Lock::Guard guard(list.Lock());
                RefPtr<GameCenter::ShareHolder> record = list.Get(i);
                if (!record)
                    break;
                h = {record->text0, record->text1, record->value3, record->value5, record->textB4, record->textA4};
            }
            summary.yearMonth = std::max(summary.yearMonth, YearMonth(h.month));
            const std::string name = CMessageBoxUI::EscapeMarkup(h.name);
            // A holder counts as new when the data carries this word in place of a figure;
            // otherwise the text is parsed for the comparison.
            if (h.changeA != newWord) {
                int change = 0;
                ParseValue<int>(h.changeA, &change);
                summary.Change(change, name, CMessageBoxUI::EscapeMarkup(h.changeA));
            } else {
                summary.New(name, StringId::kHolderNameSeparator);
            }
            auto item = std::make_unique<HolderListItem>();
            item->Texts[0] = StringPreset::GetString(StringId::kFormatInt, h.count);
            item->Texts[1] = StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(h.percent));
            item->Texts[2] = h.changeB;
            item->Texts[3] = h.changeA;
            // Cells 2 and 3 hold the changes and are coloured by sign; the count and the
            // percentage keep the item's initial colours.
            for (int j = 2; j < 4; ++j) {
                // A holder new to the list has no change: its cell says so in
                // white rather than showing the data centre's word, which is
                // also the name of a broker group.
                if (item->Texts[j] == newWord) {
                    item->Texts[j] = StringPreset::GetString(StringId::kNewHolderMark);
                    continue;
                }
                float value = 0.0f;
                ParseValue<float>(item->Texts[j], &value);
                item->TextColors[j] = PriceColor(0.0f, value);
            }
            AddHolderItem(name, std::move(item), y);
        }
        text = summary.Text(StringId::kHolderChangesFirst);
    } else if (page == 2 && center) {
        GCArray<GameCenter::SupervisorDetail>& list = center->SupervisorDetailList();
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::SupervisorDetail> record = list.Get(i);
            if (!record)
                break;
            summary.yearMonth = std::max(summary.yearMonth, record->yearMonth);
            const std::string name = CMessageBoxUI::EscapeMarkup(record->text2);
            // When placeholder7 is set the insider is listed as new and value7 takes no part in
            // the comparison. The text drops the sign, because Text already picks separate
            // sentences for rises and falls.
            if (!record->placeholder7)
                summary.Change(record->value7, name, std::to_string(std::llabs(record->value7)));
            else
                summary.New(name, StringId::kInsiderNameSeparator);
            auto item = std::make_unique<HolderListItem>();
            // Large enough for an int (11 characters), a float with two decimals (43) and the four
            // characters around them.
            char cell[96];
            item->Texts[0] = record->text1;
            std::snprintf(cell, sizeof cell, "%d\n(%.2f%%)", record->value3, static_cast<double>(record->value4));
            item->Texts[1] = cell;
            std::snprintf(cell, sizeof cell, "%d\n(%.2f%%)", record->value5, static_cast<double>(record->value6));
            item->Texts[2] = cell;
            // The holding's change over the pledge's: each in its own sign's colour.
            item->Texts[3] = std::to_string(record->value7);
            item->TextColors[3] = PriceColor(0.0f, static_cast<float>(record->value7));
            // A non-empty second line makes DrawListPanel paint this cell in two passes.
            item->SecondLines[3] = std::to_string(record->value8);
            item->SecondColors[3] = PriceColor(0.0f, static_cast<float>(record->value8));
            AddHolderItem(name, std::move(item), y);
        }
        text = summary.Text(StringId::kInsiderChangesFirst);
    }
    if (page != 0) {
        // Also true when the page has no records; the text is then this note alone.
        if (summary.newNames.empty())
            text += StringPreset::GetString(StringId::kNoNewHolder);
        if (top10Viewer_) {
            top10Viewer_->Document.Clear();
            top10Viewer_->Document.Add("<b>");
            top10Viewer_->Document.Add(text);
            top10Viewer_->Document.Add("</b>");
            top10Viewer_->LoadDocument();
        }
    }
    if (listScrollBar_) {
        // Rows of 900 in a panel of 600 leave 300 to scroll; a list that fits gives 0 rather than
        // a negative range.
        listScrollBar_->Max = std::max(0, y - (listPanel_ ? listPanel_->Height : 0));
        listScrollBar_->Position = 0;
    }
}

// One viewer and one set of labels serve as stamps for the rows: they are loaded with an item's
// texts and painted shifted by dy.
void AnalyseShareholderUI::DrawListPanel(Control*)
{
    const int position = listScrollBar_ ? listScrollBar_->Position : 0;
    const int labelHeight = itemLabels_[0] ? itemLabels_[0]->Height : 0;
    for (const std::unique_ptr<HolderListItem>& item : listItems_) {
        const int dy = item->Y - position;
        if (nameViewer_) {
            const int height = nameViewer_->Height;
            // The viewer is shared by the rows, so its own height is put back after the paint.
            nameViewer_->Height = item->RowHeight;
            const int shift = item->TextHeight < item->RowHeight ? (item->RowHeight - item->TextHeight) / 2 : 0;
            FlowCaption::Paint(nameViewer_, item->NameDocument.get(), nameViewer_->Top + dy + shift);
            nameViewer_->Height = height;
        }
        const int shift = labelHeight < item->RowHeight ? (item->RowHeight - labelHeight) / 2 : 0;
        for (int j = 0; j < 4; ++j) {
            // Label 0 serves for heights; the cells use labels 1 to 4.
            Label* label = itemLabels_[j + 1];
            if (!label)
                continue;
            if (item->SecondLines[j].empty()) {
                label->Font.textColor = item->TextColors[j];
                label->Caption = item->Texts[j];
                PaintControlMoved(label, 0, dy + shift);
                continue;
            }
            // Two passes over the same two-line layout, each line in its own
            // colour, the other line a blank of the same height.
            const Color own = label->Font.textColor;
            label->Font.textColor = item->TextColors[j];
            label->Caption = item->Texts[j] + "\n ";
            PaintControlMoved(label, 0, dy + shift);
            label->Font.textColor = item->SecondColors[j];
            label->Caption = " \n" + item->SecondLines[j];
            PaintControlMoved(label, 0, dy + shift);
            label->Font.textColor = own;
        }
        PaintControlMoved(listLinePanel_, 0, item->RowHeight + dy);
    }
}

bool AnalyseShareholderUI::DrawListTitleItem(Control* list, int item, const ShapeRect& rect)
{
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || item < 0)
        return false;
    // Both title texts live in the one list box: page 1 takes its Headers, another page its Items.
    const std::vector<std::string>& texts = GetPage() == 1 ? box->Headers : box->Items;
    // Negative items are gone by now, so the cast can't turn one into a huge index.
    if (static_cast<size_t>(item) >= texts.size())
        return false;
    DrawSplitText(box, texts[static_cast<size_t>(item)], rect);
    return true;
}
