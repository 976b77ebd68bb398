// Mounts the input as a zip archive and reads every entry it indexes in
// every way a loader can: whole, by character, by line, after seeks.
#include "Vexo/files/zipfilesystem.h"
#include "fuzzcheck.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The archive lives in an anonymous memory file, reopened by path like a
// real one for every entry handle.
int ArchiveFd()
{
    static const int fd = memfd_create("fuzz_zip", 0);
    return fd;
}

void ReadEntry(ZipFileSystem& fs, FileHandle* file)
{
    char buffer[4096];
    while (fs.Read(buffer, 1, sizeof buffer, file) > 0) {
    }
    fs.Eof(file);
    fs.Seek(file, 0, 0);
    char line[64];
    while (fs.GetLine(line, sizeof line, file)) {
    }
    fs.Seek(file, -3, 2);
    while (fs.GetChar(file) >= 0) {
    }
    fs.Seek(file, 1, 0);
    fs.Read(buffer, 7, 3, file);
    fs.Tell(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ArchiveFd();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    ZipFileSystem fs;
    if (!fs.MountArchive(path.c_str(), "media", nullptr))
        return 0;

    // Under the root prefix, every lower-case key that is found also opens,
    // by its absolute path and relative to the root.
    ZipFileSystem root;
    Check(root.MountArchive(path.c_str(), "/", nullptr));
    for (const std::string& key : root.EntryKeys()) {
        bool lower = true;
        for (char c : key)
            lower = lower && !(c >= 'A' && c <= 'Z');
        if (!lower || key.find_first_of("\\:") != std::string::npos || key.find("..") != std::string::npos ||
            key.find("//") != std::string::npos || key.back() == '/')
            continue;
        for (const std::string& name : {key, key.substr(1)}) {
            FileHandle* file = root.Open(name.c_str(), "rb");
            Check(file != nullptr);
            root.Close(file);
        }
    }
    for (const std::string& key : fs.EntryKeys()) {
        FileHandle* file = fs.OpenEntry(key);
        if (!file)
            continue;
        ReadEntry(fs, file);
        fs.Close(file);
        // The names also drive path resolution.
        ZipFileSystem::ResolvePath(fs.CurrentDirectory(), key.substr(1));
    }
    return 0;
}
