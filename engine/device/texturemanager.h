#pragma once
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"

// The cache of file textures by name (the file name without folder and
// extension, compared without case), the root folder that "$/" in a search
// folder stands for, and a search path per thread: a thread that set none
// uses a copy of the creating thread's.
class TextureManager {
public:
    // The first manager made becomes the global one; the root folder is the
    // file system's current folder.
    TextureManager();
    // Clears the cache; stops being the global manager.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    static TextureManager* Get();
    static void SetGlobal(TextureManager* manager);

    // A trailing "/" is added and "\" become "/"; an empty text stays empty
    // (the current folder), so "$/x/" never becomes an absolute "/x/".
    void SetRootFolder(const std::string& folder);
    std::string GetRootFolder() const;

    // The calling thread's folders from "a;b;c": every piece before a ";"
    // (an empty one is the current folder) and a non-empty last piece.
    void SetSearchPath(const std::string& path);
    // False when an equal folder (ignoring case) is already listed.
    bool AddSearchDir(const std::string& folder);
    std::string GetSearchPath();
    std::vector<std::string> GetSearchDirs();

    // The cached texture of the name, or one loaded now (null when no file
    // loads; nothing is cached then). The cache keeps the reference; a
    // caller that keeps the texture takes its own.
    DcTexture* GetTexture(const std::string& fileName);
    DcTexture* Find(const std::string& name) const;
    // False for a texture without a device texture.
    bool Add(DcTexture* texture);
    // Drops textures no one else holds.
    void PurgeUnused();
    void Clear();
    int CachedCount() const;

private:
    struct SearchEntry {
        std::vector<std::string> dirs;
        std::unordered_set<std::string> lowered;  // for the duplicate check
        std::string text;
    };
    // The calling thread's entry, started from the creator's when empty.
    // Called with the search lock held.
    SearchEntry& EntryForCaller();
    static bool AddTo(SearchEntry& entry, const std::string& folder);

    CS_Lock cacheLock_;
    CS_Lock searchLock_;
    std::map<std::string, RefPtr<DcTexture>> cache_;
    std::map<std::thread::id, SearchEntry> search_;
    std::thread::id creator_;
    std::string root_;
};
