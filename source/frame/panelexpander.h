#pragma once
#include <memory>
#include <vector>

class Control;
class CustomUI;
class YRObject;

// An openable section of a loaded layout: the controls inside a panel's
// band (panel top to panel top + height, and inside the panel's column when
// asked), except the screen's ground (its create context's anchor), are
// taken off the screen while the section is closed, and the
// controls below move up by the height; opening puts everything back.
// Created right after the owner's layout is loaded; while closed the
// collected objects belong to the expander, which gives them back to the
// layout when released (or destroyed).
class PanelExpander {
public:
    PanelExpander(CustomUI* owner, YRObject* panel, int height, bool columnOnly);
    ~PanelExpander();
    PanelExpander(const PanelExpander&) = delete;
    PanelExpander& operator=(const PanelExpander&) = delete;

    // +height when opened, -height when closed, 0 when nothing changed
    // (also when opening is asked while the owner is hidden).
    int SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    // New height minus old; with reapply an open section closes and opens
    // again with the new height.
    int SetHeight(int height, bool reapply);
    int GetHeight() const { return height_; }
    // Moves the panel to (x, y) and the collected controls with it.
    void MoveTo(int x, int y);
    void SetTop(int y);
    void SetEnabled(bool enabled);
    void BringToFront();
    // Gives closed objects back to the layout; the expander is empty after.
    void Release();

    YRObject* GetPanel() const { return panel_; }
    const std::vector<YRObject*>& GetCollected() const { return collected_; }
    // True when one of the collected objects made the control.
    bool Holds(const Control* control) const;

private:
    Control* PanelControl() const;
    bool InColumn(const Control& c) const;
    void MoveCollected(int dx, int dy);

    CustomUI* owner_ = nullptr;
    YRObject* panel_ = nullptr;
    std::vector<YRObject*> collected_;
    // The collected objects while the section is closed.
    std::vector<std::unique_ptr<YRObject>> detached_;
    // Controls that start inside the band without being collected: closing
    // leaves them where they are, so opening must too.
    std::vector<YRObject*> stayed_;
    bool expanded_ = true;
    bool columnOnly_ = false;
    int height_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
};
