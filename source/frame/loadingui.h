#pragma once
#include "source/frame/customui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Control;

// The busy indicator of a window: two dots circling in a panel over the
// screens while requests that asked for it are outstanding, driven only by
// event 27 (value 1 begin, 0 end, -1 reset; data the request, or 0). A
// begin that names a request stays invisible for a second, so a quick reply
// never shows it; an end for a request no begin named is ignored. After 30
// seconds shown it asks (string 1029, tag "MsgTimeOut") whether to go on.
class LoadingUI : public CustomUI {
public:
    static constexpr float kTimeOut = 30.0f;

    LoadingUI();
    ~LoadingUI() override;

    const char* GetClassName() const override { return "LoadingUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "loadingui.xml"; }

    int GetCount() const { return count_; }
    float GetRemaining() const { return remaining_; }
    size_t PendingRequests() const { return ids_.size(); }
    float GetAngle(int dot) const { return dot == 0 ? angle1_ : angle2_; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;

private:
    void Begin(intptr_t id);
    void End(intptr_t id);
    void PaintDots(Control* panel);

    Control* background_ = nullptr;
    Control* dot1_ = nullptr;
    Control* dot2_ = nullptr;
    Control* message_ = nullptr;
    float angle1_ = 0.0f;
    float angle2_ = 0.5f;
    int count_ = 0;
    float timeOut_ = kTimeOut;
    float remaining_ = 0.0f;
    bool shownWithoutId_ = false;
    std::vector<intptr_t> ids_;
};
