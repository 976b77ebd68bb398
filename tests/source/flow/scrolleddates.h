#pragma once
// Zoomed in to the fewest rows and scrolled to each end and between, each
// period text a flow page writes under its price chart (a month where it
// turns) stands centred on a row drawn that carries it: texts written where
// their rows stand unscrolled would name other days.
#include "scrolledpicks.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/scalableviewui.h"
#include "support/recordingdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

// axisText(i): the period text row i carries, empty for none.
template <class AxisText>
void ExpectPeriodTextsUnderTheirRows(ScalableViewUI* page, int count, Control* chart, Label* date,
                                     RecordingDisplay& display, UIManager& manager, AxisText axisText)
{
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(date, nullptr);
    // Where the label writes a caption from its own place: the page moves it
    // under a row and paints it.
    std::map<std::string, std::pair<int, int>> offsets;
    for (int i = 0; i < count; ++i) {
        const std::string text = axisText(i);
        if (text.empty() || offsets.count(text))
            continue;
        const std::string caption = date->Caption;
        const int left = date->Left, top = date->Top;
        date->Left = 100;
        date->Top = 100;
        date->Caption = text;
        const size_t before = display.Calls().size();
        date->Paint();
        for (size_t k = before; k < display.Calls().size(); ++k)
            if (display.Calls()[k].op == "TextOut" && display.Calls()[k].ints.size() >= 2)
                offsets[text] = {display.Calls()[k].ints[0] - 100, display.Calls()[k].ints[1] - 100};
        date->Caption = caption;
        date->Left = left;
        date->Top = top;
        ASSERT_TRUE(offsets.count(text)) << text;
    }
    ASSERT_GE(offsets.size(), 3u);
    ForEachMovePosition(page, count, [&] {
        const size_t before = display.Calls().size();
        manager.Draw();
        const int strip = chart->Top + chart->Height;
        int written = 0;
        for (size_t k = before; k < display.Calls().size(); ++k) {
            const RecordingDisplay::Call& call = display.Calls()[k];
            const auto offset = offsets.find(call.text);
            if (call.op != "TextOut" || call.ints.size() < 2 || offset == offsets.end() ||
                call.ints[1] - offset->second.second != strip)
                continue;
            SCOPED_TRACE(call.text + " written at x " + std::to_string(call.ints[0]));
            ++written;
            bool under = false;
            for (int i = 0; i < count && !under; ++i) {
                if (axisText(i) != call.text)
                    continue;
                const float centre = (static_cast<float>(i) + 0.5f) * page->GetItemWidth() + page->GetScrollOffset();
                const float left = static_cast<float>(chart->Left) + centre - static_cast<float>(date->Width / 2);
                under = centre >= 0 && centre <= static_cast<float>(chart->Width) &&
                        std::fabs(static_cast<float>(call.ints[0] - offset->second.first) - left) <= 1.5f;
            }
            EXPECT_TRUE(under) << "under no row of the chart that carries it";
        }
        EXPECT_GE(written, 1);
    });
}
