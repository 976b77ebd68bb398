#include "platform/privatefolder.h"

#include "platform/crashreport.h"
#include "platform/machineid.h"
#include "platform/registrykey.h"
#include "platform/scopedenv.h"
#include "platform/userdirs.h"
#include "support/notafile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uid_t kOtherUser = 65534;  // nobody
const gid_t kOtherGroup = 65534;

mode_t ModeOf(const std::string& path)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

bool Exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

// Runs step in a child process that has become another local user; true
// when every step it took worked.
bool AsOtherUser(const std::function<bool()>& step)
{
    pid_t pid = fork();
    if (pid == 0) {
        bool became = setgroups(0, nullptr) == 0 && setresgid(kOtherGroup, kOtherGroup, kOtherGroup) == 0 &&
                      setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
        _exit(became && step() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A scratch tree as a shared machine has it: a shared TEMP that everybody
// may write to, and a victim's folder with a file that must stay as it is.
class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chmod(root.Path().c_str(), 0755);
        env.Unset("XDG_CACHE_HOME");
        victimFile = root.Write("victim/notes.txt", "the victim's own words\n");
        chmod(victimFile.c_str(), 0644);
        chmod(Victim().c_str(), 0755);
    }
    std::string Victim() const { return root / "victim"; }
    // A folder everybody may write to; sticky as /tmp is, or not.
    std::string Shared(bool sticky)
    {
        std::string path = root / (sticky ? "sticky-tmp" : "open-tmp");
        mkdir(path.c_str(), 0777);
        chmod(path.c_str(), sticky ? 01777 : 0777);
        return path;
    }
    void ExpectVictimUntouched()
    {
        EXPECT_EQ(TempFolder::Read(victimFile), "the victim's own words\n");
        EXPECT_EQ(ModeOf(victimFile), 0644u);
        EXPECT_EQ(ModeOf(Victim()), 0755u);
        EXPECT_FALSE(Exists(Victim() + "/user_profile.xml"));
        EXPECT_FALSE(Exists(Victim() + "/Morvanteska.lock"));
    }
    static void SkipUnlessRoot()
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second local user";
    }

    TempFolder root;
    ScopedEnv env;
    std::string victimFile;
};

TEST_F(PrivateFolderTest, WritesAWholePrivateFileAndReplacesTheOld)
{
    PrivateFolder folder;
    ASSERT_TRUE(folder.Open(root / "mine"));
    EXPECT_EQ(ModeOf(root / "mine"), 0700u);
    ASSERT_TRUE(folder.WriteFile("a.txt", "first", 5));
    ASSERT_TRUE(folder.WriteFile("a.txt", "second", 6));
    EXPECT_EQ(TempFolder::Read(root / "mine/a.txt"), "second");
    EXPECT_EQ(ModeOf(root / "mine/a.txt"), 0600u);
    // Nothing is left beside it.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "mine")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(folder.WriteFile("../escape", "x", 1));
    EXPECT_FALSE(folder.WriteFile("", "x", 1));
}

TEST_F(PrivateFolderTest, WhatStandsInPlaceOfTheFolderIsRefused)
{
    ASSERT_EQ(symlink(Victim().c_str(), (root / "link").c_str()), 0);
    root.Write("file", "x");
    std::string wide = root / "wide";
    ASSERT_EQ(mkdir(wide.c_str(), 0777), 0);
    chmod(wide.c_str(), 0777);
    struct Case {
        std::string path;
        bool existing;  // OpenExisting rather than Open
        PrivateFolder::Refusal why;
    } cases[] = {
        {root / "link", false, PrivateFolder::Refusal::Link},
        {root / "link", true, PrivateFolder::Refusal::Link},
        {root / "file", false, PrivateFolder::Refusal::NotFolder},
        {"relative/folder", false, PrivateFolder::Refusal::NotAbsolute},
        {"", true, PrivateFolder::Refusal::NotAbsolute},
        // Open narrows a folder of ours; OpenExisting takes it as it is or not at all.
        {wide, true, PrivateFolder::Refusal::OpenToOthers},
        {wide, false, PrivateFolder::Refusal::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.existing ? " (existing)" : ""));
        PrivateFolder folder;
        bool opened = c.existing ? folder.OpenExisting(c.path) : folder.Open(c.path);
        EXPECT_EQ(opened, c.why == PrivateFolder::Refusal::Accepted);
        EXPECT_EQ(folder.Why(), c.why);
    }
    EXPECT_EQ(ModeOf(wide), 0700u);
    ExpectVictimUntouched();
}

// A folder of ours that others may read, write or enter is narrowed to the
// owner alone, whichever bits of the group's or everybody's it had.
TEST_F(PrivateFolderTest, OpenNarrowsEveryBitOfTheGroupAndOfOthers)
{
    for (mode_t mode : {0701, 0704, 0705, 0707, 0710, 0740, 0750, 0770, 0755, 0777, 0700}) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string path = root / ("mode" + std::to_string(mode));
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        PrivateFolder folder;
        EXPECT_TRUE(folder.Open(path));
        EXPECT_EQ(ModeOf(path), 0700u);
    }
}

// Another user plants a link named like our folder in the shared TEMP,
// pointing at the victim's folder: it is neither followed nor narrowed, and
// nothing lands in the victim's folder.
TEST_F(PrivateFolderTest, ALinkPlantedForTheFolderIsRefused)
{
    SkipUnlessRoot();
    for (const bool sticky : {true, false}) {
        SCOPED_TRACE(sticky ? "sticky TEMP" : "open TEMP");
        std::string temp = Shared(sticky);
        std::string target = Victim();
        ASSERT_TRUE(AsOtherUser([&]() { return symlink(target.c_str(), (temp + "/Morvanteska").c_str()) == 0; }));
        env.Set("TEMP", temp);
        EXPECT_EQ(UserDirs::PerUserFolder(), "");
        EXPECT_NE(UserDirs::PerUserFolderProblem().find("symbolic link"), std::string::npos);
        EXPECT_FALSE(PrivateFolder::WriteFileAt(temp + "/Morvanteska/user_profile.xml", "x", 1));
        ExpectVictimUntouched();
    }
}

// Another user made the folder first: it is theirs, and is not used.
TEST_F(PrivateFolderTest, AFolderMadeFirstByAnotherUserIsRefused)
{
    SkipUnlessRoot();
    std::string temp = Shared(true);
    std::string theirs = temp + "/Morvanteska";
    ASSERT_TRUE(AsOtherUser([&]() { return mkdir(theirs.c_str(), 0777) == 0 && chmod(theirs.c_str(), 0777) == 0; }));
    env.Set("TEMP", temp);
    EXPECT_EQ(UserDirs::PerUserFolder(), "");
    EXPECT_NE(UserDirs::PerUserFolderProblem().find("another user"), std::string::npos);
    PrivateFolder folder;
    EXPECT_FALSE(folder.Open(temp + "/Morvanteska"));
    EXPECT_EQ(folder.Why(), PrivateFolder::Refusal::OtherOwner);
    EXPECT_EQ(ModeOf(temp + "/Morvanteska"), 0777u) << "another user's folder is not changed";
    EXPECT_FALSE(PrivateFolder::WriteFileAt(temp + "/Morvanteska/user_profile.xml", "x", 1));
    EXPECT_FALSE(Exists(temp + "/Morvanteska/user_profile.xml"));
}

// Our folder was checked; then, in a TEMP without the sticky bit, another
// user moves it away and puts a link to the victim's folder (or a folder of
// their own) in its place before the next write.
TEST_F(PrivateFolderTest, AFolderSwappedAfterTheCheckIsRefused)
{
    SkipUnlessRoot();
    std::string temp = Shared(false);
    env.Set("TEMP", temp);
    std::string ours = UserDirs::PerUserFolder();
    ASSERT_EQ(ours, temp + "/Morvanteska");
    ASSERT_TRUE(PrivateFolder::WriteFileAt(ours + "/user_profile.xml", "old", 3));

    struct Case {
        const char* name;
        std::function<bool()> swap;
    } cases[] = {
        {"link to the victim's folder",
         [&]() { return symlink(Victim().c_str(), ours.c_str()) == 0; }},
        {"a folder of the other user", [&]() { return mkdir(ours.c_str(), 0777) == 0 && chmod(ours.c_str(), 0777) == 0; }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string moved = temp + "/moved" + std::to_string(round++);
        ASSERT_TRUE(AsOtherUser([&]() { return rename(ours.c_str(), moved.c_str()) == 0 && c.swap(); }));
        EXPECT_FALSE(PrivateFolder::WriteFileAt(ours + "/user_profile.xml", "new", 3));
        EXPECT_EQ(UserDirs::PerUserFolder(), "");
        EXPECT_FALSE(Exists(ours + "/user_profile.xml"));
        ExpectVictimUntouched();
        // Put things back for the next case.
        ASSERT_TRUE(AsOtherUser([&]() { return std::filesystem::remove(ours) && rename(moved.c_str(), ours.c_str()) == 0; }));
    }
    EXPECT_EQ(TempFolder::Read(ours + "/user_profile.xml"), "old");
}

std::string g_probedFolder;
std::string g_sideName;

// Notes the side file a write has just made.
void NoteSideFile(PrivateFolder::Step step)
{
    if (step != PrivateFolder::Step::Created)
        return;
    for (const auto& entry : std::filesystem::directory_iterator(g_probedFolder))
        if (entry.path().filename().string().rfind(".probe.part", 0) == 0)
            g_sideName = entry.path().filename().string();
}

// Links planted where the writer puts its side file, and where the file
// itself goes: neither is followed, the victim's file keeps its bytes and mode.
TEST_F(PrivateFolderTest, LinksPlantedForTheSideFileAreNeverFollowed)
{
    PrivateFolder folder;
    ASSERT_TRUE(folder.Open(root / "mine"));
    // One write shows how side names are made ("." name ".part" pid "-" n) ...
    g_probedFolder = root / "mine";
    PrivateFolder::SetStepHook(NoteSideFile);
    ASSERT_TRUE(folder.WriteFile("probe", "x", 1));
    PrivateFolder::SetStepHook(nullptr);
    std::string prefix = ".probe.part" + std::to_string(getpid()) + "-";
    ASSERT_EQ(g_sideName.rfind(prefix, 0), 0u) << g_sideName;
    unsigned last = static_cast<unsigned>(std::stoul(g_sideName.substr(prefix.size())));
    // ... so every side name the next write will try is planted first.
    for (unsigned counter = last + 1; counter <= last + 64; ++counter) {
        std::string side = root / ("mine/.user_profile.xml.part" + std::to_string(getpid()) + "-" + std::to_string(counter));
        ASSERT_EQ(symlink(victimFile.c_str(), side.c_str()), 0);
    }
    EXPECT_FALSE(folder.WriteFile("user_profile.xml", "secret", 6));
    ExpectVictimUntouched();

    // A link in place of the file itself is replaced, not written through.
    PrivateFolder clean;
    ASSERT_TRUE(clean.Open(root / "clean"));
    ASSERT_EQ(symlink(victimFile.c_str(), (root / "clean/user_profile.xml").c_str()), 0);
    ASSERT_TRUE(clean.WriteFile("user_profile.xml", "secret", 6));
    EXPECT_EQ(ModeOf(root / "clean/user_profile.xml"), 0600u);
    EXPECT_EQ(TempFolder::Read(root / "clean/user_profile.xml"), "secret");
    ExpectVictimUntouched();

    // The lock file: never opened through a link either.
    ASSERT_EQ(symlink(victimFile.c_str(), (root / "clean/Morvanteska.lock").c_str()), 0);
    EXPECT_LT(clean.OpenFile("Morvanteska.lock"), 0);
    ExpectVictimUntouched();
}

PrivateFolder::Step g_stopAt;

void StopHere(PrivateFolder::Step step)
{
    if (step == g_stopAt)
        kill(getpid(), SIGKILL);
}

// A writer killed after each step of a write leaves the old file whole, or,
// once the rename is done, the new one whole; never a mix, never nothing.
TEST_F(PrivateFolderTest, AWriterKilledAtAnyStepLeavesAWholeFile)
{
    PrivateFolder folder;
    ASSERT_TRUE(folder.Open(root / "mine"));
    const std::string before = "<Profile>the old one</Profile>";
    const std::string after(1 << 20, 'n');
    struct Case {
        PrivateFolder::Step step;
        bool renamed;
    } cases[] = {
        {PrivateFolder::Step::Created, false},
        {PrivateFolder::Step::Written, false},
        {PrivateFolder::Step::Synced, false},
        {PrivateFolder::Step::Renamed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        ASSERT_TRUE(folder.WriteFile("user_profile.xml", before.data(), before.size()));
        pid_t pid = fork();
        if (pid == 0) {
            g_stopAt = c.step;
            PrivateFolder::SetStepHook(StopHere);
            folder.WriteFile("user_profile.xml", after.data(), after.size());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(TempFolder::Read(root / "mine/user_profile.xml"), c.renamed ? after : before);
        EXPECT_EQ(ModeOf(root / "mine/user_profile.xml"), 0600u);
    }
}

}  // namespace

namespace {

// Every reader of the program's own files in this layer, each given what is
// no file of this user in place of its file: none may wait for ever, none may
// use what stands there, and each says on standard error which file it left.
TEST(PrivateFolderReaders, WhatIsNoRegularFileOfThisUserIsRefusedAndNamed)
{
    const std::string kUuid = "0f1e2d3c-4b5a-4697-8877-665544332211";
    struct Reader {
        const char* name;
        const char* file;     // in the folder
        std::string content;  // well-formed, so only a reader that took it would use it
        // Reads the file in folder; true when it used what stood there.
        std::function<bool(const std::string& folder, const std::string& path)> used;
    } readers[] = {
        {"the opener", "user_profile.xml", "<a/>",
         [](const std::string&, const std::string& path) {
             std::string bytes;
             bool read = PrivateFolder::ReadWhole(path, 1024, bytes);
             int fd = PrivateFolder::OpenToRead(path);
             if (fd >= 0)
                 close(fd);
             return read || fd >= 0;
         }},
        {"window size", "Morvantes", "width=1000\nheight=560\n",
         [](const std::string&, const std::string& path) {
             RegistryKey key;
             uint32_t width = 0;
             return key.Open(path) && key.GetDword("width", width);
         }},
        {"machine-id fallback", "machine-id", kUuid + "\n",
         [kUuid](const std::string& folder, const std::string&) {
             return MachineId::Read("/nonexistent/machine-id", folder) == kUuid;
         }},
        {"crash report", "Morvanteska-20260101-101010-1-1.dmp", "report",
         [](const std::string& folder, const std::string& path) {
             std::vector<std::string> found = CrashReport::FindPending(folder);
             return std::find(found.begin(), found.end(), path) != found.end();
         }},
    };
    for (const Reader& reader : readers) {
        for (const NotAFileCase& c : NotAFileCases()) {
            if (!CanPlace(c.kind))
                continue;
            SCOPED_TRACE(std::string(reader.name) + " / " + c.name);
            TempFolder root;
            const std::string folder = root / "Morvanteska";
            ASSERT_TRUE(UserDirs::MakePrivateFolder(folder));
            const std::string path = folder + "/" + reader.file;
            ASSERT_TRUE(PlaceNotAFile(path, c.kind, reader.content));
            bool used = true;
            testing::internal::CaptureStderr();
            bool finished = FinishesWithin([&] { used = reader.used(folder, path); }, 10000, {path});
            std::string said = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(finished) << "waited on what stands in place of the file";
            EXPECT_FALSE(used);
            EXPECT_NE(said.find(path), std::string::npos) << said;
        }
    }
    // A regular file of this user is read, and a missing one is no error.
    TempFolder root;
    const std::string path = root.Write("kept/user_profile.xml", "<a/>");
    std::string bytes;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PrivateFolder::ReadWhole(path, 1024, bytes));
    EXPECT_EQ(bytes, "<a/>");
    EXPECT_FALSE(PrivateFolder::ReadWhole(path, 3, bytes));  // larger than asked for
    EXPECT_FALSE(PrivateFolder::ReadWhole(root / "kept/missing.xml", 1024, bytes));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
