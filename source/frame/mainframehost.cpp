#include "source/frame/mainframehost.h"

#include "source/frame/rtcontext.h"

#include <atomic>

namespace {

// The frame of a screen manager that runs without a window context (tests).
std::atomic<MainFrameHost*>& ContextlessFrame()
{
    static std::atomic<MainFrameHost*> frame{nullptr};
    return frame;
}

} // namespace

MainFrameHost* MainFrameHost::Current()
{
    // Each window has its own frame: a second window's never stands in for
    // the main window's.
    if (RTContext* context = RTContext::Current())
        return context->GetMainFrame();
    return ContextlessFrame().load(std::memory_order_acquire);
}

void MainFrameHost::SetCurrent(MainFrameHost* frame)
{
    if (RTContext* context = RTContext::Current()) {
        context->SetMainFrame(frame);
        return;
    }
    ContextlessFrame().store(frame, std::memory_order_release);
}
