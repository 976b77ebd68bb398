#include "source/frame/atomicfile.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "platform/privatefolder.h"

#include <unistd.h>

namespace {

bool WriteAll(const std::string& path, const void* bytes, size_t size)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = size == 0 || fs->Write(bytes, 1, size, file) == size;
    return fs->Close(file) == 0 && ok;
}

}  // namespace

bool AtomicFile::Exists(const std::string& path)
{
    std::string target = Absolute(path);
    if (!target.empty() && target[0] == '/') {
        int fd = PrivateFolder::OpenToRead(target);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    fs->Close(file);
    return true;
}

bool AtomicFile::Read(const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::string target = Absolute(path);
    if (!target.empty() && target[0] == '/')
        return PrivateFolder::ReadWhole(target, maxBytes, bytes);
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        size_t got = fs->Read(buffer, 1, sizeof buffer, file);
        if (bytes.size() + got > maxBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    fs->Close(file);
    if (!ok)
        bytes.clear();
    return ok;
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
    // The folder is opened without following a link and must be this user's,
    // closed to others' writes; the new file is made beside the old one
    // (never through a link), synced, and renamed over it.
    return PrivateFolder::WriteFileAt(target, bytes, size, mode != 0 ? mode : 0600);
}
