#pragma once
#include <string>

class IFileSystem;
struct FileHandle;

// The process-wide current file system and the helpers every loader uses.
// All of them go through Get() at the moment they run.
//
// Loaders of files that name further files relative to themselves do:
//   PushDirectory(); name = EnterFileDirectory(path); Open(name) ... Close;
//   PopDirectory();
// A thread holds the directory lock from its push to its matching pop, so
// another thread's push waits until then. Pushes may nest on one thread.
class FileSystem {
public:
    FileSystem() = delete;

    // The current file system: the calling thread's own when it set one,
    // else the process-wide one; the disk (stdio) one until Set is called.
    static IFileSystem* Get();
    // Installs fs (not owned); null installs the disk file system.
    static void Set(IFileSystem* fs);
    // Installs fs (not owned) for the calling thread only, in front of the
    // process-wide one; null takes it away. Returns the one it replaces.
    static IFileSystem* SetForThisThread(IFileSystem* fs);
    // The disk file system again, process-wide and for the calling thread.
    static void Reset();
    // The disk file system instance, which lives until the process exits.
    static IFileSystem* Stdio();

    // The current file system's current directory ending in '/' (or '\'),
    // or the empty text when there is none or it cannot be read.
    static std::string GetCurrentDirectory();

    // Remembers the current directory on the calling thread's stack.
    static void PushDirectory();
    // Goes back to the directory this thread remembered last. False, and
    // nothing touched, when this thread has no push to match.
    static bool PopDirectory();
    // Makes the calling thread's directory stack and then the directory lock
    // now rather than at the first push; the start-up code calls it so that
    // both exist, in a fixed order, before main.
    static void PrepareDirectoryStack();

    // Makes the path's directory current; returns the path's file name.
    static std::string EnterFileDirectory(const std::string& path);

    // Reads the whole file as text, following a UTF-8 (EF BB BF) or UTF-16LE
    // (FF FE) byte-order mark. utf8 asks for UTF-8 with every UTF-16 unit
    // written by itself. False when the text does not decode (text is then
    // left as it was) or the file is not empty but gives no text.
    static bool ReadText(FileHandle* file, std::string& text, bool utf8);
    // Writes the text, after EF BB BF and re-encoded as UTF-8 when bom is set.
    static void WriteText(FileHandle* file, const std::string& text, bool bom);
};
