#pragma once
// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), so parallel tests never collide and no real display is needed.
#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts a 1280 x 800 x 24 screen (or screen, "WxHxD"); false (and error)
    // when it does not come up.
    bool Start(std::string& error, const std::string& screen = "1280x800x24");
    void Stop();
    // ":N"
    const std::string& DisplayName() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
