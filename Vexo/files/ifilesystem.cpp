/*
 * Carries out the file operations on stdio streams, with a FileHandle* being a FILE* under another
 * type. Paths pass through DiskPath, which places relative ones under the directory the calling
 * thread has set. SetCurrentDirectory stores that directory in resolved form and
 * GetCurrentDirectory reports it. Null arguments are turned away before they reach the C library,
 * with the failure value of the call concerned.
 */
#include "Vexo/files/ifilesystem.h"

#include "Vexo/files/threaddirectory.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The disk's current directory, one per thread, shared by every instance.
ThreadDirectory& DiskDirectory()
{
    static ThreadDirectory directory;
    return directory;
}

FILE* AsFile(FileHandle* file)
{
    return reinterpret_cast<FILE*>(file);
}

// Maps the interface's own numbers to the stdio constants; -1 marks an unknown origin, which Seek
// refuses.
int StdioOrigin(int origin)
{
    switch (origin) {
    case 0: return SEEK_SET;
    case 1: return SEEK_CUR;
    case 2: return SEEK_END;
    default: return -1;
    }
}

// '\' becomes '/', and a relative path is put under the thread's directory.
std::string DiskPath(const char* path)
{
    // With the thread in /data, tex\a.tga becomes tex/a.tga and then /data/tex/a.tga.
    std::string result(path);
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    // The test follows the separator change, so a path that began with '\' counts as absolute too.
    if (!result.empty() && result[0] == '/')
        return result;
    std::string base = DiskDirectory().Get();
    // An empty base means this thread has set no directory; the path stays relative and the system
    // resolves it against the process's working directory.
    if (base.empty())
        return result;
    if (base.back() != '/')
        base += '/';
    return base + result;
}

std::string ProcessDirectory()
{
    char buffer[PATH_MAX + 1];
    if (!getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

} // namespace

FileHandle* IFileSystem::Open(const char* path, const char* mode)
{
    if (!path || !*path || !mode || !*mode)
        return nullptr;
    return reinterpret_cast<FileHandle*>(std::fopen(DiskPath(path).c_str(), mode));
}

long IFileSystem::Tell(FileHandle* file)
{
    if (!file)
        return -1;
    return std::ftell(AsFile(file));
}

int IFileSystem::Seek(FileHandle* file, long offset, int origin)
{
    // The origin is translated first so that one test rejects both a null file and an unknown
    // origin.
    int whence = StdioOrigin(origin);
    if (!file || whence < 0)
        return -1;
    return std::fseek(AsFile(file), offset, whence);
}

size_t IFileSystem::Read(void* buffer, size_t size, size_t count, FileHandle* file)
{
    if (!file || !buffer)
        return 0;
    return std::fread(buffer, size, count, AsFile(file));
}

size_t IFileSystem::Write(const void* buffer, size_t size, size_t count, FileHandle* file)
{
    if (!file || !buffer)
        return 0;
    return std::fwrite(buffer, size, count, AsFile(file));
}

int IFileSystem::GetChar(FileHandle* file)
{
    if (!file)
        return -1;
    return std::fgetc(AsFile(file));
}

char* IFileSystem::GetLine(char* buffer, int size, FileHandle* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    return std::fgets(buffer, size, AsFile(file));
}

int IFileSystem::PutString(const char* text, FileHandle* file)
{
    if (!file || !text)
        return -1;
    return std::fputs(text, AsFile(file));
}

int IFileSystem::Eof(FileHandle* file)
{
    if (!file)
        return 0;
    return std::feof(AsFile(file));
}

int IFileSystem::Close(FileHandle* file)
{
    if (!file)
        return -1;
    return std::fclose(AsFile(file));
}

int IFileSystem::SetCurrentDirectory(const char* path)
{
    if (!path || !*path)
        return -1;
    // realpath folds "." and ".." and fails for what does not exist.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(DiskPath(path).c_str(), nullptr), &std::free);
    // realpath allocates its result with malloc, hence the free deleter. Every failure returns
    // before Set, so the thread keeps its former directory.
    if (!resolved)
        return -1;
    // realpath also succeeds for plain files, so the type is checked separately.
    struct stat info;
    if (stat(resolved.get(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    // What is stored is absolute, so later relative paths do not depend on the process's working
    // directory.
    DiskDirectory().Set(resolved.get());
    return 0;
}

char* IFileSystem::GetCurrentDirectory(char* buffer, size_t size)
{
    if (!buffer)
        return nullptr;
    std::string directory = DiskDirectory().Get();
    if (directory.empty())
        directory = ProcessDirectory();
    // strncpy pads the rest with zeros. FileSystem's reader checks the last byte of its buffer:
    // non-zero means the path did not fit.
    std::strncpy(buffer, directory.c_str(), size);
    return buffer;
}

bool IFileSystem::IsThreadSafe() const
{
    return false;
}
