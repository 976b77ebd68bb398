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
// of the controls shown at that moment: its text in at most three lines, OK to hide it
// and open the notes list, Cancel to hide it. The main frame opens one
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

    // Where a box of that size rests on a screen of that size (its top
    // left): at the right edge, where it lies over no control no larger than
    // itself (buttons, a short or narrow list) and over as little as it can
    // of the larger ones (a chart, a long list), the lowest such place; when
    // every place at the right edge lies over such a control, the place in
    // the window that lies over the fewest of them, then over the least.
    static Point RestingPlace(int width, int height, int screenWidth, int screenHeight,
                              const std::vector<ShapeRect>& inUse);
    // The places of the controls a person can press on the other shown
    // screens.
    std::vector<ShapeRect> ControlsInUse() const;

private:
    // Moves the notice to where its box (the anchor panel) rests now, and
    // answers that origin.
    Point MoveToRest();

    Label* title_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
};
