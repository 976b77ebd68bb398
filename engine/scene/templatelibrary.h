#pragma once
#include <map>
#include <string>

#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/markup/markupnode.h"

class PxObject;
class TemplateLibrary;

// One named object description of a template file, with the prototype built
// from it on first use. Instances are clones of the prototype, so the
// description is parsed and its textures resolved once.
class TemplateEntry : public RefCountable {
public:
    TemplateEntry() = default;
    // Leaves its library; releases the prototype.
    ~TemplateEntry() override;

    // read: the description becomes a copy of node and Name its "Name".
    // write: node becomes a copy of the description.
    void Serialize(MarkupNode& node, bool read);
    // A new reference to the prototype (built first when build is set), or
    // null; the caller releases it.
    PxObject* GetPrototype(bool build);
    bool BuildPrototype();
    // Drops the prototype; the description stays for the next build.
    void ReleasePrototype();
    bool HasPrototype() const;
    TemplateLibrary* GetLibrary() const { return library_; }
    const MarkupNode& Description() const { return description_; }

    std::string Name;
    bool BuildFailed = false;

private:
    friend class TemplateLibrary;

    MarkupNode description_;
    PxObject* prototype_ = nullptr;
    TemplateLibrary* library_ = nullptr;
    CS_Lock lock_;
};

// One loaded template file: its image path and its templates by name. The
// registry of loaded libraries (keyed by bare file name) lives here too.
class TemplateLibrary : public RefCountable {
public:
    TemplateLibrary() = default;
    ~TemplateLibrary() override;

    // Loads the file with its own folder as the current directory (restored
    // after). False when the file cannot be read.
    bool Load(const std::string& path);
    void Parse(MarkupNode& node, bool read);
    // False when the name is already taken (the first definition wins).
    bool Add(TemplateEntry* entry);
    bool Remove(TemplateEntry* entry);
    // No reference added.
    TemplateEntry* FindEntry(const std::string& name) const;
    void Clear();
    int EntryCount() const;

    // The registry: the first template of that name in load order, or null.
    static TemplateEntry* Find(const std::string& name);
    // Every registered library gives up one reference; one held only by the
    // registry leaves it.
    static void PurgeUnused();
    static TemplateLibrary* GetAt(int index);
    static int Count();

    std::string ImagePath;
    std::string FileName;
    std::string Directory;

private:
    std::map<std::string, TemplateEntry*> entries_;
    CS_Lock lock_;
};

// The registered library whose file name matches path's (no new reference),
// else a newly loaded one appended to the registry; null when it does not
// load. Element types that would read a whole scene are refused inside
// templates.
TemplateLibrary* LoadTemplateFile(const std::string& path);

// The cache of built prototypes, most recently used first.
void MarkTemplateUsed(TemplateEntry* entry);
// Negative n only answers the limit; otherwise trims to n and sets it.
int SetTemplateCacheLimit(int n);
void EvictTemplatePrototype();
int GetBuiltTemplateCount();
