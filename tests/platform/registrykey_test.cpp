#include "platform/registrykey.h"

#include "platform/scopedenv.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(RegistryKey, DefaultPathIsUnderTheConfigFolder)
{
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(RegistryKey::DefaultPath(), "/somewhere/config/Quintavelorix/Morvantes");
    env.Unset("XDG_CONFIG_HOME");
    env.Set("HOME", "/home/someone");
    EXPECT_EQ(RegistryKey::DefaultPath(), "/home/someone/.config/Quintavelorix/Morvantes");
}

TEST(RegistryKey, NumbersAndTextsRoundTrip)
{
    TempFolder folder;
    RegistryKey key;
    ASSERT_TRUE(key.Open(folder / "config/Quintavelorix/Morvantes"));
    uint32_t value = 7;
    EXPECT_FALSE(key.GetDword("width", value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(key.SetDword("width", 1280));
    EXPECT_TRUE(key.SetDword("height", 720));
    EXPECT_TRUE(key.SetDword("width", 1366));
    EXPECT_TRUE(key.GetDword("width", value));
    EXPECT_EQ(value, 1366u);
    EXPECT_TRUE(key.GetDword("height", value));
    EXPECT_EQ(value, 720u);

    const std::string text = "line one\nline\\two\r=3 中文";
    EXPECT_TRUE(key.SetString("note", text));
    std::string back = "old";
    EXPECT_TRUE(key.GetString("note", back));
    EXPECT_EQ(back, text);
    EXPECT_FALSE(key.GetString("missing", back));
    EXPECT_EQ(back, "");

    // A second key on the same file sees the same values.
    RegistryKey other;
    ASSERT_TRUE(other.Open(key.Path()));
    EXPECT_TRUE(other.GetDword("width", value));
    EXPECT_EQ(value, 1366u);

    struct stat info{};
    ASSERT_EQ(stat(key.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder / "config/Quintavelorix").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RegistryKey, StoredTextsAreReadStrictly)
{
    struct Case {
        const char* stored;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"1280", true, 1280},       {"0", true, 0},          {"-5", true, 0xfffffffbu},
        {"4294967295", true, ~0u},  {"4294967296", false, 0}, {"-2147483649", false, 0},
        {"12a", false, 0},          {"", false, 0},          {" 12", false, 0},
        {"99999999999999999999", false, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        folder.Write("settings", std::string("# comment\nwidth=") + c.stored + "\nbroken line\n");
        RegistryKey key;
        ASSERT_TRUE(key.Open(folder / "settings"));
        uint32_t value = 42;
        EXPECT_EQ(key.GetDword("width", value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42u);
    }
}

TEST(RegistryKey, BadNamesAndUnopenedKeysFail)
{
    TempFolder folder;
    RegistryKey closed;
    uint32_t value = 0;
    EXPECT_FALSE(closed.SetDword("width", 1));
    EXPECT_FALSE(closed.GetDword("width", value));
    EXPECT_FALSE(closed.Open("relative-name"));
    EXPECT_FALSE(closed.IsOpen());

    RegistryKey key;
    ASSERT_TRUE(key.Open(folder / "settings"));
    EXPECT_FALSE(key.SetDword("", 1));
    EXPECT_FALSE(key.SetDword("a=b", 1));
    EXPECT_FALSE(key.SetDword("a\nb", 1));
    EXPECT_FALSE(key.SetString("long", std::string(3000, 'x')));
}

// Each write replaces the file (a new one renamed over it): storing a value
// the file already holds leaves the file itself in place, a new value does not.
TEST(RegistryKey, AValueAlreadyStoredIsNotWrittenAgain)
{
    TempFolder folder;
    RegistryKey key;
    ASSERT_TRUE(key.Open(folder / "settings"));
    ASSERT_TRUE(key.SetDword("width", 1137));
    ASSERT_TRUE(key.SetString("note", "a=b\\c"));
    auto inode = [&key] {
        struct stat info{};
        return stat(key.Path().c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto before = inode();
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(key.SetDword("width", 1137));
    EXPECT_TRUE(key.SetString("note", "a=b\\c"));
    EXPECT_EQ(inode(), before);
    EXPECT_TRUE(key.SetDword("width", 1138));
    EXPECT_NE(inode(), before);
    uint32_t value = 0;
    EXPECT_TRUE(key.GetDword("width", value));
    EXPECT_EQ(value, 1138u);
    std::string text;
    EXPECT_TRUE(key.GetString("note", text));
    EXPECT_EQ(text, "a=b\\c");

    // Several values at once: stored together, left alone when all are
    // stored already, and none stored when one name is bad.
    EXPECT_TRUE(key.SetDwords({{"width", 1280}, {"height", 720}}));
    const auto both = inode();
    EXPECT_TRUE(key.GetDword("height", value));
    EXPECT_EQ(value, 720u);
    EXPECT_TRUE(key.SetDwords({{"width", 1280}, {"height", 720}}));
    EXPECT_EQ(inode(), both);
    EXPECT_FALSE(key.SetDwords({{"width", 1}, {"bad=name", 2}}));
    EXPECT_TRUE(key.GetDword("width", value));
    EXPECT_EQ(value, 1280u);
    EXPECT_EQ(inode(), both);
}

TEST(RegistryKey, AnOversizedFileReadsAsEmptyAndIsReplacedOnWrite)
{
    TempFolder folder;
    folder.Write("settings", "width=100\n" + std::string(100 * 1024, '#'));
    RegistryKey key;
    ASSERT_TRUE(key.Open(folder / "settings"));
    uint32_t value = 0;
    EXPECT_FALSE(key.GetDword("width", value));
    EXPECT_TRUE(key.SetDword("height", 5));
    EXPECT_EQ(TempFolder::Read(folder / "settings"), "height=5\n");
}

}  // namespace
