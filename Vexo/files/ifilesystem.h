#pragma once
#include <cstddef>

// What a file system hands out for an open file. Only the file system that
// returned a handle understands it; for the disk it is the stdio FILE*.
struct FileHandle;

// The stdio-like interface through which every file of the program is read
// and written. This class itself is the disk file system: paths are UTF-8
// bytes, '\' counts as '/', and relative paths are taken against the calling
// thread's current directory, which each thread keeps for itself (the
// process's working directory is never changed). A thread that has set none
// works in the process's working directory.
class IFileSystem {
public:
    IFileSystem() = default;
    virtual ~IFileSystem() = default;

    // mode as for fopen ("rb", "wb", ...); null when the file cannot be opened.
    virtual FileHandle* Open(const char* path, const char* mode);
    virtual long Tell(FileHandle* file);
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(FileHandle* file, long offset, int origin);
    // Number of whole items read or written.
    virtual size_t Read(void* buffer, size_t size, size_t count, FileHandle* file);
    virtual size_t Write(const void* buffer, size_t size, size_t count, FileHandle* file);
    // Next byte (0 to 255), or -1 at the end.
    virtual int GetChar(FileHandle* file);
    // As fgets: the buffer, or null at the end or on failure.
    virtual char* GetLine(char* buffer, int size, FileHandle* file);
    // Non-negative on success.
    virtual int PutString(const char* text, FileHandle* file);
    // Non-zero once the end has been reached.
    virtual int Eof(FileHandle* file);
    virtual int Close(FileHandle* file);
    // 0 on success, -1 when the directory does not exist.
    virtual int SetCurrentDirectory(const char* path);
    // Copies the current directory as strncpy does (at most size bytes, not
    // terminated when it fills the buffer); returns the buffer. The disk's
    // has no separator at its end.
    virtual char* GetCurrentDirectory(char* buffer, size_t size);
    // False for every file system of the program: users of the current
    // directory are serialised by the directory lock (see FileSystem).
    virtual bool IsThreadSafe() const;
};
