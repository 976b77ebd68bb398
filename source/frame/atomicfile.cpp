#include "source/frame/atomicfile.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "platform/privatefolder.h"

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
    // The folder is opened without following a link and must be this user's,
    // closed to others' writes; the new file is made beside the old one
    // (never through a link), synced, and renamed over it.
    return PrivateFolder::WriteFileAt(target, bytes, size, mode != 0 ? mode : 0600);
}
