#include "platform/machineid.h"

#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

const char kSystemId[] = "0123456789abcdef0123456789abcdef";

TEST(MachineId, PrefersTheSystemId)
{
    TempFolder folder;
    std::string system = folder.Write("machine-id-system", std::string(kSystemId) + "\n");
    EXPECT_EQ(MachineId::Read(system, folder.Path()), kSystemId);
    // Nothing is kept when the system has an id.
    struct stat info{};
    EXPECT_NE(stat((folder / "machine-id").c_str(), &info), 0);
}

TEST(MachineId, WithoutASystemIdMakesOneOnceAndKeepsIt)
{
    const char* unusable[] = {"", "uninitialized\n", "0123456789abcdef\n", "00000000000000000000000000000000\n",
                              "0123456789abcdef0123456789abcdeg\n"};
    for (const char* content : unusable) {
        SCOPED_TRACE(content);
        TempFolder folder;
        std::string system = folder.Write("machine-id-system", content);
        std::string first = MachineId::Read(system, folder.Path());
        EXPECT_TRUE(MachineId::IsUuid(first)) << first;
        EXPECT_EQ(MachineId::Read(system, folder.Path()), first);
        EXPECT_EQ(MachineId::Read(folder / "missing", folder.Path()), first);
        struct stat info{};
        ASSERT_EQ(stat((folder / "machine-id").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(MachineId, ADamagedKeptIdIsReplaced)
{
    TempFolder folder;
    folder.Write("machine-id", "garbage\n");
    std::string id = MachineId::Read(folder / "missing", folder.Path());
    EXPECT_TRUE(MachineId::IsUuid(id));
    EXPECT_EQ(TempFolder::Read(folder / "machine-id"), id + "\n");
}

TEST(MachineId, NoSystemIdAndNoFolderGivesNothing)
{
    TempFolder folder;
    EXPECT_EQ(MachineId::Read(folder / "missing", ""), "");
    EXPECT_EQ(MachineId::Read(folder / "missing", folder / "no/such/folder"), "");
}

TEST(MachineId, NewUuidsAreVersionFourAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string id = MachineId::NewUuid();
        ASSERT_TRUE(MachineId::IsUuid(id)) << id;
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(MachineId, Formats)
{
    EXPECT_TRUE(MachineId::IsSystemId(kSystemId));
    EXPECT_FALSE(MachineId::IsSystemId(std::string(kSystemId) + "0"));
    EXPECT_TRUE(MachineId::IsUuid("01234567-89ab-4def-8123-456789abcdef"));
    EXPECT_FALSE(MachineId::IsUuid("01234567-89ab-4def-8123-456789abcde"));
    EXPECT_FALSE(MachineId::IsUuid("0123456789ab-4def-8123-456789abcdef-"));
}

}  // namespace
