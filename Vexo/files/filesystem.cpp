#include "Vexo/files/filesystem.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/textutil.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Null stands for the disk file system, so the pointer is valid before any
// constructor has run.
std::atomic<IFileSystem*> gCurrent{nullptr};

const CS_Lock& DirectoryLock()
{
    static const CS_Lock lock;
    return lock;
}

struct RememberedDirectory {
    std::string directory;
    bool holdsLock = false; // the push kept the directory lock for its pop
};

// A file system the thread installed for itself, in front of gCurrent.
thread_local IFileSystem* tThreadFileSystem = nullptr;

// Each thread's stack of remembered directories, most recent last.
thread_local std::vector<RememberedDirectory> tDirectoryStack;

constexpr size_t kDirectoryBufferSize = 1024;

// The file system's directory as it reports it, or "" when it does not fit
// (an unterminated, cut-off path is no use to anyone).
std::string ReadCurrentDirectory(IFileSystem* fs)
{
    char buffer[kDirectoryBufferSize] = {};
    if (!fs->GetCurrentDirectory(buffer, sizeof buffer))
        return {};
    if (buffer[sizeof buffer - 1] != '\0')
        return {};
    return buffer;
}

// Up to count bytes from offset. Read in chunks so that a size the file
// system claims but cannot deliver (a damaged archive entry) costs nothing.
std::string ReadBytes(IFileSystem* fs, FileHandle* file, long offset, long count)
{
    std::string bytes;
    fs->Seek(file, offset, 0);
    char chunk[64 * 1024];
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    while (bytes.size() < wanted) {
        size_t got = fs->Read(chunk, 1, std::min(sizeof chunk, wanted - bytes.size()), file);
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

} // namespace

IFileSystem* FileSystem::Stdio()
{
    // Never destroyed, so it outlives every static object that may use it.
    static IFileSystem* const stdio = new IFileSystem();
    return stdio;
}

IFileSystem* FileSystem::Get()
{
    if (tThreadFileSystem)
        return tThreadFileSystem;
    IFileSystem* fs = gCurrent.load(std::memory_order_acquire);
    return fs ? fs : Stdio();
}

void FileSystem::Set(IFileSystem* fs)
{
    gCurrent.store(fs, std::memory_order_release);
}

IFileSystem* FileSystem::SetForThisThread(IFileSystem* fs)
{
    IFileSystem* previous = tThreadFileSystem;
    tThreadFileSystem = fs;
    return previous;
}

void FileSystem::Reset()
{
    Set(nullptr);
    tThreadFileSystem = nullptr;
}

std::string FileSystem::GetCurrentDirectory()
{
    std::string directory = ReadCurrentDirectory(Get());
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
        directory += '/';
    return directory;
}

void FileSystem::PushDirectory()
{
    const CS_Lock& lock = DirectoryLock();
    lock.Lock();
    IFileSystem* fs = Get();
    RememberedDirectory entry;
    entry.holdsLock = !fs->IsThreadSafe();
    if (!entry.holdsLock)
        lock.Unlock();
    entry.directory = ReadCurrentDirectory(fs);
    tDirectoryStack.push_back(std::move(entry));
}

bool FileSystem::PopDirectory()
{
    // Without a push of its own this thread does not hold the lock, and
    // releasing it would break another thread's hold.
    if (tDirectoryStack.empty())
        return false;
    RememberedDirectory entry = std::move(tDirectoryStack.back());
    tDirectoryStack.pop_back();
    // Restore before letting the next thread in, so it finds the directory
    // as it was before this thread's push.
    Get()->SetCurrentDirectory(entry.directory.c_str());
    if (entry.holdsLock)
        DirectoryLock().Unlock();
    return true;
}

void FileSystem::PrepareDirectoryStack()
{
    tDirectoryStack.reserve(1);
    DirectoryLock();
}

std::string FileSystem::EnterFileDirectory(const std::string& path)
{
    std::string directory;
    std::string file;
    Path::Split(path, directory, file);
    Get()->SetCurrentDirectory(directory.c_str());
    return file;
}

bool FileSystem::ReadText(FileHandle* file, std::string& text, bool utf8)
{
    if (!file)
        return false;
    IFileSystem* fs = Get();
    unsigned char head[4] = {};
    fs->Seek(file, 0, 0);
    size_t headCount = fs->Read(head, 1, sizeof head, file);
    fs->Seek(file, 0, 2);
    long size = fs->Tell(file);
    if (size < 0)
        return false;

    long mark = TextUtil::Utf8BomLength(head, headCount);
    bool utf16 = false;
    if (mark == 0) {
        mark = TextUtil::Utf16BomLength(head, headCount);
        utf16 = mark != 0;
    }
    long bodySize = size > mark ? size - mark : 0;
    const std::string bytes = ReadBytes(fs, file, mark, bodySize);

    std::string result;
    bool decoded = true;
    if (utf16) {
        std::u16string wide;
        decoded = TextUtil::DecodeUtf16(bytes.data(), bytes.size(), wide);
        if (decoded) {
            if (utf8)
                TextUtil::EncodeUtf8(wide, result);
            else
                result = WideToUtf8(wide);
        }
    } else {
        std::string plain(bytes.c_str()); // up to the first NUL
        if (mark != 0 && !utf8) {
            std::u16string wide;
            decoded = TextUtil::DecodeUtf8(plain, wide);
            if (decoded)
                result = WideToUtf8(wide);
        } else if (mark == 0 && utf8) {
            TextUtil::EncodeUtf8(Utf8ToWide(plain), result);
        } else {
            result = std::move(plain);
        }
    }
    if (!decoded)
        return false;
    text = result;
    return !result.empty() || bodySize == 0;
}

void FileSystem::WriteText(FileHandle* file, const std::string& text, bool bom)
{
    if (!file)
        return;
    IFileSystem* fs = Get();
    if (!bom) {
        fs->Write(text.data(), 1, text.size(), file);
        return;
    }
    static const unsigned char kUtf8Bom[3] = {0xEF, 0xBB, 0xBF};
    fs->Write(kUtf8Bom, 1, sizeof kUtf8Bom, file);
    std::u16string wide = Utf8ToWide(text);
    if (wide.empty())
        return;
    std::string encoded;
    TextUtil::EncodeUtf8(wide, encoded);
    fs->Write(encoded.data(), 1, encoded.size(), file);
}
