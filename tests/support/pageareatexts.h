#pragma once
// The analysis pages in the narrower page area of a page frame beside the
// main frame's lists (the industry heat map, the broker grid), in the
// signed-in window: a page opened by its button's caption, the financial
// report's first charts filled with periods of their own, and the texts of
// one frame inside a control.
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/fundamentals/analysereportui.h"
#include "source/fundamentals/reportrow.h"
#include "source/lists/viewpageframeui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

class PageAreaTextsTest : public WindowTextsTest {
protected:
    // The frame's analysis page of the button with the caption, clicked with
    // 2330 chosen; null when there is no such button.
    CustomUI* ShowPageOf(ViewPageframeUI* frame, const std::string& caption)
    {
        if (!frame)
            return nullptr;
        frame->SelectStock("2330");
        Frames(2);
        Control* button = nullptr;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i)
            if (auto* b = dynamic_cast<Button*>(frame->GetPageButton(i)); b && b->Caption == caption)
                button = b;
        if (!button)
            return nullptr;
        if (button->handlers.onClick)
            button->handlers.onClick(button);
        else if (button->handlers.onMouseUp)
            button->handlers.onMouseUp(button, 0, 1, 1);
        else
            return nullptr;
        Frames(2);
        return frame->GetActivePage();
    }

    // Twelve months of revenue and twelve quarters of earnings, newest
    // first, in the report's first tab; the charts show the ten newest of
    // each as a refresh lays them out. The periods, as the captions show
    // them, are returned.
    static std::vector<std::string> FillReportCharts(AnalyseReportUI& report)
    {
        std::vector<std::string> periods;
        const char* panels[2] = {"ChartPanel0", "ChartPanel1"};
        for (int side = 0; side < 2; ++side) {
            std::vector<ReportRow> rows;
            for (int i = 0; i < 12; ++i) {
                ReportRow row;
                char period[16];
                if (side == 0)
                    std::snprintf(period, sizeof period, "%04d%02d", 2026 - (i + 3) / 12, 12 - (i + 3) % 12);
                else
                    std::snprintf(period, sizeof period, "%04d%02d", 2026 - i / 4, 12 - 3 * (i % 4));
                row.Period = period;
                for (int slot = 0; slot < ReportRow::kSlots; ++slot)
                    row.Values[slot] = 20.0 + 7.0 * ((i * 5 + slot) % 9) - (slot == 3 ? 30.0 : 0.0);
                rows.push_back(row);
                periods.push_back(period);
            }
            report.ReportRows[static_cast<size_t>(side)] = rows;
            const Control* panel = report.GetWidget(panels[side]);
            const int visible = std::min(static_cast<int>(rows.size()), AnalyseReportUI::kMaxColumns);
            const float step = panel ? static_cast<float>(panel->Width) / static_cast<float>(visible) : 0.0f;
            (side == 0 ? report.LeftVisible : report.RightVisible) = visible;
            (side == 0 ? report.LeftStep : report.RightStep) = step;
            if (auto* bar = dynamic_cast<ScrollBar*>(report.GetWidget(side == 0 ? "ScrollBar0" : "ScrollBar1"))) {
                bar->Max = static_cast<int>(rows.size()) - visible;
                bar->Position = bar->Max;
            }
        }
        report.UpdateSummaries();
        return periods;
    }

    // The texts of one frame whose centre lies inside the area and that
    // pass the filter.
    std::vector<ShapeDisplay::DrawnText> TextsIn(const ShapeRect& area,
                                                 const std::function<bool(const std::string&)>& mine)
    {
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            const int x = (t.box.left + t.box.right) / 2;
            const int y = (t.box.top + t.box.bottom) / 2;
            if (x >= area.left && x < area.right && y >= area.top && y < area.bottom && mine(t.text))
                texts.push_back(t);
        }
        return texts;
    }
    static ShapeRect AreaOf(const Control& control)
    {
        return ShapeRect(control.Left, control.Top, control.Left + control.Width, control.Top + control.Height);
    }
};
