/*
 * Each call goes to the file system held in inner_ and its answer comes straight back, so the
 * handles callers hold are the inner one's own. Close alone adds something: it raises a counter
 * before it forwards.
 */
#include "Vexo/files/countingfilesystem.h"

#include "Vexo/files/filesystem.h"

// The fallback is settled once, here, so inner_ is never null and the methods below use it
// unchecked.
CountingFileSystem::CountingFileSystem(IFileSystem* inner) : inner_(inner ? inner : FileSystem::Stdio())
{
}

FileHandle* CountingFileSystem::Open(const char* path, const char* mode)
{
    return inner_->Open(path, mode);
}

long CountingFileSystem::Tell(FileHandle* file)
{
    return inner_->Tell(file);
}

int CountingFileSystem::Seek(FileHandle* file, long offset, int origin)
{
    return inner_->Seek(file, offset, origin);
}

size_t CountingFileSystem::Read(void* buffer, size_t size, size_t count, FileHandle* file)
{
    return inner_->Read(buffer, size, count, file);
}

size_t CountingFileSystem::Write(const void* buffer, size_t size, size_t count, FileHandle* file)
{
    return inner_->Write(buffer, size, count, file);
}

int CountingFileSystem::GetChar(FileHandle* file)
{
    return inner_->GetChar(file);
}

char* CountingFileSystem::GetLine(char* buffer, int size, FileHandle* file)
{
    return inner_->GetLine(buffer, size, file);
}

int CountingFileSystem::PutString(const char* text, FileHandle* file)
{
    return inner_->PutString(text, file);
}

int CountingFileSystem::Eof(FileHandle* file)
{
    return inner_->Eof(file);
}

int CountingFileSystem::Close(FileHandle* file)
{
    // The count goes up before the inner call, so a null handle or a failed close counts as well.
    ++closes_;
    return inner_->Close(file);
}

int CountingFileSystem::SetCurrentDirectory(const char* path)
{
    return inner_->SetCurrentDirectory(path);
}

char* CountingFileSystem::GetCurrentDirectory(char* buffer, size_t size)
{
    return inner_->GetCurrentDirectory(buffer, size);
}

// PushDirectory uses this answer to decide whether to keep the directory lock, and the directory
// at stake is the inner one's.
bool CountingFileSystem::IsThreadSafe() const
{
    return inner_->IsThreadSafe();
}
