#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/lists/filterui.h"
#include "source/lists/viewpageframeui.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;

// The School service's robot pools: mode buttons choose the V5 pools, the
// robot pools or the robot's history logs, a row of buttons for the mode
// chooses one, and two side buttons the long or short side. The chosen
// pool's stocks fill an embedded page frame's list, pool rows noting when
// each stock entered, screened by the filter of the side. Every School
// message refreshes the list while the page is visible. Main thread only.
//
// A group's choice lives in its buttons: the chosen one is down and not
// pickable. Pool buttons carry their active time range in their Hint as
// "hh:mm~hh:mm"; a mode chosen without a pool picks one by the time of day.
class PoolPageFrameUI : public CustomUI {
public:
    enum Mode { kModeV5 = 0, kModeRobot = 1, kModeHistory = 2 };
    static constexpr int kRobotButtons = 3;
    static constexpr int kV5Buttons = 5;
    static constexpr int kHistoryButtons = 7;

    PoolPageFrameUI();
    ~PoolPageFrameUI() override;

    const char* GetClassName() const override { return "PoolPageFrameUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "poolpageframeui.xml"; }

    // The pool button a time of day (hour x 100 + minute) picks among
    // buttons: the first before 09:00, the last after 13:24, else the first
    // whose Hint range holds it (ends included); -1 for none.
    static int PickByTime(const std::vector<Button*>& buttons, int hhmm);
    // A "hh:mm~hh:mm" Hint as start and end (hour x 100 + minute); false
    // when the text is not one.
    static bool ParseRange(const std::string& hint, int& start, int& end);

    void ChooseMode(Control* button);
    // A pool, V5 pool or history log of the mode's group (null: none).
    void ChoosePool(int mode, Control* button);
    void ChooseSide(Control* button);
    void OpenFilter();
    // Rebuilds the list from the chosen source; reset empties it first.
    void Refresh(bool reset);

    // The stored mode, and the chosen button's index in a mode's group (-1).
    int GetMode() const { return mode_; }
    int ChosenIndex(int mode) const;
    bool IsShortSide() const;
    const std::vector<Button*>& GetGroup(int mode) const { return groups_[mode]; }
    Button* GetModeButton(int mode) const { return modeButtons_[mode]; }
    Button* GetSideButton(bool shortSide) const { return shortSide ? shortButton_ : longButton_; }
    ViewPageframeUI* GetPageFrame() { return pageFrame_.Get(*this); }
    FilterUI* GetFilter() { return filter_.Get(*this); }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override {}
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

private:
    Control* bgPanel_ = nullptr;
    Control* topPanel_ = nullptr;
    // V5 pools, robot pools, history logs: by mode.
    std::vector<Button*> groups_[3];
    Button* modeButtons_[3] = {nullptr, nullptr, nullptr};
    Button* longButton_ = nullptr;
    Button* shortButton_ = nullptr;
    Control* filterButton_ = nullptr;
    ChildUISlot<ViewPageframeUI> pageFrame_;
    ChildUISlot<FilterUI> filter_;
    int32_t mode_ = 0;
};
