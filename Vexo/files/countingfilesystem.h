#pragma once
#include <cstddef>

#include "Vexo/files/ifilesystem.h"

// A file system in front of another that forwards every operation unchanged
// and counts the files closed through it. Loaders install it for their own
// thread (FileSystem::SetForThisThread) to learn how many files a load
// opened without changing what other threads read through.
class CountingFileSystem : public IFileSystem {
public:
    // inner is not owned and must outlive this object; null means the disk.
    explicit CountingFileSystem(IFileSystem* inner);

    int Closes() const { return closes_; }

    FileHandle* Open(const char* path, const char* mode) override;
    long Tell(FileHandle* file) override;
    int Seek(FileHandle* file, long offset, int origin) override;
    size_t Read(void* buffer, size_t size, size_t count, FileHandle* file) override;
    size_t Write(const void* buffer, size_t size, size_t count, FileHandle* file) override;
    int GetChar(FileHandle* file) override;
    char* GetLine(char* buffer, int size, FileHandle* file) override;
    int PutString(const char* text, FileHandle* file) override;
    int Eof(FileHandle* file) override;
    // Counts every close it is handed, whatever the inner one answers.
    int Close(FileHandle* file) override;
    int SetCurrentDirectory(const char* path) override;
    char* GetCurrentDirectory(char* buffer, size_t size) override;
    bool IsThreadSafe() const override;

private:
    IFileSystem* inner_;
    int closes_ = 0;
};
