#pragma once
#include "Vexo/base/cslock.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/threaddirectory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Serves the entries of a zip archive as read-only files under a path prefix
// ("/media/" for the media archive) and hands every other path to the disk.
//
// The archive is indexed once by walking its local file headers from the
// start. Sizes come from the local headers (or their zip64 extra fields);
// entries written as a stream (bit 3, sizes in a data descriptor after the
// data, with or without its signature) take theirs from the central
// directory, and without one the walk stops there. Entries are stored (method 0) or deflated
// (method 8); an entry is read whole into memory at its first read through a
// handle. Lookups are lower-cased while keys keep the archive's case, so the
// archive's names must be lower case. Entries of size 0 (folders, empty
// files) are not indexed.
//
// Relative paths are resolved against a virtual current directory that each
// thread keeps for itself; it starts at the prefix.
class ZipFileSystem : public IFileSystem {
public:
    // One local file header of the archive.
    struct ZipEntryInfo {
        uint32_t signature = 0;
        uint16_t versionNeeded = 0;
        uint16_t flags = 0;
        uint16_t method = 0;
        uint32_t modified = 0; // DOS time and date
        uint32_t crc32 = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint16_t nameLength = 0;
        uint16_t extraLength = 0;
        std::string name;
        uint32_t dataOffset = 0; // where the entry's data starts in the archive
    };

    ZipFileSystem();
    // Closes what is still open; a current file system hands over to the
    // disk, so nothing reaches it once it is gone.
    ~ZipFileSystem() override;
    ZipFileSystem(const ZipFileSystem&) = delete;
    ZipFileSystem& operator=(const ZipFileSystem&) = delete;

    // The process-wide instance, made on first use (the start-up code makes
    // it before main) and destroyed at exit in the reverse order of making.
    static ZipFileSystem& Instance();
    // Mounts the archive into the process-wide instance and makes it the
    // current file system: 1 when mounted, 0 (nothing changed) when the
    // archive cannot be opened or holds no indexable entry. prefix and
    // tempDirectory may be null to keep the earlier ones.
    static int Mount(const char* archive, const char* prefix, const char* tempDirectory);

    // Mount's work on this object, without installing it. Handles opened
    // before stay valid until closed.
    bool MountArchive(const char* archive, const char* prefix, const char* tempDirectory);

    // A handle on the entry with exactly this key, or null.
    FileHandle* OpenEntry(const std::string& key);
    const ZipEntryInfo* FindEntry(const std::string& key) const;
    std::vector<std::string> EntryKeys() const;
    size_t EntryCount() const { return entries_.size(); }
    const std::string& Prefix() const { return prefix_; }
    const std::string& TempDirectory() const { return tempDirectory_; }
    const std::string& ArchivePath() const { return archivePath_; }

    // This thread's virtual current directory (the prefix until set).
    std::string CurrentDirectory() const;
    // True for paths that never reach the index: under the temporary
    // directory, or absolute and outside the prefix.
    bool IsDiskPath(const std::string& path) const;
    // '\' to '/', a '/' at the end, and a drive ("c:") removed.
    static std::string NormaliseDirectory(const std::string& text);
    // relative against base; each ".." climbs one folder of base.
    static std::string ResolvePath(const std::string& base, const std::string& relative);

    FileHandle* Open(const char* path, const char* mode) override;
    long Tell(FileHandle* file) override;
    // As fseek: 0 when the position was set; -1 for a target outside the
    // entry (0 to its size) or an unknown origin.
    int Seek(FileHandle* file, long offset, int origin) override;
    size_t Read(void* buffer, size_t size, size_t count, FileHandle* file) override;
    size_t Write(const void* buffer, size_t size, size_t count, FileHandle* file) override;
    int GetChar(FileHandle* file) override;
    char* GetLine(char* buffer, int size, FileHandle* file) override;
    int PutString(const char* text, FileHandle* file) override;
    int Eof(FileHandle* file) override;
    int Close(FileHandle* file) override;
    int SetCurrentDirectory(const char* path) override;
    char* GetCurrentDirectory(char* buffer, size_t size) override;

private:
    class ZipEntryHandle;
    enum class HandleKind { Foreign, Disk, Entry };

    // Fills entries from the archive's local headers; false when the
    // archive cannot be opened or nothing can be indexed.
    static bool IndexArchive(const std::string& archive, std::map<std::string, ZipEntryInfo>& entries);
    HandleKind Classify(FileHandle* file, ZipEntryHandle*& entry) const;
    FileHandle* OpenDisk(const char* path, const char* mode);

    ThreadDirectory currentDirectory_;
    std::string prefix_;
    std::string tempDirectory_;
    std::string archivePath_;
    std::map<std::string, ZipEntryInfo> entries_;
    // Guards the two handle tables only.
    CS_Lock lock_;
    std::set<FileHandle*> diskHandles_;
    std::map<FileHandle*, std::unique_ptr<ZipEntryHandle>> entryHandles_;
};
