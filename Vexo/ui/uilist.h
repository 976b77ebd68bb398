#pragma once
#include "Vexo/base/cslock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MarkupNode;
class UI;

// An ordered list of screens, not owned. With an owner it is that screen's
// child list: adding sets the child's parent, removing clears it. The lists of
// UIManager and UIGroup have no owner, so listing a screen there never changes
// its parent.
//
// The lock guards the vector only; operations that call screens (Clear, and
// the manager's walks) work on a copy taken under the lock, so a screen may
// add, remove or close screens while it is being called.
class UIList {
public:
    explicit UIList(UI* owner = nullptr);
    virtual ~UIList();
    UIList(const UIList&) = delete;
    UIList& operator=(const UIList&) = delete;

    // With an owner the UI leaves its old parent and gets the owner as parent;
    // it is appended unless it is closing or already listed.
    virtual void Add(UI* ui);
    // Erases the first occurrence; false when absent.
    virtual bool Remove(UI* ui);
    // Takes every UI out, last first; with close each one is closed.
    virtual void Clear(bool close);

    // save: appends each listed screen's state, in list order, to the
    // node's "UIList" element (made when missing). Load: closes every listed
    // screen and lists new ones made by class name from the "UIList"
    // element; screens of unregistered classes or unreadable projects are
    // skipped. A node without a "UIList" element answers false and closes
    // nothing.
    virtual bool Serialize(MarkupNode& node, bool save);
    // The state of the list (of the whole manager, for a UIManager) read
    // from a state file, XML or binary. False, with nothing closed, when the
    // file cannot be read or is cut short or corrupt.
    bool LoadFile(const std::string& path);
    // The state written as an XML file; false when it cannot be written.
    bool SaveFile(const std::string& path);

    // Null out of range. Reads without the lock (main thread only).
    UI* Get(int index) const;
    size_t Count() const;
    // First UI whose name is exactly name, or null.
    UI* FindByName(const std::string& name) const;
    bool Contains(const UI* ui) const;
    // A copy of the list, taken under the lock.
    std::vector<UI*> Snapshot() const;

    // Hides every listed UI whose layer mask shares a bit with mask, except one.
    void HideByMask(uint32_t mask, const UI* except);
    bool AnyVisibleWithMask(uint32_t mask, const UI* except) const;

    UI* GetOwner() const { return owner_; }
    const CS_Lock& GetLock() const { return lock_; }

protected:
    // Appends the state of each listed screen (only those without a parent,
    // when told) to the node's "UIList" element.
    void SaveScreens(MarkupNode& node, bool parentlessOnly) const;

private:
    std::vector<UI*> uis_;
    UI* owner_ = nullptr;
    CS_Lock lock_;
};
