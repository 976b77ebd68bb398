#include "source/lists/stocksearch.h"

#include "Vexo/widgets/listbox.h"

#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"

std::vector<std::string> StockSearch::Find(const std::string& text)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    const bool codeMode = text[0] >= '0' && text[0] <= '9';
    // ForEach leaves the table's shared walk alone, so a lookup made by
    // another screen in between cannot derail this one.
    StockPreset::Table().ForEach([&](BasePreset* record) {
        auto* stock = dynamic_cast<StockPreset*>(record);
        if (!stock || !stock->IsTradable())
            return true;
        // A prefix test, so a code shorter than the text never matches.
        const bool match =
            codeMode ? stock->StockNo.rfind(text, 0) == 0 : stock->Name.find(text) != std::string::npos;
        if (match)
            items.push_back(stock->StockNo + " " + stock->Name);
        return true;
    });
    return items;
}

std::string StockSearch::CodeOf(const std::string& item)
{
    const size_t blank = item.find(' ');
    return blank == std::string::npos ? item : item.substr(0, blank);
}

std::string StockSearch::ShowMatches(ListBox* list, const std::string& text)
{
    if (!list)
        return std::string();
    if (text.empty()) {
        list->Hide();
        return std::string();
    }
    list->SetItems(Find(text));
    list->RowIndex = -1;
    list->Show();
    return list->Items.size() == 1 ? list->Items.front() : std::string();
}

std::string StockSearch::SelectedItem(const ListBox* list)
{
    if (!list)
        return std::string();
    const int row = list->RowIndex;
    if (row < 0 || row >= static_cast<int>(list->Items.size()))
        return std::string();
    return list->Items[static_cast<size_t>(row)];
}
