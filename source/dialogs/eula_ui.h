#pragma once
#include "source/frame/customui.h"

#include <functional>
#include <memory>
#include <string>

class Control;
class HTMLViewer;

// The end-user agreement: the layout's HTML text with an accept and a
// decline button, shown modally before registration. Accepting closes it with
// result 1, declining or Escape with result 2. The text scrolls by dragging
// anywhere on it and by the wheel; a link opens outside the program.
class EULA_UI : public CustomUI {
public:
    EULA_UI();
    ~EULA_UI() override;

    const char* GetClassName() const override { return "EULA_UI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "eulaui.xml"; }

    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);
    void OnLink(Control* sender, const std::string& link);
    HTMLViewer* GetViewer() const { return viewer_; }

    // How a link is opened (the desktop's browser by default; tests record).
    static void SetLinkOpener(std::function<bool(const std::string&)> opener);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void OnVisibleChanged(bool visible) override;

private:
    Control* background_ = nullptr;
    HTMLViewer* viewer_ = nullptr;
};
