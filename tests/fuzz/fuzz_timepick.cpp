// Chart bars handed to the date-range picker: any date keys (short, garbled,
// months out of range, not UTF-8) must open some month with 28 to 31 days in
// order, enable only days some bar carries, and survive stepping the months.
// Input: one bar per line, its date key, a TAB, its date-time key; the last
// byte says how often the months are built again.
#include "fuzzcheck.h"
#include "source/dialogs/timepickui.h"
#include "source/market/klinebar.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

void FillStrings()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    const struct {
        int id;
        const char* text;
    } rows[] = {{16, "%d"}, {102, "%d/%d"}, {107, "%04d/%02d/%02d"}, {108, "%04d%02d%02d"}};
    for (const auto& row : rows) {
        auto* text = new StringPreset;
        text->SetId(row.id);
        text->TextTC = row.text;
        StringPreset::Table().Add(text);
    }
}

void CheckSide(const TimePickUI& picker, TimePickUI::Side side, const std::set<std::string>& days)
{
    const std::vector<TimePickUI::DayCell>& cells = picker.GetCells(side);
    Check(cells.size() >= 28 && cells.size() <= 31);
    for (size_t i = 0; i < cells.size(); ++i) {
        Check(cells[i].day == int(i) + 1);
        if (!cells[i].enabled)
            continue;
        const std::string date = StringPreset::GetString(108, picker.GetYear(side), picker.GetMonth(side), cells[i].day);
        Check(days.count(date) == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FillStrings();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KLineBar> bars;
    std::set<std::string> days;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        KLineBar bar;
        bar.texts[0] = line.substr(0, tab);
        if (tab != std::string::npos)
            bar.texts[4] = line.substr(tab + 1);
        days.insert(bar.texts[0].substr(0, 8));
        bars.push_back(std::move(bar));
        start = end + 1;
    }
    TimePickUI picker;
    picker.SetDateRange(bars);
    CheckSide(picker, TimePickUI::kStart, days);
    CheckSide(picker, TimePickUI::kEnd, days);
    for (int month : {picker.GetMonth(TimePickUI::kStart), picker.GetMonth(TimePickUI::kEnd)})
        Check(month >= 1 && month <= 12);
    // Building the months again gives the same answers.
    const int steps = size ? data[size - 1] % 30 : 0;
    for (int i = 0; i < steps; ++i)
        picker.BuildCalendar(i % 2 ? TimePickUI::kEnd : TimePickUI::kStart);
    CheckSide(picker, TimePickUI::kStart, days);
    picker.OnOkButton(nullptr);
    Check(picker.GetStartDate().empty() && picker.GetEndDate().empty());
    return 0;
}
