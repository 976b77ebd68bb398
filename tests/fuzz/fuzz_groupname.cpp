// Typed texts the watch-list dialogs judge or search with: the group-name
// rule must end on any bytes (invalid UTF-8, NULs, joined emoji) with one of
// its three answers, and the stock match must take any text.
#include "fuzzcheck.h"
#include "source/dialogs/addgroupui.h"
#include "source/market/stockmatch.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void FillTable()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    const char* rows[][2] = {{"2330", "晶元電"}, {"2303", "聯華電"}, {"0050", "元台五十"}, {"6488", "興櫃科"}};
    int id = 1;
    for (const auto& row : rows) {
        auto* stock = new StockPreset;
        stock->SetId(id++);
        stock->StockNo = row[0];
        stock->Name = row[1];
        stock->IsListed = 1;
        StockPreset::Table().Add(stock);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FillTable();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AddGroupUI::NameCheck check = AddGroupUI::CheckName(text);
    Check(check == AddGroupUI::kNameOk || check == AddGroupUI::kNameEmpty || check == AddGroupUI::kNameBadCharacter);
    Check((check == AddGroupUI::kNameEmpty) == text.empty());
    for (const std::string& row : StockMatch::Find(text))
        Check(row.find(' ') != std::string::npos);
    return 0;
}
