#pragma once
#include <cstddef>
#include <string>

// A folder that belongs to this user alone, held open while files are made
// in it, so that every file lands in the folder that was checked whatever
// happens to its name meanwhile. Its last part is never followed as a link,
// and files in it are never opened through one: another local user who can
// write to the folder above (a shared TEMP) cannot steer a write elsewhere.
class PrivateFolder {
public:
    // Why a folder was refused.
    enum class Refusal {
        Accepted,      // nothing refused
        NotAbsolute,   // the path is empty or relative
        Link,          // a symbolic link stands in its place
        NotFolder,     // something else stands in its place
        OtherOwner,    // the folder belongs to another user
        OpenToOthers,  // group or other bits that could not be taken away
        Failed,        // the folder could not be made or opened
    };
    // The steps of WriteFile, for tests that stop a writer between them.
    enum class Step { Created, Written, Synced, Renamed };
    using StepHook = void (*)(Step step);

    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes path when missing (missing parents too, each 0700) and opens it.
    // Refused when its last part is a link or not a folder, when the folder
    // is another user's, or when its group/other bits cannot be narrowed to 0700.
    bool Open(const std::string& path);
    // Opens an existing folder to put files in without changing it: refused as
    // Open refuses, and also when group or others may write in it.
    bool OpenExisting(const std::string& path);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    Refusal Why() const { return why_; }
    // A short English reason for messages.
    static const char* Describe(Refusal why);

    // Replaces the file name in this folder whole or not at all: a new file
    // beside it (O_CREAT|O_EXCL|O_NOFOLLOW, mode), written, synced, renamed
    // over name, and the folder synced. False, with name as it was, on any failure.
    bool WriteFile(const std::string& name, const void* bytes, size_t size, unsigned mode = 0600) const;
    // Opens name for reading and writing, made 0600 when missing; never
    // through a link, and only a regular file of this user. -1 on failure.
    int OpenFile(const std::string& name) const;

    // Opens one of the program's own files for reading as OpenFile opens it:
    // never through a link in its last part, never waiting on what stands in
    // its place (a FIFO would hold the reader for ever), and only a regular
    // file of this user. -1 when it is missing; -1 and a line on standard
    // error naming the file and why it is left unread when anything else
    // stands there, so the caller goes on as if it were missing. missing,
    // when given, tells the first case from the second.
    static int OpenToRead(const std::string& path, bool* missing = nullptr);
    // The whole of such a file when it holds at most maxBytes; false when it
    // is missing, refused, larger or unreadable (bytes is then empty).
    static bool ReadWhole(const std::string& path, size_t maxBytes, std::string& bytes);

    // The folder of path opened with OpenExisting, then WriteFile with its
    // last part.
    static bool WriteFileAt(const std::string& path, const void* bytes, size_t size, unsigned mode = 0600);

    // Called after each step of every WriteFile of the process; null for none.
    static void SetStepHook(StepHook hook);

private:
    bool Adopt(int fd, const std::string& path, bool repair);

    int fd_ = -1;
    std::string path_;
    Refusal why_ = Refusal::Accepted;
};
