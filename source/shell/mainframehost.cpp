/*
 * Keeps the process-wide current main frame in one atomic pointer, stored with release and read
 * with acquire from any thread.
 */
#include "source/shell/mainframehost.h"

#include <atomic>

namespace {

std::atomic<MainFrameHost*>& CurrentFrame()
{
    static std::atomic<MainFrameHost*> frame{nullptr};
    return frame;
}

} // namespace

MainFrameHost* MainFrameHost::Current()
{
    return CurrentFrame().load(std::memory_order_acquire);
}

void MainFrameHost::SetCurrent(MainFrameHost* frame)
{
    CurrentFrame().store(frame, std::memory_order_release);
}
