#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "recordingcontrol.h"

namespace {

// The control list is guarded by the manager's lock: another thread may
// read it (a copy, or whether a control is listed) while the main thread
// adds, removes and reorders controls.
TEST(ControlManagerThreads, ListReadsWhileTheMainThreadChangesIt)
{
    ControlManager manager;
    std::vector<RefPtr<RecordingControl>> controls;
    for (int i = 0; i < 8; ++i)
        controls.push_back(RecordingControl::Make("c" + std::to_string(i), nullptr, i, i));
    RecordingControl* probe = controls[3].Get();

    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            std::vector<Control*> copy = manager.GetControls();
            bool listed = manager.OwnsControl(probe);
            // The desktop and the cursor are always there.
            EXPECT_GE(copy.size(), 2u);
            (void)listed;
            reads.fetch_add(1);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        RecordingControl* c = controls[round % controls.size()].Get();
        manager.AddControl(c);
        if (round % 3 == 0)
            c->SendToBack();
        if (round % 5 == 0)
            manager.RemoveControl(controls[(round + 3) % controls.size()].Get());
    }
    // Let the reader see the finished list at least once.
    long seen = reads.load();
    while (reads.load() < seen + 2)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
