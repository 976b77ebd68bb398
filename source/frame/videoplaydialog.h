#pragma once
#include <string>

// Plays a video of the media service for a screen (the School notes).
// Screens reach it through VideoPlayDialogImp::Instance.
class VideoPlayDialog {
public:
    // Posted to the current screen manager when the player opens (value 1)
    // or closes (value 0).
    static constexpr int kPlayerEvent = 34;

    virtual ~VideoPlayDialog() = default;

    // mode is kept for callers; it changes nothing.
    virtual void Play(const std::string& title, const std::string& url, int mode) = 0;
    virtual void Hide() = 0;
    virtual void Move(int x, int y, int width, int height) = 0;
    void PlayDefault(const std::string& title, const std::string& url) { Play(title, url, 7); }
    virtual bool IsVisible() = 0;

    void NotifyOpened();
    void NotifyClosed();
};
