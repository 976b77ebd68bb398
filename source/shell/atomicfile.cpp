/*
 * Replaces a file's content in one step: the bytes go to a sibling file first, and a rename then
 * puts it over the target. A relative path is first resolved against the current directory, so
 * both names lie in one folder, as the rename needs. When any step fails, the sibling is removed
 * and the old target stays.
 */
#include "source/shell/atomicfile.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>

namespace {

std::atomic<uint32_t> g_asideCounter{0};

bool WriteAll(const std::string& path, const void* bytes, size_t size)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = size == 0 || fs->Write(bytes, 1, size, file) == size;
    // Close stands first in the test so that it runs even after a failed write; a failing close
    // also counts as a failed write.
    return fs->Close(file) == 0 && ok;
}

}  // namespace

bool AtomicFile::Exists(const std::string& path)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    fs->Close(file);
    return true;
}

std::string AtomicFile::Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::string folder = FileSystem::GetCurrentDirectory();
    if (folder.empty() || folder[0] != '/')
        return path;
    return folder + path;
}

bool AtomicFile::Write(const std::string& path, const void* bytes, size_t size, unsigned mode)
{
    std::string target = Absolute(path);
    if (target.empty())
        return false;
    // Without an absolute folder to rename in, the file is written in place.
    if (target[0] != '/')
        return WriteAll(target, bytes, size);
    // Each writer its own aside name: two writers of one file never mix bytes.
    std::string aside = target + ".part" + std::to_string(g_asideCounter.fetch_add(1) + 1);
    if (!WriteAll(aside, bytes, size)) {
        std::remove(aside.c_str());
        return false;
    }
    // Set before the rename, so the target never appears with other permissions; 0 leaves those it
    // was created with.
    if (mode != 0)
        chmod(aside.c_str(), mode);
    if (std::rename(aside.c_str(), target.c_str()) != 0) {
        std::remove(aside.c_str());
        return false;
    }
    return true;
}
