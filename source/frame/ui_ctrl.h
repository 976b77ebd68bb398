#pragma once

class UI;

// A per-frame helper of a screen (scrolling, fading, sliding). The screen
// owns its controllers, advances them once per frame with the frame time and
// deletes them with itself.
class UI_Ctrl {
public:
    explicit UI_Ctrl(UI* owner) : owner_(owner) {}
    virtual ~UI_Ctrl() = default;
    UI_Ctrl(const UI_Ctrl&) = delete;
    UI_Ctrl& operator=(const UI_Ctrl&) = delete;

    // One frame of dt seconds.
    virtual void Update(float dt) = 0;

    UI* GetOwner() const { return owner_; }

protected:
    UI* owner_ = nullptr;
};
