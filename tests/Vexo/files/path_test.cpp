/*
 * Checks how Path cuts a path into directory and file name, expresses one folder relative to
 * another, and shortens a path against the current directory. The first two tests work on plain
 * strings; the last installs a scripted file system, because its result depends on the current
 * directory.
 */
#include "Vexo/files/path.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "filesystemtesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathSplit, SplitsAtTheLastSeparatorOfEitherKind)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* file;
    } cases[] = {
        {"a/b\\c.txt", "a/b", "c.txt"},
        {"a\\b/c.txt", "a\\b", "c.txt"},
        {"c.txt", "", "c.txt"},
        {"dir/", "dir", ""},
        {"/x", "", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start non-empty, so an empty part must show up as a cleared string.
        std::string directory = "stale";
        std::string file = "stale";
        Path::Split(c.path, directory, file);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(PathMakeRelative, ClimbsOutOfTheBaseAndIntoThePath)
{
    // Folders compare without case. "c:/data/img/" and "c:/data/ui/" share "c:/data/", so one
    // "../" leaves ui and "img/" follows.
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    } cases[] = {
        {"c:/data/img/", "c:/data/ui/", "../img/"},
        {"C:\\A\\B", "c:/a/", "b/"},
        {"c:/data/ui", "C:\\Data\\UI\\", ""},
        {"c:/a/", "c:/a/b/c/", "../../"},
        {"/media/UI/Deep", "/media/", "ui/deep/"}, // lower-cased
        {"/x//y/", "/", "x/y/"},                   // empty folders skipped
        {"/ab/c", "/ax/", "../ab/c/"},             // differs inside a folder name
        {"d:/x", "c:/x", "../../d:/x/"},           // nothing in common
        {"", "", ""},
        {"a", "", "a/"},
        {"", "a", "../"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path::MakeRelative(c.path, c.base), c.relative) << c.path << " against " << c.base;
}

TEST(PathRelativeToCurrentDirectory, KeepsTheFileNameCase)
{
    ScriptedFs fs("C:/data");
    FileSystem::Set(&fs);
    EXPECT_EQ(Path::RelativeToCurrentDirectory("C:\\Data\\Media\\ui\\A.png"), "media/ui/A.png");
    EXPECT_EQ(Path::RelativeToCurrentDirectory("C:/data/B.PNG"), "B.PNG");
    EXPECT_EQ(Path::RelativeToCurrentDirectory("Bare.TXT"), "Bare.TXT");
    // The current file system points at the local fs, so it is reset before fs goes away.
    FileSystem::Reset();
}

} // namespace
