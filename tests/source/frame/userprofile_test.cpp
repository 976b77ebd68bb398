/*
 * Checks that a user profile survives being saved and loaded, and that passwords and damaged or
 * foreign files are handled with care. Most tests set fields on a UserProfile, save it to a
 * temporary folder, then read the result back either as raw markup, to see what was stored, or
 * through a second profile. An in-memory keyring stands in for the system's password store, and
 * its answers flag decides whether a remembered password goes there or into the file. The keyring
 * and the folder's access mode must be in place before a profile is saved or loaded.
 */
#include <gtest/gtest.h>

#include "Vexo/markup/markupnode.h"
#include "platform/secretstore.h"
#include "source/frame/atomicfile.h"
#include "source/frame/userprofile.h"
#include "Vexo/files/filesystem.h"
#include "support/filesystemtesting.h"
#include "support/notafile.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace {

// The children are inserted as they are. The text in front of them is 34 characters long, which
// the tests that cut a file at a fixed length depend on.
std::string Xml(const std::string& children)
{
    return "<?xml version='1.0'?>\r\n<Profile>\r\n" + children + "</Profile>\r\n";
}

// Little-endian UTF-16 with its byte-order mark, for ASCII text.
std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        // The low byte comes first, and for ASCII the high byte is 0, so each character takes two
        // bytes after the two-byte mark.
        out += c;
        out += '\0';
    }
    return out;
}

// A password store in memory; while answers is false it behaves as a
// session without a Secret Service.
class MemoryKeyring : public SecretStore::Backend {
public:
    bool Store(const std::string& account, const std::string& password) override
    {
        // Counted even when the store does not answer, so a test can tell whether it was asked at
        // all.
        ++calls;
        if (answers)
            items[account] = password;
        return answers;
    }
    // Two results are kept apart: the return value says whether the store answered, found says
    // whether it has the item. The password is left untouched when nothing was found.
    bool Lookup(const std::string& account, std::string& password, bool& found) override
    {
        ++calls;
        auto it = items.find(account);
        found = answers && it != items.end();
        if (found)
            password = it->second;
        return answers;
    }
    bool Clear(const std::string& account) override
    {
        ++calls;
        // Removing an account that has no item also counts as success.
        if (answers)
            items.erase(account);
        return answers;
    }

    // Off by default, so a test that says nothing about the store runs without one.
    bool answers = false;
    int calls = 0;
    std::map<std::string, std::string> items;
};

class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A password is only written to a file in a private folder, so the mode is set here and
        // does not depend on how the folder was created.
        chmod(folder.Path().c_str(), 0700);
        SecretStore::SetBackend(&keyring);
    }
    // The backend pointer is shared by the whole process and points into this fixture, so it has
    // to be withdrawn before the keyring is destroyed.
    void TearDown() override { SecretStore::SetBackend(nullptr); }
    std::string PathOf(const std::string& name = "user_profile.xml") { return folder / name; }
    // Whether any file in the folder holds text.
    bool AnyFileHolds(const std::string& text)
    {
        // Looks through subfolders and every regular file, so a secret left in a temporary or
        // backup copy beside the profile is found as well.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            if (entry.is_regular_file() && TempFolder::Read(entry.path().string()).find(text) != std::string::npos)
                return true;
        return false;
    }

    TempFolder folder;
    MemoryKeyring keyring;
};

// A file of up to maxBytes reads whole, one byte more is refused, both from
// the disk and through a file system without an absolute folder.
TEST(AtomicFileRead, TakesAFileOfUpToTheLimit)
{
    TempFolder folder;
    struct Case {
        size_t size, maxBytes;
        bool read;
    } cases[] = {
        {0, 0, true},         {0, 5, true},          {10, 10, true},       {10, 9, false},
        {10, 11, true},       {8192, 8192, true},    {8193, 8192, false},  {8192, 8191, false},
        {20000, 20000, true}, {20000, 19999, false},
    };
    for (bool throughFileSystem : {false, true}) {
        for (const Case& c : cases) {
            std::string content(c.size, '\0');
            // A repeating alphabet makes the content depend on the position, so a missing or
            // shifted stretch shows in the comparison, not just a wrong length.
            for (size_t i = 0; i < c.size; ++i)
                content[i] = static_cast<char>('a' + i % 26);
            const std::string full = folder.Write("file.bin", content);
            // No absolute folder: a relative path goes through the file system.
            ScriptedFs noFolder("");
            if (throughFileSystem)
                FileSystem::Set(&noFolder);
            const std::string path =
                throughFileSystem ? std::filesystem::relative(full, std::filesystem::current_path()).string() : full;
            // Old content in the output must not survive: a refused read leaves the string empty,
            // and a successful one replaces it.
            std::string bytes = "old";
            const bool read = AtomicFile::Read(path, c.maxBytes, bytes);
            // Taken out again in each round, because the file system object is local to the loop
            // body and the next round's folder.Write should not meet it.
            FileSystem::Set(nullptr);
            const std::string where = throughFileSystem ? " through the file system" : " from the disk";
            EXPECT_EQ(read, c.read) << c.size << " bytes, limit " << c.maxBytes << where;
            EXPECT_EQ(bytes, c.read ? content : std::string()) << c.size << " bytes, limit " << c.maxBytes << where;
        }
    }
}

TEST_F(UserProfileTest, DefaultsAndTheGlobalProfile)
{
    {
        // Constructing a profile makes it the global one, and a later one takes its place. The
        // inner scope destroys both, after which no global profile may remain.
        UserProfile profile("/data/");
        EXPECT_EQ(UserProfile::Get(), &profile);
        EXPECT_FALSE(profile.ReadEULA);
        EXPECT_FALSE(profile.SaveAccount);
        EXPECT_FALSE(profile.SavePassword);
        EXPECT_FALSE(profile.AlreadyLaunched);
        EXPECT_TRUE(profile.ShowNotif);
        EXPECT_TRUE(profile.ShowFX);
        EXPECT_EQ(profile.ShowBrowseNum, 4);
        EXPECT_EQ(profile.dataFolder, "/data/");
        EXPECT_TRUE(profile.filePath.empty());
        UserProfile second("/other/");
        EXPECT_EQ(UserProfile::Get(), &second);
    }
    EXPECT_EQ(UserProfile::Get(), nullptr);
}

TEST_F(UserProfileTest, AFileWithOnlyShowFXKeepsEveryOtherDefault)
{
    folder.Write("user_profile.xml", Xml("  <ShowFX>0</ShowFX>\r\n"));
    UserProfile profile(folder.Path());
    // Set before loading and absent from the file: Load only overwrites the keys it finds and does
    // not reset the others.
    profile.Account = "kept";
    ASSERT_TRUE(profile.Load(PathOf()));
    EXPECT_FALSE(profile.ShowFX);
    EXPECT_TRUE(profile.ShowNotif);
    EXPECT_EQ(profile.ShowBrowseNum, 4);
    EXPECT_EQ(profile.Account, "kept");
    EXPECT_EQ(profile.filePath, PathOf());
}

TEST_F(UserProfileTest, ReadsEveryKey)
{
    // The lists hold empty pieces on purpose: ",6A01,,6A02," gives two entries and ",," gives
    // none. An unknown key must not make the load fail.
    folder.Write("user_profile.xml",
                 Xml("<ReadEULA>1</ReadEULA><SaveAccount>1</SaveAccount><SavePassword>1</SavePassword>"
                     "<AlreadyLaunched>1</AlreadyLaunched><ShowNotif>0</ShowNotif><ShowBrowseNum>9</ShowBrowseNum>"
                     "<Account>dXNlcj8-</Account><Password>cA</Password><LastUpdateTime>2024/01/02</LastUpdateTime>"
                     "<LastBrokersUpdateTime>t2</LastBrokersUpdateTime><SearchHistory>,6A01,,6A02,</SearchHistory>"
                     "<SearchBrokerHistory>a</SearchBrokerHistory><FavoriteBrokers>,,</FavoriteBrokers>"
                     "<Unknown>x</Unknown>"));
    UserProfile profile(folder.Path());
    ASSERT_TRUE(profile.Load(PathOf()));
    EXPECT_TRUE(profile.ReadEULA);
    EXPECT_TRUE(profile.SaveAccount);
    EXPECT_TRUE(profile.SavePassword);
    EXPECT_TRUE(profile.AlreadyLaunched);
    EXPECT_FALSE(profile.ShowNotif);
    EXPECT_EQ(profile.ShowBrowseNum, 9);
    // Standard Base64 of this text ends in "8+"; the URL-safe alphabet writes "-" for "+", and the
    // password "cA" lacks its usual "==" padding.
    EXPECT_EQ(profile.Account, "user?>") << "URL-safe, unpadded";
    EXPECT_EQ(profile.Password, "p");
    EXPECT_EQ(profile.LastUpdateTime, "2024/01/02");
    EXPECT_EQ(profile.LastBrokersUpdateTime, "t2");
    EXPECT_EQ(profile.SearchHistory, (std::vector<std::string>{"6A01", "6A02"}));
    EXPECT_EQ(profile.SearchBrokerHistory, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(profile.FavoriteBrokers.empty());
}

TEST_F(UserProfileTest, SavesKeysInOrder)
{
    UserProfile profile(folder.Path());
    profile.filePath = PathOf();
    profile.ShowFX = false;
    profile.SaveAccount = true;
    profile.Account = "user?>";
    // The empty entry is dropped on writing, so the stored text has no double comma.
    profile.SearchHistory = {"6A01", "", "6A02"};
    ASSERT_TRUE(profile.Save());

    // Read as plain markup, not through Load, so that the stored names, their order and their
    // encoded values can be seen. Keys with default or empty values are written too.
    MarkupNode root;
    ASSERT_TRUE(root.LoadFile(PathOf()));
    EXPECT_EQ(root.Name(), "Profile");
    std::vector<std::string> names, values;
    for (const MarkupNode& child : root.Children()) {
        names.push_back(child.Name());
        values.push_back(child.Value());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ReadEULA", "SaveAccount", "SavePassword", "AlreadyLaunched",
                                               "ShowNotif", "ShowFX", "ShowBrowseNum", "Account", "Password",
                                               "LastUpdateTime", "LastBrokersUpdateTime", "SearchHistory",
                                               "SearchBrokerHistory", "FavoriteBrokers"}));
    // The indices follow the order of the names above: 5 is ShowFX, 6 ShowBrowseNum, 7 Account and
    // 11 SearchHistory. A new key in the middle shifts them.
    EXPECT_EQ(values[5], "0");
    EXPECT_EQ(values[6], "4");
    EXPECT_EQ(values[7], "dXNlcj8-");
    EXPECT_EQ(values[11], "6A01,6A02");

    struct stat info;
    ASSERT_EQ(stat(PathOf().c_str(), &info), 0);
    // The mask drops the file type bits. Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserProfileTest, RoundTripKeepsEntriesWithCommas)
{
    UserProfile profile(folder.Path());
    profile.filePath = PathOf();
    // Commas separate the entries in the file, so one inside an entry has to be escaped. A percent
    // sign and a literal "%2C" must come back as typed, the latter not as a comma.
    profile.SearchHistory = {"6A01 Xinghe, Ltd", "100%", "%2C"};
    profile.FavoriteBrokers = {"9A00"};
    profile.LastUpdateTime = "2024/05/06 07:08:09";
    ASSERT_TRUE(profile.Save());

    UserProfile loaded(folder.Path());
    ASSERT_TRUE(loaded.Load(PathOf()));
    EXPECT_EQ(loaded.SearchHistory, profile.SearchHistory);
    EXPECT_EQ(loaded.FavoriteBrokers, profile.FavoriteBrokers);
    EXPECT_EQ(loaded.LastUpdateTime, profile.LastUpdateTime);
}

TEST_F(UserProfileTest, PasswordIsWrittenOnlyWhenRememberedInAPrivateFolder)
{
    // No password store answers here: the file is where a remembered password goes.
    struct Case {
        bool remember;
        mode_t folderMode;
        bool saves;
        std::string stored;
    } cases[] = {
        {false, 0700, true, ""},
        {true, 0700, true, "c2VjcmV0"},
        {true, 0755, true, ""},
        // Readable by the group alone is not private either.
        {true, 0750, true, ""},
        // A folder others may write in is not written in at all.
        {true, 0770, false, ""},
    };
    for (const Case& c : cases) {
        // The mode is shown in decimal if a check fails: 0700 appears as 448, 0750 as 488, 0755 as
        // 493 and 0770 as 504.
        SCOPED_TRACE(c.folderMode);
        // Removes the file of the previous case, so that what is read below was written under this
        // case's folder mode.
        std::remove(PathOf().c_str());
        chmod(folder.Path().c_str(), c.folderMode);
        UserProfile profile(folder.Path());
        profile.filePath = PathOf();
        profile.SavePassword = c.remember;
        profile.Account = "user";
        profile.Password = "secret";
        ASSERT_EQ(profile.Save(), c.saves);
        if (!c.saves)
            continue;
        MarkupNode root;
        ASSERT_TRUE(root.LoadFile(PathOf()));
        // The Password element is there even when the password is withheld; only its value is
        // empty. The stored form is Base64, not encryption, which is why the folder has to be
        // private.
        EXPECT_EQ(root.FindChild("Password")->Value(), c.stored);
    }
}

TEST_F(UserProfileTest, TheAccountIsKeptOnlyWhenRemembered)
{
    struct Case {
        bool saveAccount;
        bool savePassword;
        std::string stored;
    } cases[] = {
        {false, false, ""},
        {true, false, "dXNlcg"},
        // Remembering the password implies the account it belongs to.
        {false, true, "dXNlcg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saveAccount) + std::to_string(c.savePassword));
        UserProfile profile(folder.Path());
        profile.filePath = PathOf();
        profile.SaveAccount = c.saveAccount;
        profile.SavePassword = c.savePassword;
        profile.Account = "user";
        profile.Password = "secret";
        ASSERT_TRUE(profile.Save());
        MarkupNode root;
        ASSERT_TRUE(root.LoadFile(PathOf()));
        EXPECT_EQ(root.FindChild("Account")->Value(), c.stored);
        // "dXNlcg" is "user" in unpadded Base64. The search covers the whole folder, so an account
        // that is not remembered may not linger in another file either.
        EXPECT_EQ(AnyFileHolds("dXNlcg"), !c.stored.empty());
    }
}

TEST_F(UserProfileTest, WithAStoreThePasswordLeavesNoTraceInTheFolder)
{
    keyring.answers = true;
    {
        UserProfile profile(folder.Path());
        profile.filePath = PathOf();
        // The account has to be saved as well, because it is the key under which the password is
        // later looked up in the store.
        profile.SaveAccount = profile.SavePassword = true;
        profile.Account = "0912345678";
        profile.Password = "hunter2!";
        ASSERT_TRUE(profile.Save());
        // Saving a second time without a change shows that the profile knows what it has already
        // stored; the call count below stays at 1.
        ASSERT_TRUE(profile.Save());
    }
    EXPECT_EQ(keyring.items, (std::map<std::string, std::string>{{"0912345678", "hunter2!"}}));
    EXPECT_EQ(keyring.calls, 1) << "an unchanged password is not stored again";
    // Both the plain and the encoded form are searched for, since the file would hold the password
    // encoded.
    EXPECT_FALSE(AnyFileHolds("hunter2!"));
    EXPECT_FALSE(AnyFileHolds("aHVudGVyMiE"));  // its Base64

    // A fresh profile has only the file and the store to go by, so the password can only come from
    // the keyring.
    UserProfile loaded(folder.Path());
    ASSERT_TRUE(loaded.Load(PathOf()));
    EXPECT_EQ(loaded.Password, "hunter2!");

    // Forgetting it removes the store's item.
    loaded.SavePassword = false;
    ASSERT_TRUE(loaded.Save());
    EXPECT_TRUE(keyring.items.empty());
}

TEST_F(UserProfileTest, AnOldProfilesPasswordMovesToTheStore)
{
    struct Case {
        const char* name;
        bool storeAnswers;
        bool fileKeepsIt;
    } cases[] = {
        {"store answers", true, false},
        {"no store: the file keeps it", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring.answers = c.storeAnswers;
        // Empties the store between the cases, so an item from the first cannot answer in the
        // second.
        keyring.items.clear();
        folder.Write("user_profile.xml", Xml("<SaveAccount>1</SaveAccount><SavePassword>1</SavePassword>"
                                             "<Account>dXNlcg</Account><Password>c2VjcmV0</Password>"));
        UserProfile profile(folder.Path());
        ASSERT_TRUE(profile.Load(PathOf()));
        // The password in the file is used even when the store answers, because the store has no
        // item for this account yet. It moves only with the Save that follows.
        EXPECT_EQ(profile.Password, "secret");
        ASSERT_TRUE(profile.Save());
        EXPECT_EQ(AnyFileHolds("c2VjcmV0"), c.fileKeepsIt);
        EXPECT_EQ(keyring.items.count("user"), c.storeAnswers ? 1u : 0u);
        UserProfile again(folder.Path());
        ASSERT_TRUE(again.Load(PathOf()));
        // Whichever place now holds the password, loading gives the same result.
        EXPECT_EQ(again.Password, "secret");
    }
}

TEST_F(UserProfileTest, BadFilesChangeNothing)
{
    std::string binary;
    MarkupNode node("Profile");
    node.AddChild("ShowBrowseNum", "7");
    // The tree is written in its binary form to build two of the files below: one whole and one
    // cut in half, each behind a two-byte FF FF mark.
    ASSERT_TRUE(node.WriteBinary(binary, true));
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"cut.xml", Xml("<ShowFX>0</ShowFX><ShowBrowseNum>7").substr(0, 60), false},
        {"garbage.xml", "\x01\x02not xml at all", false},
        {"empty.xml", "", false},
        {"cutbinary.xml", "\xFF\xFF" + binary.substr(0, binary.size() / 2), false},
        {"binary.xml", "\xFF\xFF" + binary, true},
        {"bom.xml", "\xEF\xBB\xBF" + Xml("<ShowBrowseNum>7</ShowBrowseNum>"), true},
        {"utf16.xml", Utf16(Xml("<ShowBrowseNum>7</ShowBrowseNum>")), true},
        {"cututf16.xml", Utf16(Xml("<ShowBrowseNum>7</ShowBrowseNum>")).substr(0, 80), false},
    };
    // Loading is all or nothing. In "cut.xml" the 60 bytes hold a complete ShowFX of 0 and end
    // inside the next tag, yet ShowFX must stay true. "cututf16.xml" keeps the mark and 39
    // characters, which also ends inside a tag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        UserProfile profile(folder.Path());
        profile.SearchHistory = {"kept"};
        EXPECT_EQ(profile.Load(folder / c.name), c.loads);
        EXPECT_EQ(profile.ShowBrowseNum, c.loads ? 7 : 4);
        EXPECT_TRUE(profile.ShowFX);
        EXPECT_EQ(profile.SearchHistory, (std::vector<std::string>{"kept"}));
    }
    UserProfile missing(folder.Path());
    EXPECT_FALSE(missing.Load(folder / "none.xml"));
    // The path is remembered although the load failed, so a later Save has a place to write the
    // first profile to.
    EXPECT_EQ(missing.filePath, folder / "none.xml");
}

TEST_F(UserProfileTest, WhatIsNoFileOfThisUserIsRefusedAsIfMissing)
{
    // A FIFO would hold the start for ever; a link, a folder or another
    // user's file is not this user's profile, however well-formed.
    const std::string path = PathOf();
    for (const NotAFileCase& c : NotAFileCases()) {
        // A kind that cannot be set up in the current environment is skipped, not counted as a
        // failure.
        if (!CanPlace(c.kind))
            continue;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PlaceNotAFile(path, c.kind, Xml("<ShowBrowseNum>7</ShowBrowseNum>")));
        UserProfile profile(folder.Path());
        // Starts as true, so the check below only passes if Load really ran and returned false.
        bool loaded = true;
        testing::internal::CaptureStderr();
        // Run under a time limit, because opening a FIFO without a writer would block and hang the
        // whole test run.
        EXPECT_TRUE(FinishesWithin([&] { loaded = profile.Load(path); }, 10000, {path}));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(profile.ShowBrowseNum, 4);
        // The refusal must be reported on standard error with the path, so a user can find out why
        // the profile was not taken.
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // Nor does anything else that asks whether the file is there wait on it.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(FinishesWithin([&] { loaded = AtomicFile::Exists(path); }, 10000, {path}));
        // The text is not checked, but the capture has to be ended: GoogleTest allows only one at
        // a time, and the next case starts its own.
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
    }
}

TEST_F(UserProfileTest, SaveWithoutAPathOrIntoAMissingFolderFails)
{
    // A new profile has no filePath until Load or the caller sets one, so Save has no target and
    // returns false.
    UserProfile profile(folder.Path());
    EXPECT_FALSE(profile.Save());
    profile.filePath = folder / "no/such/user_profile.xml";
    EXPECT_FALSE(profile.Save());
}

TEST_F(UserProfileTest, FavouriteBrokers)
{
    UserProfile profile(folder.Path());
    // The return value says whether the list changed: adding a listed broker or removing an
    // unlisted one gives false.
    EXPECT_TRUE(profile.SetFavoriteBroker("9A00", true));
    EXPECT_FALSE(profile.SetFavoriteBroker("9A00", true));
    EXPECT_TRUE(profile.SetFavoriteBroker("1020", true));
    EXPECT_TRUE(profile.IsFavoriteBroker("1020"));
    EXPECT_FALSE(profile.SetFavoriteBroker("7777", false));
    EXPECT_TRUE(profile.SetFavoriteBroker("9A00", false));
    EXPECT_EQ(profile.FavoriteBrokers, (std::vector<std::string>{"1020"}));

    // A broker the table no longer knows is not reported, but stays listed.
    UserProfile::SetBrokerLookup([](const std::string& id) { return id != "1020"; });
    EXPECT_FALSE(profile.IsFavoriteBroker("1020"));
    EXPECT_EQ(profile.FavoriteBrokers.size(), 1u);
    // The lookup is static and shared by all profiles, so it must be reset or it would affect
    // later tests.
    UserProfile::SetBrokerLookup(nullptr);
}

TEST_F(UserProfileTest, ClearUpdateTimesDoesNotSave)
{
    UserProfile profile(folder.Path());
    profile.filePath = PathOf();
    profile.LastUpdateTime = "a";
    profile.LastBrokersUpdateTime = "b";
    ASSERT_TRUE(profile.Save());
    profile.ClearUpdateTimes();
    EXPECT_TRUE(profile.LastUpdateTime.empty());
    EXPECT_TRUE(profile.LastBrokersUpdateTime.empty());
    UserProfile loaded(folder.Path());
    ASSERT_TRUE(loaded.Load(PathOf()));
    // The old time is still in the file: clearing changes only the profile in memory until the
    // next Save.
    EXPECT_EQ(loaded.LastUpdateTime, "a");
}

TEST_F(UserProfileTest, TheFileLivesInThePerUserFolder)
{
    const char* old = std::getenv("TEMP");
    // Copied, because setenv may invalidate the pointer that getenv returned. Whether that pointer
    // was null still tells an unset variable from an empty one when it is restored.
    std::string saved = old ? old : "";
    setenv("TEMP", folder.Path().c_str(), 1);
    std::string path = UserProfile::DefaultPath();
    if (old)
        setenv("TEMP", saved.c_str(), 1);
    else
        unsetenv("TEMP");
    EXPECT_EQ(path, folder.Path() + "/Morvanteska/user_profile.xml");
    struct stat info;
    // Asking for the path is enough to create the folder, with access for its owner only, so a
    // remembered password may be written there.
    ASSERT_EQ(stat((folder.Path() + "/Morvanteska").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
