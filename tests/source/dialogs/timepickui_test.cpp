// The date-range picker on its layout (media/timepickui.xml): the month
// grids, which days can be picked, stepping each calendar, pressing days,
// OK and cancel, and bars that give no usable month.
#include "pickerfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/dialogs/timepickui.h"
#include "support/taiwantime.h"

namespace {

using Side = TimePickUI::Side;

class TimePickTest : public PickerFixture {
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        parent = OpenParent(false);
        picker = OpenChild<TimePickUI>(parent);
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2025, 3, 14, 10));
    }
    void TearDown() override
    {
        Clock::SetManual(false);
        PickerFixture::TearDown();
    }

    Label* LabelOf(const char* name) { return dynamic_cast<Label*>(Named(picker, name)); }
    Control* Button(const char* name) { return Named(picker, name); }

    // Presses the middle of a day's cell on one side; false when the day
    // has no cell.
    bool PressDay(Side side, int day)
    {
        for (const TimePickUI::DayCell& cell : picker->GetCells(side)) {
            if (cell.day != day)
                continue;
            Control* panel = picker->GetPanel(side);
            panel->handlers.onMouseDown(panel, 0, cell.x + cell.width / 2, cell.y + cell.height / 2);
            return true;
        }
        return false;
    }
    std::vector<int> EnabledDays(Side side) const
    {
        std::vector<int> days;
        for (const TimePickUI::DayCell& cell : picker->GetCells(side))
            if (cell.enabled)
                days.push_back(cell.day);
        return days;
    }

    TestScreen* parent = nullptr;
    TimePickUI* picker = nullptr;
};

TEST_F(TimePickTest, MonthsLayOutSundayFirstWithTheTemplatesCells)
{
    Control* day = Named(picker, "DateButton");
    const int w = day->Width;
    const int h = day->Height;
    struct Case {
        int year, month, days, firstColumn;
    } cases[] = {
        {2024, 2, 29, 4},  // a leap February starting on a Thursday
        {2023, 2, 28, 3},
        {2024, 6, 30, 6},  // starts on a Saturday
        {2024, 9, 30, 0},  // starts on a Sunday
        {2000, 2, 29, 2},
        {1900, 2, 28, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month));
        picker->SetDateRange({DayBar(c.year, c.month, 1)});
        const auto& cells = picker->GetCells(TimePickUI::kStart);
        ASSERT_EQ(cells.size(), size_t(c.days));
        EXPECT_EQ(cells[0].x, c.firstColumn * w);
        EXPECT_EQ(cells[0].y, 0);
        EXPECT_EQ(cells[0].text, "1");
        for (size_t i = 0; i < cells.size(); ++i) {
            const int column = int((c.firstColumn + i) % 7);
            const int row = int((c.firstColumn + i) / 7);
            EXPECT_EQ(cells[i].x, column * w) << i;
            EXPECT_EQ(cells[i].y, row * h) << i;
            EXPECT_EQ(cells[i].width, w);
            EXPECT_EQ(cells[i].height, h);
            EXPECT_EQ(cells[i].day, int(i) + 1);
        }
        EXPECT_EQ(picker->GetCells(TimePickUI::kEnd).size(), cells.size());
    }
    // June 2024: day 1 in the last column, day 2 at the start of the next row.
    picker->SetDateRange({DayBar(2024, 6, 3)});
    const auto& june = picker->GetCells(TimePickUI::kStart);
    EXPECT_EQ(june[1].x, 0);
    EXPECT_EQ(june[1].y, h);
    EXPECT_EQ(LabelOf("StartLabel")->Caption, "2024年6月");
}

TEST_F(TimePickTest, OnlyDaysWithABarCanBePickedAndBothOpenOnTheLastBarsMonth)
{
    // The first bar's month does not matter; keys may carry a time after the date.
    std::vector<KLineBar> bars = {DayBar(2023, 11, 30), DayBar(2024, 1, 2), DayBar(2024, 1, 3), DayBar(2024, 1, 31)};
    bars[2].texts[0] += "1330";
    picker->SetDateRange(bars);
    for (Side side : {TimePickUI::kStart, TimePickUI::kEnd}) {
        EXPECT_EQ(picker->GetYear(side), 2024);
        EXPECT_EQ(picker->GetMonth(side), 1);
        EXPECT_EQ(EnabledDays(side), (std::vector<int>{2, 3, 31}));
    }
    // A press on a day without a bar, or beside every cell, changes nothing.
    ASSERT_TRUE(PressDay(TimePickUI::kStart, 4));
    Control* start = picker->GetPanel(TimePickUI::kStart);
    start->handlers.onMouseDown(start, 0, 5000, 5000);
    EXPECT_EQ(picker->GetStartDate(), "");
    EXPECT_EQ(LabelOf("CurrStartLabel")->Caption, LabelOf("CurrStartLabel")->Hint);
    // A press on a cell's very edge is outside it.
    const TimePickUI::DayCell& second = picker->GetCells(TimePickUI::kStart)[1];
    start->handlers.onMouseDown(start, 0, second.x, second.y + 1);
    EXPECT_EQ(picker->GetStartDate(), "");
    ASSERT_TRUE(PressDay(TimePickUI::kStart, 3));
    EXPECT_EQ(picker->GetStartDate(), "20240103");
    EXPECT_EQ(LabelOf("CurrStartLabel")->Caption, "2024/01/03");
    EXPECT_EQ(picker->GetEndDate(), "");
}

TEST_F(TimePickTest, TheCalendarsStepIndependentlyAcrossYearsAndKeepTheirChoice)
{
    picker->SetDateRange({DayBar(2023, 12, 29), DayBar(2024, 1, 5)});
    ASSERT_TRUE(PressDay(TimePickUI::kEnd, 5));
    picker->OnMinusButton(Button("MinusButton0"));
    EXPECT_EQ(picker->GetYear(TimePickUI::kStart), 2023);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kStart), 12);
    EXPECT_EQ(LabelOf("StartLabel")->Caption, "2023年12月");
    EXPECT_EQ(EnabledDays(TimePickUI::kStart), std::vector<int>{29});
    EXPECT_EQ(picker->GetMonth(TimePickUI::kEnd), 1);
    EXPECT_EQ(LabelOf("EndLabel")->Caption, "2024年1月");
    ASSERT_TRUE(PressDay(TimePickUI::kStart, 29));
    // The end calendar leaves January; its choice stays.
    for (int i = 0; i < 12; ++i)
        picker->OnPlusButton(Button("PlusButton1"));
    EXPECT_EQ(picker->GetYear(TimePickUI::kEnd), 2025);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kEnd), 1);
    EXPECT_TRUE(EnabledDays(TimePickUI::kEnd).empty());
    picker->OnMinusButton(Button("MinusButton1"));
    EXPECT_EQ(picker->GetYear(TimePickUI::kEnd), 2024);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kEnd), 12);
    EXPECT_EQ(picker->GetStartDate(), "20231229");
    EXPECT_EQ(picker->GetEndDate(), "20240105");
    // Plus from December of the start side goes to January of the next year.
    picker->OnPlusButton(Button("PlusButton0"));
    EXPECT_EQ(picker->GetYear(TimePickUI::kStart), 2024);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kStart), 1);
    // The buttons are wired to their sides.
    Button("PlusButton0")->OnClick();
    EXPECT_EQ(picker->GetMonth(TimePickUI::kStart), 2);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kEnd), 12);
}

TEST_F(TimePickTest, OkNeedsBothDatesAndReturnsThemInOrder)
{
    struct Case {
        int start, end;  // 0: none picked
        bool closes;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 0, false, "", ""},
        {10, 0, false, "20240510", ""},
        {0, 10, false, "", "20240510"},
        {6, 20, true, "20240506", "20240520"},
        {20, 6, true, "20240506", "20240520"},  // picked the wrong way round
        {13, 13, true, "20240513", "20240513"},
    };
    std::vector<KLineBar> bars;
    for (int day : {6, 10, 13, 20})
        bars.push_back(DayBar(2024, 5, day));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        picker->SetDateRange(bars);
        picker->ShowModal(true);
        if (c.start)
            PressDay(TimePickUI::kStart, c.start);
        if (c.end)
            PressDay(TimePickUI::kEnd, c.end);
        Button("OkButton")->OnClick();
        EXPECT_EQ(picker->IsVisible(), !c.closes);
        EXPECT_EQ(picker->GetStartDate(), c.first);
        EXPECT_EQ(picker->GetEndDate(), c.last);
        if (c.closes)
            EXPECT_EQ(picker->GetResult(), UI::kResultOk);
        else
            picker->SetVisible(false);
    }
    picker->SetDateRange(bars);
    picker->ShowModal(true);
    PressDay(TimePickUI::kStart, 6);
    Button("CancelButton")->OnClick();
    EXPECT_FALSE(picker->IsVisible());
    EXPECT_EQ(picker->GetResult(), UI::kResultCancel);
    // A new range forgets the choice and shows the placeholders again.
    picker->SetDateRange(bars);
    EXPECT_EQ(picker->GetStartDate(), "");
    EXPECT_EQ(picker->GetEndDate(), "");
    EXPECT_EQ(LabelOf("CurrStartLabel")->Caption, "開始日期");
    EXPECT_EQ(LabelOf("CurrEndLabel")->Caption, "結束日期");
}

TEST_F(TimePickTest, ShowingSplitsEachHeaderIntoSevenEqualColumns)
{
    auto* start = dynamic_cast<ListBox*>(Named(picker, "StartListBox"));
    auto* end = dynamic_cast<ListBox*>(Named(picker, "EndListBox"));
    start->Width = 430;  // not a multiple of seven
    picker->SetDateRange({DayBar(2024, 5, 6)});
    picker->ShowModal(true);
    EXPECT_EQ(start->ColumnWidths(), std::vector<int32_t>(7, 430 / 7));
    EXPECT_EQ(end->ColumnWidths(), std::vector<int32_t>(7, end->Width / 7));
    EXPECT_EQ(start->Headers, (std::vector<std::string>{"日", "一", "二", "三", "四", "五", "六"}));
    // Activation leaves the choice alone.
    PressDay(TimePickUI::kStart, 6);
    picker->OnActivate(true);
    EXPECT_EQ(picker->GetStartDate(), "20240506");
}

TEST_F(TimePickTest, BarsWithoutAUsableMonthShowTheCurrentTaiwanMonthWithNothingToPick)
{
    KLineBar shortKey = DayBar(2024, 5, 6);
    shortKey.texts[4] = "2024/5";
    KLineBar monthZero = DayBar(2024, 5, 6);
    monthZero.texts[4] = "2024/00/06";
    KLineBar monthThirteen = DayBar(2024, 5, 6);
    monthThirteen.texts[4] = "2024/13/06";
    KLineBar garbage = DayBar(2025, 3, 3);
    garbage.texts[4] = "\xff\x01zz/qq/rr";
    // The bars' own dates fall in the current month, which must not make them pickable.
    for (const auto& bars : std::vector<std::vector<KLineBar>>{
             {}, {shortKey}, {monthZero}, {monthThirteen}, {DayBar(2025, 3, 3), garbage}}) {
        picker->SetDateRange(bars);
        for (Side side : {TimePickUI::kStart, TimePickUI::kEnd}) {
            EXPECT_EQ(picker->GetYear(side), 2025);
            EXPECT_EQ(picker->GetMonth(side), 3);
            EXPECT_EQ(picker->GetCells(side).size(), 31u);
            EXPECT_TRUE(EnabledDays(side).empty());
        }
        PressDay(TimePickUI::kStart, 3);
        EXPECT_EQ(picker->GetStartDate(), "");
    }
    // Ten thousand bars of garbage keys, stepping far in both directions.
    std::vector<KLineBar> bars(10000);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].texts[0] = std::string(i % 11, char('0' + i % 10));
        bars[i].texts[4] = std::string(i % 13, char(i % 256));
    }
    bars.back().texts[4] = "2024/02/30";
    picker->SetDateRange(bars);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kStart), 2);
    for (int i = 0; i < 30; ++i) {
        picker->OnMinusButton(Button("MinusButton0"));
        picker->OnPlusButton(Button("PlusButton1"));
    }
    EXPECT_EQ(picker->GetYear(TimePickUI::kStart), 2021);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kStart), 8);
    EXPECT_EQ(picker->GetYear(TimePickUI::kEnd), 2026);
    EXPECT_EQ(picker->GetMonth(TimePickUI::kEnd), 8);
}

} // namespace
