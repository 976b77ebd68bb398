#include <gtest/gtest.h>

#include "source/frame/backgroundsaver.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bytes of a given size that tell one save from another.
std::string Bytes(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 61));
    return bytes;
}

TEST(BackgroundSaverTest, SavesAreWrittenWholeAndTheNewestOfAFileWins)
{
    TempFolder folder;
    BackgroundSaver saver;
    // path, the saves asked in turn; the file must hold the last one.
    const struct {
        const char* name;
        std::vector<std::string> saves;
    } cases[] = {
        {"empty.txt", {""}},
        {"small.txt", {Bytes(100, 'a')}},
        {"large.txt", {Bytes(4 << 20, 'b')}},
        {"twice.txt", {Bytes(3 << 20, 'c'), Bytes(1000, 'd')}},
        {"thrice.txt", {Bytes(10, 'e'), Bytes(2 << 20, 'f'), Bytes(20, 'g')}},
    };
    for (const auto& c : cases)
        for (const std::string& bytes : c.saves)
            saver.Save(folder / c.name, bytes);
    saver.Wait();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TempFolder::Read(folder / c.name) == c.saves.back());
    }
    EXPECT_EQ(saver.Failed(), 0);
    // A save that cannot be written is counted and leaves the file as it was.
    saver.Save(folder / "missing/stock.txt", "x");
    std::filesystem::create_directory(folder / "locked");
    saver.Save(folder / "locked", "not a folder's text");
    saver.Wait();
    EXPECT_EQ(saver.Failed(), 2);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "locked"));
}

TEST(BackgroundSaverTest, TheNewestSaveOfAFileGivesItsModeToo)
{
    // A large save of another file keeps the worker busy, so that the later
    // saves of each file mostly wait and replace one another in the queue;
    // whether they do or not, the file ends with the newest save's mode.
    const struct {
        const char* name;
        std::vector<unsigned> modes;  // 0: the default, 0600
        unsigned expected;
    } cases[] = {
        {"one.txt", {0644}, 0644},
        {"default.txt", {0}, 0600},
        {"narrowed.txt", {0644, 0600}, 0600},
        {"widened.txt", {0600, 0640}, 0640},
        {"back to default.txt", {0644, 0}, 0600},
        {"three.txt", {0600, 0644, 0640}, 0640},
    };
    TempFolder folder;
    BackgroundSaver saver;
    saver.Save(folder / "busy.txt", Bytes(16 << 20, 'z'));
    for (const auto& c : cases)
        for (size_t i = 0; i < c.modes.size(); ++i)
            saver.Save(folder / c.name, Bytes(100 + i, 'm'), c.modes[i]);
    saver.Wait();
    EXPECT_EQ(saver.Failed(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TempFolder::Read(folder / c.name) == Bytes(100 + c.modes.size() - 1, 'm'));
        const auto permissions = std::filesystem::status(folder / c.name).permissions();
        EXPECT_EQ(static_cast<unsigned>(permissions) & 0777u, c.expected);
    }
}

TEST(BackgroundSaverTest, SavesStillWaitingAreWrittenBeforeTheSaverEnds)
{
    TempFolder folder;
    std::vector<std::string> names;
    {
        BackgroundSaver saver;
        for (int i = 0; i < 6; ++i) {
            names.push_back("table" + std::to_string(i) + ".txt");
            saver.Save(folder / names.back(), Bytes(2 << 20, static_cast<char>('A' + i)));
        }
        // Ends here, with most of them not yet written.
    }
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(TempFolder::Read(folder / names[i]) == Bytes(2 << 20, static_cast<char>('A' + i))) << names[i];
}

TEST(BackgroundSaverDeathTest, TheProcessesSaverWritesItsSavesAtExit)
{
    // Forked ("fast" style, the parent runs no saver), so the child writes
    // into this test's folder.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    TempFolder folder;
    const std::string path = folder / "stock.txt";
    const std::string old = Bytes(1000, 'o');
    folder.Write("stock.txt", old);
    EXPECT_EXIT(
        {
            BackgroundSaver::Shared().Save(path, Bytes(8 << 20, 'n'));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(TempFolder::Read(path) == Bytes(8 << 20, 'n')) << TempFolder::Read(path).size() << " bytes";
    // Killed while saving, the process leaves the old file or the new one whole.
    folder.Write("stock.txt", old);
    EXPECT_EXIT(
        {
            BackgroundSaver::Shared().Save(path, Bytes(8 << 20, 'k'));
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    const std::string left = TempFolder::Read(path);
    EXPECT_TRUE(left == old || left == Bytes(8 << 20, 'k')) << left.size() << " bytes";
}

}  // namespace
