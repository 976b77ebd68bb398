/*
 * Finds file textures by their lower-cased bare file name and loads them on a miss, and keeps a
 * list of search folders per thread. A lookup folds the name, asks the global manager's cache,
 * loads with no lock held, then adds the result and reads it back from the cache. The cache and
 * the search data each have their own lock, and no method here holds both at once. The global
 * manager is an atomic pointer, so reading it needs no lock.
 */
#include "engine/device/texturemanager.h"

#include <algorithm>
#include <atomic>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/path.h"

namespace {

std::atomic<TextureManager*> g_manager{nullptr};

// Folds only A to Z, so other bytes pass through unchanged whatever the locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Forward(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// "fx/Fire.png" -> "fx/Fire"'s file part without extension: "Fire".
std::string CacheName(const std::string& fileName)
{
    std::string folder, file;
    Path::Split(fileName, folder, file);
    // The dot is sought in the file part alone, so a dot in a folder name does no harm. Only the
    // last extension goes: "fire.old.png" gives "fire.old".
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.resize(dot);
    return file;
}

}  // namespace

TextureManager::TextureManager() : creator_(std::this_thread::get_id())
{
    TextureManager* none = nullptr;
    // Stores this manager only if none is set, so a second manager leaves the first one global.
    g_manager.compare_exchange_strong(none, this);
    SetRootFolder(FileSystem::GetCurrentDirectory());
}

TextureManager::~TextureManager()
{
    Clear();
    TextureManager* self = this;
    // Resets the pointer only while it still names this manager; one installed later through
    // SetGlobal stays.
    g_manager.compare_exchange_strong(self, nullptr);
}

TextureManager* TextureManager::Get()
{
    return g_manager.load();
}

void TextureManager::SetGlobal(TextureManager* manager)
{
    g_manager.store(manager);
}

void TextureManager::SetRootFolder(const std::string& folder)
{
    CS_Lock::Guard guard(searchLock_);
    root_ = folder;
    if (!root_.empty() && root_.back() != '/' && root_.back() != '\\')
        root_ += '/';
    root_ = Forward(root_);
}

std::string TextureManager::GetRootFolder() const
{
    CS_Lock::Guard guard(searchLock_);
    return root_;
}

bool TextureManager::AddTo(SearchEntry& entry, const std::string& folder)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    dir = Forward(dir);
    // The lowered set decides about duplicates while dirs keeps the given case and order.
    // "Data\FX" is listed as "Data/FX/", and a later "data/fx" is refused because both fold to
    // "data/fx/".
    if (!entry.lowered.insert(Lower(dir)).second)
        return false;
    entry.dirs.push_back(dir);
    return true;
}

void TextureManager::SetSearchPath(const std::string& path)
{
    CS_Lock::Guard guard(searchLock_);
    // Takes the entry directly rather than through EntryForCaller, since everything in it is
    // replaced and a copy of the creator's would be wasted.
    SearchEntry& entry = search_[std::this_thread::get_id()];
    entry.dirs.clear();
    entry.lowered.clear();
    entry.text = path;
    size_t from = 0;
    // "a;;b" yields "a/", "" and "b/", while "a;" yields only "a/" because nothing follows the
    // last semicolon.
    for (size_t semi; (semi = path.find(';', from)) != std::string::npos; from = semi + 1)
        AddTo(entry, path.substr(from, semi - from));
    if (from < path.size())
        AddTo(entry, path.substr(from));
}

bool TextureManager::AddSearchDir(const std::string& folder)
{
    CS_Lock::Guard guard(searchLock_);
    return AddTo(EntryForCaller(), folder);
}

TextureManager::SearchEntry& TextureManager::EntryForCaller()
{
    const std::thread::id me = std::this_thread::get_id();
    SearchEntry& entry = search_[me];
    // The copy is a snapshot: once this thread's entry has content, later changes to the creator's
    // path no longer reach it. The reference stays valid because find inserts nothing.
    if (me != creator_ && entry.text.empty() && entry.dirs.empty()) {
        auto creator = search_.find(creator_);
        if (creator != search_.end())
            entry = creator->second;
    }
    return entry;
}

std::string TextureManager::GetSearchPath()
{
    CS_Lock::Guard guard(searchLock_);
    return EntryForCaller().text;
}

std::vector<std::string> TextureManager::GetSearchDirs()
{
    CS_Lock::Guard guard(searchLock_);
    return EntryForCaller().dirs;
}

DcTexture* TextureManager::GetTexture(const std::string& fileName)
{
    const std::string name = Lower(fileName);
    TextureManager* global = Get();
    if (global) {
        if (DcTexture* hit = global->Find(CacheName(name)))
            return hit;
    }
    auto texture = RefPtr<DcTexture>::Adopt(new DcTexture);
    if (!texture->Reload(name, 1))
        return nullptr;
    // Without a global manager nothing else holds the texture, so ownership passes to the caller;
    // on the cached path the returned pointer is backed by the cache's reference instead.
    if (!global)
        return texture.Detach();  // the caller's only reference
    if (!global->Add(texture.Get()))
        return nullptr;
    // The cache holds it now; a racing thread may have cached the same name
    // first, and then its texture is the one everyone shares.
    return global->Find(texture->GetName());
}

DcTexture* TextureManager::Find(const std::string& name) const
{
    CS_Lock::Guard guard(cacheLock_);
    auto it = cache_.find(Lower(name));
    return it == cache_.end() ? nullptr : it->second.Get();
}

bool TextureManager::Add(DcTexture* texture)
{
    if (!texture || !texture->GetTexture())
        return false;
    CS_Lock::Guard guard(cacheLock_);
    cache_[Lower(texture->GetName())] = texture;
    return true;
}

void TextureManager::PurgeUnused()
{
    CS_Lock::Guard guard(cacheLock_);
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of one is the cache's own reference, so nobody else holds the texture.
        if (it->second->RefCount() == 1)
            it = cache_.erase(it);
        else
            ++it;
    }
}

void TextureManager::Clear()
{
    // Declared outside the inner scope so that it is destroyed after the guard; the swap keeps the
    // time under the lock short.
    std::map<std::string, RefPtr<DcTexture>> dropped;
    {
        CS_Lock::Guard guard(cacheLock_);
        dropped.swap(cache_);
    }
    // Released outside the lock: a texture's destructor may call back.
}

int TextureManager::CachedCount() const
{
    CS_Lock::Guard guard(cacheLock_);
    return static_cast<int>(cache_.size());
}
