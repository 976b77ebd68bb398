// Opening a screen: an XML layout project of 300 objects (panels, labels,
// buttons, check boxes, scroll bars) read from disk, every widget created and
// configured, then the project cleared for the next round.
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrproject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// A multiple of the five entries in kTypes, so each type fills 60 of the 300 objects. The load
// check and the items counter use the same number.
constexpr int kObjects = 300;
// Panel, label, button, check box, scroll bar.
constexpr int kTypes[] = {2, 10, 0, 4, 6};

// Built from the constants alone, with no random input, so every run loads the same text.
std::string Layout()
{
    std::string xml = "<?xml version='1.0'?>\r\n<YRProject>\r\n  <Objects>\r\n";
    for (int i = 0; i < kObjects; ++i) {
        const int type = kTypes[i % 5];
        const std::string n = std::to_string(i);
        xml += "    <Object>\r\n      <Name>Widget" + n + "</Name>\r\n      <Type>" + std::to_string(type) +
               "</Type>\r\n      <Property>\r\n";
        // Forty objects to a row, 20 apart, with rows 30 apart: object 299 gets Left 19 * 20 = 380
        // and Top 7 * 30 = 210. At 120 wide, neighbours in a row overlap.
        xml += "        <Left>" + std::to_string(i % 40 * 20) + "</Left>\r\n        <Top>" +
               std::to_string(i / 40 * 30) + "</Top>\r\n        <Width>120</Width>\r\n        <Height>24</Height>\r\n";
        xml += "        <Hint>hint " + n + "</Hint>\r\n        <Visible>true</Visible>\r\n";
        if (type == 2)
            xml += "        <Color>ff203040</Color>\r\n        <BevelStyle>BEVEL_RAISED</BevelStyle>\r\n";
        if (type == 10 || type == 0 || type == 4) {
            xml += "        <Caption>Caption " + n + "</Caption>\r\n";
            xml += "        <Font>\r\n          <Name>Noto Sans</Name>\r\n          <Size>16</Size>\r\n"
                   "          <Color>ff00ffff</Color>\r\n          <ShadowColor>ff000000</ShadowColor>\r\n"
                   "          <Flags>1</Flags>\r\n        </Font>\r\n";
        }
        if (type == 6)
            xml += "        <Orientation>VERTICAL</Orientation>\r\n        <Max>100</Max>\r\n"
                   "        <DragBar.Width>14</DragBar.Width>\r\n";
        xml += "      </Property>\r\n    </Object>\r\n";
    }
    xml += "  </Objects>\r\n</YRProject>\r\n";
    return xml;
}

void BM_LoadLayoutProject(benchmark::State& state)
{
    // The process id keeps two runs at the same time from sharing one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("layout_bench_" + std::to_string(::getpid()) + ".xml")).string();
    {
        // The inner scope closes the stream, and so flushes the text, before the first load opens
        // the path.
        std::ofstream out(path, std::ios::binary);
        out << Layout();
    }
    ControlManager manager;
    YRProject project(&manager);
    for (auto _ : state) {
        // A partial load counts as a failure too, so it is not timed as a quick success.
        if (!project.LoadXml(path) || project.ObjectCount() != kObjects) {
            state.SkipWithError("layout did not load");
            // Leaves only the loop, so the temporary file is still removed below.
            break;
        }
        // Runs inside the timed loop, so the figure covers clearing as well as loading.
        project.Clear();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadLayoutProject)->Unit(benchmark::kMillisecond);

}  // namespace
