#pragma once
// Helpers for tests that read through a file system.
#include "Vexo/files/ifilesystem.h"

#include <cstring>
#include <string>
#include <vector>

// Reads from the handle's position to its end.
inline std::string ReadAll(IFileSystem& fs, FileHandle* file)
{
    std::string bytes;
    char buffer[1000];
    size_t got;
    while ((got = fs.Read(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

// The whole file, or "<missing>" when it does not open.
inline std::string ReadPath(IFileSystem& fs, const std::string& path)
{
    FileHandle* file = fs.Open(path.c_str(), "rb");
    if (!file)
        return "<missing>";
    std::string bytes = ReadAll(fs, file);
    fs.Close(file);
    return bytes;
}

// A file system that reports a directory the test chooses and records what
// it is asked to enter.
class ScriptedFs : public IFileSystem {
public:
    explicit ScriptedFs(std::string directory, bool threadSafe = false)
        : directory_(std::move(directory)), threadSafe_(threadSafe)
    {
    }
    char* GetCurrentDirectory(char* buffer, size_t size) override
    {
        std::strncpy(buffer, directory_.c_str(), size);
        return buffer;
    }
    int SetCurrentDirectory(const char* path) override
    {
        entered.push_back(path);
        directory_ = path;
        return 0;
    }
    bool IsThreadSafe() const override { return threadSafe_; }

    std::vector<std::string> entered;

private:
    std::string directory_;
    bool threadSafe_;
};
