#pragma once
#include <cstddef>
#include <string>

// Writes a file whole or not at all: the bytes go to a new file of their own
// beside the file and replace it by a rename only once all of them are
// written and synced, so no reader ever meets a half-written file, a failed
// write or a crash leaves the old one as it was, and a power cut leaves the
// old file or the new one. Only into a folder of this user that others cannot
// write to, reached without following a link in its last part.
class AtomicFile {
public:
    AtomicFile() = delete;

    // False, with the file untouched, when the bytes cannot all be written or
    // the folder is refused. The new file gets mode, 0600 when mode is 0.
    static bool Write(const std::string& path, const void* bytes, size_t size, unsigned mode = 0);
    static bool Write(const std::string& path, const std::string& bytes, unsigned mode = 0)
    {
        return Write(path, bytes.data(), bytes.size(), mode);
    }
    // Whether the file opens for reading through the current file system. A
    // file on the disk must be a regular file of this user, reached without
    // a link, as Read takes it.
    static bool Exists(const std::string& path);
    // The whole file when it holds at most maxBytes. A file on the disk is
    // opened as PrivateFolder::OpenToRead opens it (what is no regular file
    // of this user is refused with a message, as if missing); a relative
    // path without an absolute folder goes through the current file system.
    static bool Read(const std::string& path, size_t maxBytes, std::string& bytes);
    // The path as the process sees it: relative paths are taken against the
    // current file system's folder, as its Open would take them.
    static std::string Absolute(const std::string& path);
};
