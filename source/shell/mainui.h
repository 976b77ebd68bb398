#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

// The short-lived screen the main frame opens on its first showing after
// sign-in: it waits until the reference tables are current, then starts the
// School service for the member (the battery watch list and the wind list,
// and the member's identity for the School API). When the battery list has
// arrived the main frame shows its first menu page and this screen closes.
//
// A School host that never answers would leave the window without a page: a
// deadline after the School start shows the first page anyway.
class MainUI : public CustomUI {
public:
    // Seconds after the School start before the first page shows without
    // the battery list.
    static constexpr float kBatteryDeadline = 15.0f;

    MainUI() : CustomUI("MainUI") {}

    const char* GetClassName() const override { return "MainUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<MainUI>(); }
    std::string GetLayoutFile() const override { return "mainui.xml"; }

    bool IsSchoolStartPending() const { return schoolStartPending_; }
    float GetBatteryWait() const { return batteryWait_; }

    // Whether the reference tables are current (the refresh finished or was
    // not needed); tests put their own answer in. Null restores the default.
    using ReadyCheck = bool (*)();
    static void SetReadyCheck(ReadyCheck check);

    void Update(float dt) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void StartSchool();
    void ShowFirstPageAndClose();

    bool schoolStartPending_ = true;
    float batteryWait_ = 0.0f;
};
