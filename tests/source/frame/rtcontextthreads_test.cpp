// The last reference to a window context let go on a worker thread.
#include "rtcontextfixture.h"

#include "Vexo/display/image.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/texturecache.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks what dropping the last reference to a window context on a worker thread sets off. While
// the context is still live, the release adds one entry to MainThreadQueue, and draining that
// queue on the main thread runs the teardown. After Shutdown has already torn things down, the
// same release queues nothing. Both tests compare the pending count around the worker and use the
// screen's onDelete hook to learn which thread deleted it.
TEST_F(RTContextTest, ALastReleaseOnAWorkerLeavesTheTeardownToTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id deletedOn;
    TestUI* screen = OpenScreen("Held");
    screen->onDelete = [&deletedOn] { deletedOn = std::this_thread::get_id(); };
    // A texture made on the main thread's GL context.
    std::vector<uint8_t> rgb(8 * 8 * 3, 0x40);
    std::string path = folder / "tex.png";
    ASSERT_TRUE(WritePngFile(path, 8, 8, 3, 24, rgb.data(), false));
    ASSERT_NE(context->GetTextureCache()->Acquire(path)->GetTexture(), nullptr);

    // A request still holds the context when its window lets go.
    RefPtr<RTContext> held = context;
    context.Reset();
    // The worker's Reset is the last release only if this one reference is left.
    ASSERT_EQ(held->RefCount(), 1);
    size_t pendingBefore = MainThreadQueue::PendingCount();
    // The reference is moved, not copied, so this thread keeps none; mutable lets the worker reset
    // its capture.
    std::thread worker([h = std::move(held)]() mutable { h.Reset(); });
    worker.join();

    // A default-constructed id stands for no thread, so equality means the hook has not run.
    EXPECT_EQ(deletedOn, std::thread::id()) << "nothing torn down on the worker";
    EXPECT_EQ(MainThreadQueue::PendingCount(), pendingBefore + 1);
    EXPECT_EQ(RTContext::Current(), nullptr);
    MainThreadQueue::Drain();
    EXPECT_EQ(deletedOn, mainThread);
    EXPECT_EQ(UIManager::GetCurrent(), nullptr);
    EXPECT_EQ(TextureCache::Current(), nullptr);
    EXPECT_EQ(ShapeDisplay::Current(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RTContextTest, AfterTheWindowClosedALastReleaseOnAWorkerHasNothingLeftToTearDown)
{
    std::thread::id deletedOn;
    TestUI* screen = OpenScreen("Held");
    screen->onDelete = [&deletedOn] { deletedOn = std::this_thread::get_id(); };
    RefPtr<RTContext> held = context;
    context->Shutdown();
    EXPECT_EQ(deletedOn, std::this_thread::get_id());
    context.Reset();
    size_t pendingBefore = MainThreadQueue::PendingCount();
    std::thread worker([h = std::move(held)]() mutable { h.Reset(); });
    worker.join();
    EXPECT_EQ(MainThreadQueue::PendingCount(), pendingBefore);
}

}  // namespace
