#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class HTMLViewer;

// A modal notice: a few lines shown centred as HTML in a box with one OK
// button. The box grows upward from its bottom bar until the text fits, at
// least a quarter of its width high and at most the screen's height (beyond
// that the text scrolls). OK and Escape close it with result 1.
class WarningUI : public CustomUI {
public:
    WarningUI();
    ~WarningUI() override;

    const char* GetClassName() const override { return "WarningUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warningui.xml"; }

    // The document becomes "<center>", each line followed by "<br>", then
    // "</center>"; the box is laid out again.
    void SetHtml(const std::vector<std::string>& lines);
    void OnOkButton(Control* sender);
    HTMLViewer* GetViewer() const { return viewer_; }

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void OnVisibleChanged(bool visible) override;
    void Relayout() override;

private:
    Control* top_ = nullptr;
    // The caption on the title strip, which moves with it.
    Control* title_ = nullptr;
    Control* board_ = nullptr;
    Control* bottom_ = nullptr;
    HTMLViewer* viewer_ = nullptr;
    Control* ok_ = nullptr;
    // The viewer's top below the top of the top panel, as laid out.
    int viewerOffset_ = 0;
    int titleOffset_ = 0;
};
