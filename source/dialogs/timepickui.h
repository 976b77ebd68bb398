#pragma once
#include "source/frame/customui.h"
#include "source/market/klinebar.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class Label;
class ListBox;

// A modal pair of month calendars from which the user picks a start and an
// end date among the days the caller's chart has a bar on. The opener hands
// the bars over (SetDateRange), shows the dialog modally and, on result 1,
// reads the two dates as "yyyymmdd" texts (string 108), start not after end.
// The days are stamped from the hidden "DateButton" template. Main thread
// only.
class TimePickUI : public CustomUI {
public:
    enum Side { kStart = 0, kEnd = 1 };

    struct DayCell {
        int x = 0;
        int width = 0;
        int y = 0;
        int height = 0;
        int day = 0;
        std::string text;
        bool enabled = false;
    };

    TimePickUI();
    ~TimePickUI() override;

    const char* GetClassName() const override { return "TimePickUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "timepickui.xml"; }

    // Copies the bars, forgets any choice and opens both calendars on the
    // last bar's month. Without a readable date there (no bars, a short or
    // garbled key) both show the current Taiwan month with no day to pick.
    void SetDateRange(const std::vector<KLineBar>& bars);
    const std::string& GetStartDate() const { return startDate_; }
    const std::string& GetEndDate() const { return endDate_; }

    int GetYear(Side side) const { return side == kStart ? startYear_ : endYear_; }
    int GetMonth(Side side) const { return side == kStart ? startMonth_ : endMonth_; }
    const std::vector<DayCell>& GetCells(Side side) const { return side == kStart ? startCells_ : endCells_; }
    Control* GetPanel(Side side) const { return side == kStart ? startPanel_ : endPanel_; }

    // Lays one side's month out in a Sunday-first grid of template-sized cells.
    void BuildCalendar(Side side);
    // Whether some bar's date key, cut to eight characters, is the date text.
    bool HasBarOn(const std::string& date) const;

    void PaintDays(Control* panel);
    void OnDayPress(Control* panel, int button, int x, int y);
    void OnMinusButton(Control* button);
    void OnPlusButton(Control* button);
    void OnOkButton(Control* button);
    void OnCancelButton(Control* button);

    void OnCreate(CreateContext* context) override;
    // The picker keeps its state across activations.
    void OnActivate(bool active) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void StepMonth(Side side, int delta);

    Control* background_ = nullptr;
    Control* cancel_ = nullptr;
    Control* ok_ = nullptr;
    Label* dateButton_ = nullptr;
    Control* minus_[2] = {};
    Control* plus_[2] = {};
    Control* startPanel_ = nullptr;
    Control* endPanel_ = nullptr;
    ListBox* startList_ = nullptr;
    ListBox* endList_ = nullptr;
    Label* startLabel_ = nullptr;
    Label* endLabel_ = nullptr;
    Label* currStartLabel_ = nullptr;
    Label* currEndLabel_ = nullptr;
    std::vector<DayCell> startCells_;
    std::vector<DayCell> endCells_;
    std::vector<KLineBar> bars_;
    // The first eight characters of every bar's date key, sorted, unique.
    std::vector<std::string> barDays_;
    // False when the bars gave no month to open on: no day can be picked.
    bool datesKnown_ = false;
    int startYear_ = 0;
    int startMonth_ = 1;
    int endYear_ = 0;
    int endMonth_ = 1;
    std::string startDate_;
    std::string endDate_;
};
