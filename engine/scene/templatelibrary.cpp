/*
 * Loads files of named object templates and builds a prototype object from a template when it is
 * first asked for. Each library maps names to entries, and an entry keeps its description so that
 * a dropped prototype can be built again. GetPrototype builds, adds a reference for the caller and
 * moves the entry to the front of a shared used list; when that list exceeds its limit, entries at
 * the back lose their prototypes. Locks cover short pointer and list changes, while loading
 * objects and most releases happen outside them.
 */
#include "engine/scene/templatelibrary.h"

#include <list>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/pxobject.h"

namespace {

// Built entries, most recently used first; each holds one reference.
struct UsedList {
    CS_Lock lock;
    std::list<TemplateEntry*> entries;
    int limit = 256;
};

UsedList& Used()
{
    // Allocated once and not deleted, so the list still exists for destructors that run during
    // program exit.
    static UsedList* list = new UsedList();
    return *list;
}

// Libraries in load order, one reference each. Loaded on the main thread only.
std::vector<TemplateLibrary*>& Registry()
{
    static std::vector<TemplateLibrary*>* registry = new std::vector<TemplateLibrary*>();
    return *registry;
}

// Takes entry off the used list; true when it was there (the list's
// reference is then the caller's to release).
bool TakeOffUsedList(TemplateEntry* entry)
{
    UsedList& used = Used();
    CS_Lock::Guard guard(used.lock);
    for (auto it = used.entries.begin(); it != used.entries.end(); ++it) {
        if (*it == entry) {
            used.entries.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- entries

TemplateEntry::~TemplateEntry()
{
    if (library_)
        library_->Remove(this);
    if (prototype_)
        prototype_->Release();
}

void TemplateEntry::Serialize(MarkupNode& node, bool read)
{
    CS_Lock::Guard guard(lock_);
    if (read) {
        description_ = node;
        // The name is the key under which a library stores the entry, so it has to be read before
        // Add. A description without one leaves Name as it was.
        if (MarkupNode* name = node.FindChild("Name"))
            Name = name->Value();
    } else {
        node = description_;
    }
}

bool TemplateEntry::HasPrototype() const
{
    CS_Lock::Guard guard(lock_);
    return prototype_ != nullptr;
}

// Returns the prototype with a reference that the caller must release, or null when it is not
// built and build is false or fails.
PxObject* TemplateEntry::GetPrototype(bool build)
{
    if (build)
        BuildPrototype();
    PxObject* prototype = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        prototype = prototype_;
        // Adding the reference under the lock keeps an eviction on another thread from freeing the
        // object between the read and the AddRef.
        if (prototype)
            prototype->AddRef();
    }
    if (prototype)
        MarkTemplateUsed(this);
    return prototype;
}

bool TemplateEntry::BuildPrototype()
{
    // A failed build is remembered, so later calls return at once and do not repeat the load.
    if (BuildFailed)
        return false;
    if (HasPrototype())
        return true;
    std::string typeName;
    {
        CS_Lock::Guard guard(lock_);
        typeName = description_.Name();
    }
    // A template that is a whole scene would reread the template registry
    // while it is in use: scenes are only read by their owner.
    PxObject* obj = typeName == "Area" ? nullptr : CreateObjectByTypeName(typeName.c_str());
    if (!obj) {
        BuildFailed = true;
        return false;
    }
    // The current directory and the texture search path are shared state. Both are changed so that
    // the template's relative names resolve against its library, and both are restored below
    // whether or not the load succeeds.
    FileSystem::PushDirectory();
    TextureManager* textures = TextureManager::Get();
    std::string savedPath = textures ? textures->GetSearchPath() : std::string();
    if (library_) {
        if (!library_->Directory.empty())
            FileSystem::Get()->SetCurrentDirectory(library_->Directory.c_str());
        // A saved path "Textures" and an ImagePath "Images" give "Textures;Images", so the earlier
        // path stays in front.
        if (textures)
            textures->SetSearchPath(savedPath + ";" + library_->ImagePath);
    }
    // Loaded from a copy: the description's cursors belong to this build.
    MarkupNode description;
    {
        CS_Lock::Guard guard(lock_);
        description = description_;
    }
    // Load runs without lock_ held, so another build may have stored a prototype meanwhile; the
    // store below releases that one before replacing it.
    bool loaded = obj->Load(description);
    if (loaded) {
        CS_Lock::Guard guard(lock_);
        if (prototype_)
            prototype_->Release();
        // The entry takes over the reference that came with the new object.
        prototype_ = obj;
    } else {
        obj->Release();
        BuildFailed = true;
    }
    if (textures)
        textures->SetSearchPath(savedPath);
    FileSystem::PopDirectory();
    return HasPrototype();
}

void TemplateEntry::ReleasePrototype()
{
    PxObject* old = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        old = prototype_;
        // The pointer is cleared under the lock and released after it, so destroying the object
        // does not run with lock_ held. Callers with their own reference keep the object.
        prototype_ = nullptr;
    }
    if (old)
        old->Release();
}

// ---------------------------------------------------------------- cache

void MarkTemplateUsed(TemplateEntry* entry)
{
    if (!entry)
        return;
    UsedList& used = Used();
    TemplateEntry* dropped = nullptr;
    {
        CS_Lock::Guard guard(used.lock);
        bool found = false;
        for (auto it = used.entries.begin(); it != used.entries.end(); ++it) {
            if (*it == entry) {
                used.entries.erase(it);
                found = true;
                break;
            }
        }
        if (found)
            dropped = entry;  // released below, after the new reference
        // The new reference is taken before the old one is dropped, so the entry cannot be
        // destroyed while it moves to the front.
        entry->AddRef();
        used.entries.push_front(entry);
    }
    if (dropped)
        dropped->Release();
    // The inner call reads the limit and the outer one applies it again, evicting whatever is
    // over: at a limit of 256, the 257th entry pushes out the least recently used. At a limit of 0
    // even this entry goes, but GetPrototype already holds its own reference to the object.
    SetTemplateCacheLimit(SetTemplateCacheLimit(-1));
}

// A negative n only returns the current limit. Any other n evicts down to that size, becomes the
// limit and is returned.
int SetTemplateCacheLimit(int n)
{
    UsedList& used = Used();
    if (n < 0) {
        CS_Lock::Guard guard(used.lock);
        return used.limit;
    }
    // The lock is taken afresh for each pass and let go before the eviction, which locks the list
    // itself and then releases objects.
    for (;;) {
        {
            CS_Lock::Guard guard(used.lock);
            if (static_cast<int>(used.entries.size()) <= n)
                break;
        }
        EvictTemplatePrototype();
    }
    CS_Lock::Guard guard(used.lock);
    used.limit = n;
    return n;
}

void EvictTemplatePrototype()
{
    UsedList& used = Used();
    TemplateEntry* entry = nullptr;
    {
        CS_Lock::Guard guard(used.lock);
        if (used.entries.empty())
            return;
        entry = used.entries.back();
        used.entries.pop_back();
    }
    // The list's reference keeps the entry alive through this call, so it is given up last.
    entry->ReleasePrototype();
    entry->Release();
}

int GetBuiltTemplateCount()
{
    UsedList& used = Used();
    CS_Lock::Guard guard(used.lock);
    return static_cast<int>(used.entries.size());
}

// ---------------------------------------------------------------- libraries

TemplateLibrary::~TemplateLibrary()
{
    Clear();
}

bool TemplateLibrary::Load(const std::string& path)
{
    FileSystem::PushDirectory();
    std::string name = FileSystem::EnterFileDirectory(path);
    MarkupNode root;
    bool ok = root.LoadFile(name);
    if (ok) {
        Parse(root, true);
        std::string directory;
        Path::Split(path, directory, FileName);
        // Read before PopDirectory, while the file's own directory is still current;
        // BuildPrototype goes back to it later.
        Directory = FileSystem::GetCurrentDirectory();
    }
    FileSystem::PopDirectory();
    return ok;
}

void TemplateLibrary::Parse(MarkupNode& node, bool read)
{
    if (!read)
        return;
    if (MarkupNode* imagePath = node.FindChild("ImagePath"))
        ImagePath = imagePath->Value();
    MarkupNode* objects = node.FindChild("Objects");
    if (!objects)
        return;
    for (MarkupNode& element : objects->Children()) {
        TemplateEntry* entry = new TemplateEntry();
        entry->Serialize(element, true);
        // Of two elements with the same name the first wins: Add refuses the second, and the
        // release below then destroys it.
        Add(entry);
        entry->Release();  // the library's reference stays, or it goes
    }
}

bool TemplateLibrary::Add(TemplateEntry* entry)
{
    if (!entry)
        return false;
    {
        // This early check keeps an entry in its old library when the name is taken here. The lock
        // is dropped before calling the other library, since two libraries moving entries to each
        // other could otherwise deadlock, and so the name is checked again below.
        CS_Lock::Guard guard(lock_);
        if (entries_.count(entry->Name))
            return false;
    }
    if (entry->library_ && entry->library_ != this)
        entry->library_->Remove(entry);
    CS_Lock::Guard guard(lock_);
    if (entries_.count(entry->Name))
        return false;
    entry->AddRef();
    // Name must not change while the entry is stored, because Remove looks it up by that name.
    entries_[entry->Name] = entry;
    entry->library_ = this;
    return true;
}

bool TemplateLibrary::Remove(TemplateEntry* entry)
{
    if (!entry)
        return false;
    TemplateEntry* held = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        auto it = entries_.find(entry->Name);
        // The pointer is compared too, so an entry that merely shares the name does not remove the
        // stored one.
        if (it == entries_.end() || it->second != entry)
            return false;
        held = it->second;
        entries_.erase(it);
        // Cleared before the release, because the entry's destructor calls Remove on a library
        // that is still set.
        held->library_ = nullptr;
    }
    held->Release();
    return true;
}

// The pointer is returned without a new reference and is good only as long as something else holds
// the entry.
TemplateEntry* TemplateLibrary::FindEntry(const std::string& name) const
{
    CS_Lock::Guard guard(lock_);
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second;
}

int TemplateLibrary::EntryCount() const
{
    CS_Lock::Guard guard(lock_);
    return static_cast<int>(entries_.size());
}

void TemplateLibrary::Clear()
{
    std::vector<TemplateEntry*> held;
    {
        CS_Lock::Guard guard(lock_);
        for (auto& item : entries_)
            held.push_back(item.second);
    }
    // The used list's references go first; otherwise recently used entries and their prototypes
    // would live on after the library let them go. The map still holds each entry here, and lock_
    // is not held while the list's lock is taken.
    for (TemplateEntry* entry : held) {
        if (TakeOffUsedList(entry))
            entry->Release();
    }
    std::map<std::string, TemplateEntry*> taken;
    {
        CS_Lock::Guard guard(lock_);
        taken.swap(entries_);
        // The back pointers are cleared for all entries before the first release, so no destructor
        // calls back into this library.
        for (auto& item : taken)
            item.second->library_ = nullptr;
    }
    for (auto& item : taken)
        item.second->Release();
}

TemplateEntry* TemplateLibrary::Find(const std::string& name)
{
    // Libraries are searched in load order, so the earliest loaded one wins when several define
    // the name. The result carries no new reference.
    for (TemplateLibrary* library : Registry()) {
        if (TemplateEntry* entry = library->FindEntry(name))
            return entry;
    }
    return nullptr;
}

void TemplateLibrary::PurgeUnused()
{
    std::vector<TemplateLibrary*>& registry = Registry();
    std::vector<TemplateLibrary*> libraries = registry;
    for (TemplateLibrary* library : libraries) {
        if (library->RefCount() == 1) {
            for (auto it = registry.begin(); it != registry.end(); ++it) {
                if (*it == library) {
                    registry.erase(it);
                    break;
                }
            }
        }
        library->Release();
    }
}

TemplateLibrary* TemplateLibrary::GetAt(int index)
{
    std::vector<TemplateLibrary*>& registry = Registry();
    if (index < 0 || index >= static_cast<int>(registry.size()))
        return nullptr;
    return registry[index];
}

int TemplateLibrary::Count()
{
    return static_cast<int>(Registry().size());
}

TemplateLibrary* LoadTemplateFile(const std::string& path)
{
    std::string directory, file;
    Path::Split(path, directory, file);
    for (TemplateLibrary* library : Registry()) {
        // Libraries are told apart by file name without the directory, so a path with a known file
        // name returns the library already loaded.
        if (library->FileName == file)
            return library;
    }
    TemplateLibrary* library = new TemplateLibrary();
    // A library that fails to load is not registered, so a later call tries the file again.
    if (!library->Load(path)) {
        library->Release();
        return nullptr;
    }
    // The registry takes over the reference from new; the caller gets a plain pointer and must add
    // its own reference to keep the library.
    Registry().push_back(library);
    return library;
}
