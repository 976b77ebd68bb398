// Workers store the table times and save while the main thread edits and saves.
#include <gtest/gtest.h>

#include "source/frame/userprofile.h"
#include "support/tempfolder.h"

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Four workers store 50 stamps each while this thread appends 50 history entries, saving after
// each; loading the file afterwards shows whether an edit was lost.
TEST(UserProfileThreadsTest, SavesFromWorkersAndTheMainThreadNeverMix)
{
    TempFolder folder;
    chmod(folder.Path().c_str(), 0700);
    UserProfile profile(folder.Path());
    profile.filePath = folder / "user_profile.xml";

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&profile, w] {
            for (int i = 0; i < 50; ++i) {
                std::string stamp = "w" + std::to_string(w) + "-" + std::to_string(i);
                EXPECT_TRUE(profile.StoreUpdateTimes(&stamp, &stamp));
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        {
            // The guard covers the push alone and is released before Save, while workers may be
            // using the same profile.
            CS_Lock::Guard guard(profile.lock);
            profile.SearchHistory.push_back(std::to_string(i));
        }
        EXPECT_TRUE(profile.Save());
    }
    for (auto& t : workers)
        t.join();

    UserProfile loaded(folder.Path());
    ASSERT_TRUE(loaded.Load(profile.filePath));
    EXPECT_EQ(loaded.SearchHistory.size(), 50u);
    EXPECT_EQ(loaded.LastUpdateTime, loaded.LastBrokersUpdateTime);
    // Each worker's stamps run from -0 to -49 in order, so whichever worker stores last, the final
    // stamp ends in -49, for example w2-49.
    EXPECT_EQ(loaded.LastUpdateTime.substr(loaded.LastUpdateTime.find('-')), "-49");
}

}  // namespace
