/*
 * Moves whole files between byte vectors and the global file system, each call opening and closing
 * its own handle.
 */
#include "engine/world/navfile.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

namespace navfile {

bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes, std::string* fullPath)
{
    IFileSystem* fs = FileSystem::Get();
    if (!fs || path.empty())
        return false;
    // The file is opened by bare name from its own directory. Each return past this push needs a
    // pop, and the absolute path must be built before it.
    FileSystem::PushDirectory();
    const std::string name = FileSystem::EnterFileDirectory(path);
    FileHandle* file = name.empty() ? nullptr : fs->Open(name.c_str(), "rb");
    if (!file) {
        FileSystem::PopDirectory();
        return false;
    }
    bytes->clear();
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = fs->Read(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    fs->Close(file);
    *fullPath = FileSystem::GetCurrentDirectory() + name;
    FileSystem::PopDirectory();
    return true;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    IFileSystem* fs = FileSystem::Get();
    if (!fs || path.empty())
        return false;
    FileHandle* file = fs->Open(path.c_str(), "wb");
    if (!file)
        return false;
    // A short write and a failed close both give false; the handle is closed either way.
    const bool ok = fs->Write(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fs->Close(file) == 0 && ok;
}

}  // namespace navfile
