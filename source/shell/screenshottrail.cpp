#include "source/shell/screenshottrail.h"

#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// A new set of screens is taken on its first frame (the update check may be
// gone a frame later), and taken again into the same file once it has stood
// for a while (fades and first layouts over).
constexpr int kFirstShot = 1;
constexpr int kSettledShot = 30;

} // namespace

ScreenshotTrail::ScreenshotTrail(std::string folder) : folder_(std::move(folder)) {}

std::string ScreenshotTrail::DescribeScreens(RTContext* context)
{
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return std::string();
    std::string text;
    for (UI* ui : manager->Snapshot()) {
        if (!ui || !ui->IsVisible() || ui->IsClosing())
            continue;
        const char* name = ui->GetClassName();
        if (std::strcmp(name, "LoadingUI") == 0)
            continue;
        if (!text.empty())
            text += "+";
        text += name;
        for (UI* child : ui->GetChildren().Snapshot())
            if (child && child->IsVisible() && !child->IsClosing())
                text += std::string("+") + child->GetClassName();
    }
    if (GameCenter::GetLoginState() == 2)
        text += "+SignedIn";
    return text;
}

void ScreenshotTrail::AfterFrame(RTContext* context)
{
    if (folder_.empty() || !context)
        return;
    std::string now = DescribeScreens(context);
    if (now != pending_) {
        pending_ = now;
        stableFrames_ = 0;
    }
    ++stableFrames_;
    // The settled picture needs frames up to it, even on a screen at rest.
    if (!now.empty() && stableFrames_ < kSettledShot)
        context->RequestFrame();
    if (now.empty() || (stableFrames_ != kFirstShot && stableFrames_ != kSettledShot))
        return;
    if (stableFrames_ == kFirstShot) {
        if (now == shown_)
            return;  // the same screens again after a moment elsewhere
        shown_ = now;
        std::string name = now;
        for (char& c : name)
            if (c == '+')
                c = '-';
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++count_);
        path_ = folder_ + "/" + prefix + name + ".png";
        std::printf("screenshot: %s\n", path_.c_str());
        std::fflush(stdout);
    } else if (now != shown_) {
        return;
    }
    int width = 0, height = 0;
    if (UIManager* manager = context->GetUIManager())
        manager->GetScreenSize(width, height);
    // The frame just drawn, before the buffers swap.
    if (!context->CaptureScreen(0, 0, width, height, path_))
        std::printf("screenshot: %s could not be written\n", path_.c_str());
}
