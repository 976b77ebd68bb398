#pragma once
#include "Vexo/display/shaperect.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class Label;

// The notice that slides in at the right edge of the window when the School
// feed pushes a notification, resting where it lies over none (or the fewest)
// of the controls and list rows shown, smaller when only a smaller box finds
// such a place, and moving on when a control or row comes to lie under it
// (the page changed, a list filled) or the window's size changes: its text
// in at most three lines, OK to hide it and open the notes list, Cancel to
// hide it. The main frame opens one
// hidden as its child; from then on it answers the feed's notification
// event by itself. Nothing is shown while the main frame is hidden or when
// the user turned notifications off, but each event still takes (and marks
// shown) the first unshown notification. Main thread only.
class NotePopupUI : public CustomUI {
public:
    static constexpr int kMaxLines = 3;

    NotePopupUI();
    ~NotePopupUI() override;

    const char* GetClassName() const override { return "NotePopupUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "notepopupui.xml"; }

    // Shows the text in the title label, cut to its first three lines at the
    // label's width.
    void SetText(const std::string& text);
    Label* GetTitleLabel() const { return title_; }

    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Update(float dt) override;

    // What a place of the box costs: the controls no larger than the box
    // that it lies over (buttons, a short or narrow list), the rows of lists
    // it hides, then how much it hides of the larger controls (a chart, a
    // long list). Lower is better.
    struct Cost {
        int controls = 0;
        int rows = 0;
        long long hidden = 0;
        bool operator<(const Cost& o) const;
        bool operator==(const Cost& o) const;
        bool operator!=(const Cost& o) const { return !(*this == o); }
        // Over no control no larger than the box and no row.
        bool Clear() const { return controls == 0 && rows == 0; }
    };
    static Cost CostOf(const ShapeRect& box, const std::vector<ShapeRect>& inUse,
                       const std::vector<ShapeRect>& rows = {});

    // Where a box of that size rests on a screen of that size (its top
    // left) among the controls in use and the rows shown: at the right edge
    // where it is clear of both, the lowest such place, over as little as it
    // can of the larger controls; when no place at the right edge is, the
    // place in the window that costs least (then the lowest, the rightmost).
    // cost, when given, is what that place costs.
    static Point RestingPlace(int width, int height, int screenWidth, int screenHeight,
                              const std::vector<ShapeRect>& inUse, const std::vector<ShapeRect>& rows = {},
                              Cost* cost = nullptr);
    // The share of its full size (width x height) the notice takes: the
    // largest of kShares at which some place is clear, else the largest at
    // which some place lies over no control no larger than the box (rows
    // hidden, but no control), else the full size.
    static constexpr float kShares[] = {1.0f, 0.9f, 0.8f, 0.7f};
    static float RestingShare(int width, int height, int screenWidth, int screenHeight,
                              const std::vector<ShapeRect>& inUse, const std::vector<ShapeRect>& rows = {});
    // The share of its full size the notice has now.
    float GetShare() const { return share_; }
    // The places of the controls a person can press on the other shown
    // screens, scroll bars among them (their arrows, their thumb anywhere
    // along the track).
    std::vector<ShapeRect> ControlsInUse() const;
    // The same, and where the shown screens that draw rows of lists
    // themselves (RowsInView) show their rows.
    void InUse(std::vector<ShapeRect>& controls, std::vector<ShapeRect>& rows) const;

private:
    // Moves the notice to where its box (the anchor panel) rests now, and
    // answers that origin.
    Point MoveToRest();
    // How often a notice at rest looks whether the controls or rows under it
    // changed.
    static constexpr float kLookSeconds = 0.25f;

    // Its full size in the window the last size was given for.
    Point FullSize() const;
    // Fitted to the last size the window gave at the share it has now.
    void Fit();
    // The box's rectangle in the window now.
    ShapeRect BoxRect() const;

    Label* title_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
    float share_ = 1.0f;
    Point given_;
    // Time since the place was last looked at, and the controls in use and
    // the rows shown then.
    float sinceLook_ = 0.0f;
    std::vector<ShapeRect> lookedAt_;
    std::vector<ShapeRect> rowsLookedAt_;
    // What its place cost then.
    Cost restCost_;
};
