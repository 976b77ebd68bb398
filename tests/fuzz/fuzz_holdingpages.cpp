// The holding pages built from any data-centre reply: the same body fills the
// weekly candles, the holding distribution, the insiders' records and
// details, both sets of top holders and the company profile, and the pages
// build their rows, axes, lists, summaries, cursor and hints from them. Keys
// too short for a date, month texts that do not scan, empty or huge figures,
// zero holders and long names must neither crash nor read past a text.
// Without a stock selected the pages ask for nothing and build at once.
//
// Input: byte 0 picks the thresholds (large: value mod 6, small: value / 6
// mod 6), byte 1 the cursor's pointer x and byte 2 the keys pressed, then the
// reply body as the data centre sends it.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "fuzzcheck.h"
#include "source/frame/customuimanager.h"
#include "source/frame/rtcontext.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/fundamentals/analysesupervisorui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presettables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

template <class T>
void Fill(GCArray<T>& list, MarkupNode& reply)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, "Data", false, allocator);
}

// Both data sets of the top holders read from every row.
void FillHolders(GCArray<GameCenter::ShareHolder>& list, MarkupNode& reply)
{
    list.Clear();
    for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
        auto* holder = new GameCenter::ShareHolder;
        holder->FromJsonB(*row);
        holder->FromJsonA(*row);
        list.Append(holder);
    }
}

Control* Named(UI& ui, const std::string& name)
{
    const YRObject* object = ui.GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

struct Pages {
    Pages()
    {
        if (chdir(MORV_SOURCE_DIR "/media") != 0)
            return;
        LoadStringPresets();
        GameCenter::SetMain(&center);
        manager.SetScreenSize(1920, 1080);
        shareholder = new AnalyseShareholderUI(nullptr);
        supervisor = new AnalyseSupervisorUI(nullptr);
        ready = shareholder->Open(false) && supervisor->Open(false);
        if (!ready)
            return;
        shareholder->SetVisible(true);
        supervisor->SetVisible(true);
    }
    GameCenter center{nullptr};
    CustomUIManager manager;
    AnalyseShareholderUI* shareholder = nullptr;
    AnalyseSupervisorUI* supervisor = nullptr;
    bool ready = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 200000)
        return 0;
    static Pages pages;
    if (!pages.ready)
        return 0;
    GameCenter& center = pages.center;
    AnalyseShareholderUI& page = *pages.shareholder;
    MarkupNode reply;
    if (!JsonDocument(&reply).Parse(std::string(reinterpret_cast<const char*>(data) + 3, size - 3)))
        return 0;
    Fill(center.CandleList(GameCenter::kCandleWeek), reply);
    Fill(center.HoldingDistributionList(), reply);
    Fill(center.SupervisorList(), reply);
    Fill(center.SupervisorDetailList(), reply);
    Fill(center.BasicDataList(), reply);
    FillHolders(center.ShareHolderList(), reply);

    // Page 0 with the thresholds of the input, then the chain as it runs.
    page.OnPageClick(Named(page, "PageButton0"));
    page.OnMajorClick(Named(page, "MajorButton" + std::to_string(data[0] % 6)));
    page.OnMinorClick(Named(page, "MinorButton" + std::to_string(data[0] / 6 % 6)));
    for (int i = 0; i < 4; ++i)
        page.Update(0.02f);
    const auto& rows = page.GetWeekRows();
    // An empty distribution keeps the rows of the reply before.
    if (center.HoldingDistributionList().Count() > 0)
        Check(rows.size() <= static_cast<size_t>(center.CandleList(GameCenter::kCandleWeek).Count()));
    for (const auto& row : rows)
        Check(row.Key.size() >= 8);
    Check(page.GetVisibleWeeks() >= 0 && page.GetVisibleWeeks() <= AnalyseShareholderUI::kWeeksShown);
    Check(page.GetVisibleWeeks() <= static_cast<int>(rows.size()) || rows.empty());
    const auto* list = dynamic_cast<ListBox*>(Named(page, "DistribListBox"));
    Check(list && list->Items.size() == (rows.empty() ? 0 : 6 * (rows.size() - 1)));

    // The cursor at the input's x, moved by its keys, then a rebuild under it.
    Control* ratio = Named(page, "RatioPanel");
    page.OnChartDoubleClick(ratio, 0, static_cast<int>(data[1]) * 8 - 64, 1);
    for (int k = 0; k < 8; ++k) {
        bool handled = false;
        page.OnEvent(UIEvent(RTContext::kEventKeyDown, (data[2] >> k) & 1 ? 39 : 37, 0, nullptr),
                     &handled);
    }
    page.BuildWeekRows();
    page.Update(0.02f);
    if (page.IsCursorOn()) {
        Check(page.GetCursorIndex() >= 0 && page.GetCursorIndex() < page.GetVisibleWeeks());
    }

    // The holder lists of pages 1 and 2.
    page.OnPageClick(Named(page, "PageButton1"));
    Check(page.GetListItems().size() == static_cast<size_t>(center.ShareHolderList().Count()));
    page.OnPageClick(Named(page, "PageButton2"));
    Check(page.GetListItems().size() == static_cast<size_t>(center.SupervisorDetailList().Count()));

    // The directors' holdings and the profile.
    AnalyseSupervisorUI& supervisor = *pages.supervisor;
    supervisor.BuildHoldings();
    supervisor.BuildProfile();
    Check(supervisor.GetSlices().empty() || supervisor.GetSlices().size() == AnalyseSupervisorUI::kSlices);
    Check(!supervisor.GetEntries().empty());
    return 0;
}
