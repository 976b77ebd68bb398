#pragma once
#include <cstddef>
#include <memory>

class TextureCache;

// The library's process-wide objects, made once in one fixed order and
// destroyed at exit in the reverse order:
//   - constant data, ready before any code runs: the Base64 alphabet, the
//     disk file system and the current-file-system pointer (null stands for
//     the disk), the code page (the system's), the widget type names;
//   - the ZipFileSystem instance (nothing mounted);
//   - the main thread's directory stack, then the directory lock;
//   - the UI class registry (empty);
//   - the process-wide TextureCache (empty), which, being the first cache,
//     becomes the current one.
// A program that links this file (anything calling into it does) has them
// made by a static initialiser of this file before main. Every other static
// object of the program reaches them through functions, never by name, so
// nothing depends on the order in which files are linked.
//
// The journal records, in constant-initialised storage, the making and
// destruction of each of these objects; tests read it, add their own
// objects to it, and check it from the exit hook.
class ProcessGlobals {
public:
    struct Event {
        const char* name;
        bool constructed;
    };
    static constexpr size_t kMaxEvents = 64;

    // Makes everything on the first call; afterwards just the object.
    static ProcessGlobals& Get();
    // True once everything has been made (before main in a linked program).
    static bool IsBuilt();
    // The process-wide texture cache.
    TextureCache& GetTextureCache() { return *textureCache_; }

    // Notes its making and its end in the journal. Made as a function-local
    // static just after an object made on first use elsewhere, it is
    // destroyed just before that object.
    class Milestone {
    public:
        explicit Milestone(const char* name) : name_(name) { Record(name_, true); }
        ~Milestone() { Record(name_, false); }
        Milestone(const Milestone&) = delete;
        Milestone& operator=(const Milestone&) = delete;

    private:
        const char* name_;
    };

    // Appends to the journal; events past kMaxEvents are dropped.
    static void Record(const char* name, bool constructed);
    static size_t EventCount();
    // {null, false} for an index past the end.
    static Event EventAt(size_t index);
    // check runs at exit after every object made here has been destroyed
    // (it is registered with the runtime before the first of them is made).
    // Null removes it.
    static void SetExitCheck(void (*check)());

    ProcessGlobals(const ProcessGlobals&) = delete;
    ProcessGlobals& operator=(const ProcessGlobals&) = delete;

private:
    ProcessGlobals();
    ~ProcessGlobals();
    static void AfterTeardown();

    std::unique_ptr<TextureCache> textureCache_;
};
