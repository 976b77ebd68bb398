#pragma once
#include <string>

class RTContext;

// For runs nobody watches (a virtual display): writes a picture of every
// screen the window reaches. After each frame is drawn (before the buffers
// swap) it looks at the screens on show; a new set is taken as
// "NN-<screens>.png" in the folder on its first frame and again, into the
// same file, once it has stood for half a second; the file's path is printed.
class ScreenshotTrail {
public:
    explicit ScreenshotTrail(std::string folder);

    // With the window's GL context current, right after the frame was drawn.
    void AfterFrame(RTContext* context);
    int Count() const { return count_; }

    // The visible screens of the context, back to front, as "A+B+C"
    // (the busy indicator left out).
    static std::string DescribeScreens(RTContext* context);

private:
    std::string folder_;
    std::string shown_;
    std::string pending_;
    std::string path_;
    int stableFrames_ = 0;
    int count_ = 0;
};
