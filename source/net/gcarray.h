#pragma once
#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/markup/markupnode.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A lock-guarded list of reference-counted records, filled by completion
// handlers on the HTTP workers and read by screens on the main thread.
//
// Every item is held with two references: the slot's (a RefPtr) and the
// list reference, taken when the item enters the list. A new record enters
// with its creation reference as the list reference, so a record held by one
// list alone has the count 2. References handed out (Get, FindByKey,
// RemoveByKey) are further references that belong to the caller.
//
// T provides `const std::string& Key() const`, `void FromJson(MarkupNode&)`
// and `void ToJson(MarkupNode&) const`.
//
// Every operation takes the list's lock for its duration; the lock is
// re-entrant, so a caller may hold it (Lock()) around several operations or
// around a direct Append. A reader iterates with Count and Get and treats a
// null Get as the end: a worker may reload the list between the two calls.
template <class T>
class GCArray {
public:
    // Makes the records a load reads its rows into.
    class Allocator {
    public:
        virtual ~Allocator() = default;
        // A new default record with one reference, which passes to the caller.
        virtual T* Create() { return new T; }
    };

    GCArray() = default;
    ~GCArray() { Clear(); }
    GCArray(const GCArray&) = delete;
    GCArray& operator=(const GCArray&) = delete;

    int32_t Count() const
    {
        CS_Lock::Guard guard(lock_);
        return static_cast<int32_t>(slots_.size());
    }

    // Null when index is not below Count (a negative int is out of range).
    RefPtr<T> Get(uint32_t index) const
    {
        CS_Lock::Guard guard(lock_);
        if (index >= slots_.size())
            return nullptr;
        return slots_[index];
    }

    // The first item, from index 0, whose key is exactly the text.
    RefPtr<T> FindByKey(const std::string& key) const
    {
        CS_Lock::Guard guard(lock_);
        for (const RefPtr<T>& item : slots_)
            if (item->Key() == key)
                return item;
        return nullptr;
    }

    // Takes the first item of that key out of the list. The caller gets the
    // returned reference and, besides it, the item's list reference, which
    // it releases once itself (ReleaseListReference).
    RefPtr<T> RemoveByKey(const std::string& key)
    {
        CS_Lock::Guard guard(lock_);
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->Key() != key)
                continue;
            RefPtr<T> result = *it;
            slots_.erase(it);
            return result;
        }
        return nullptr;
    }

    // Drops the list reference that RemoveByKey handed over.
    static void ReleaseListReference(RefPtr<T>& removed)
    {
        if (removed)
            removed->Release();
    }

    void Clear()
    {
        std::vector<RefPtr<T>> old;
        {
            CS_Lock::Guard guard(lock_);
            old.swap(slots_);
        }
        // Outside the lock: a record's destructor may empty lists of its own.
        DropListReferences(old);
    }

    // Holds the source's records (the same objects) in the source's order.
    // The two locks are never held together.
    void CopyFrom(const GCArray& source)
    {
        if (&source == this)
            return;
        std::vector<RefPtr<T>> copied;
        {
            CS_Lock::Guard guard(source.lock_);
            copied = source.slots_;
            for (RefPtr<T>& item : copied)
                item->AddRef();  // the copy's list reference
        }
        Replace(std::move(copied));
    }

    // Replaces (merge off) or merges the items with records read from the
    // root's children named key, in document order. Without merge the new
    // records are read outside the lock and swapped in whole, so a reader
    // waits only for the swap and never sees a partly loaded list. With
    // merge, a row whose key an item already carries updates that item in
    // place; a new key is appended.
    void LoadFromJson(MarkupNode& root, const char* key, bool merge, Allocator& allocator)
    {
        std::string name = key ? key : "";
        if (!merge) {
            std::vector<RefPtr<T>> fresh;
            for (MarkupNode* row = root.FindChild(name); row; row = root.FindNextChild()) {
                T* record = allocator.Create();
                record->FromJson(*row);
                // The RefPtr adds the slot's reference; the creation
                // reference becomes the list reference.
                fresh.emplace_back(record);
            }
            Replace(std::move(fresh));
            return;
        }
        CS_Lock::Guard guard(lock_);
        for (MarkupNode* row = root.FindChild(name); row; row = root.FindNextChild()) {
            RefPtr<T> scratch = RefPtr<T>::Adopt(allocator.Create());
            scratch->FromJson(*row);
            RefPtr<T> existing = FindByKey(scratch->Key());
            if (existing) {
                existing->FromJson(*row);
                continue;
            }
            scratch->AddRef();  // the list reference
            slots_.push_back(std::move(scratch));
        }
    }

    // One child per item named `name`, marked as an array element, filled by
    // the item's ToJson. An empty list appends nothing.
    void ToJson(MarkupNode& parent, const char* name) const
    {
        CS_Lock::Guard guard(lock_);
        for (const RefPtr<T>& item : slots_) {
            MarkupNode node(name ? name : "");
            node.SetComment("array");
            item->ToJson(node);
            parent.AddChild(std::move(node));
        }
    }

    // Appends a new record (count 1): its creation reference becomes the list
    // reference and the slot adds its own.
    void Append(T* created)
    {
        if (!created)
            return;
        CS_Lock::Guard guard(lock_);
        slots_.emplace_back(created);
    }

    // Inserts a new record (count 1) before the item at index, or at the end
    // when index is not below Count; the references pass as in Append.
    void Insert(uint32_t index, T* created)
    {
        if (!created)
            return;
        CS_Lock::Guard guard(lock_);
        auto at = index < slots_.size() ? slots_.begin() + index : slots_.end();
        slots_.emplace(at, created);
    }

    // Every item, in order, copied under one hold of the lock: a reload
    // on a worker cannot mix two replies in one snapshot.
    std::vector<RefPtr<T>> Snapshot() const
    {
        CS_Lock::Guard guard(lock_);
        return slots_;
    }

    // For callers that hold the lock around several operations, or sort.
    const CS_Lock& Lock() const { return lock_; }
    // The slots, for code holding the lock (sorting a group's stocks).
    std::vector<RefPtr<T>>& SlotsLocked() { return slots_; }

private:
    // Swaps in items whose RefPtr is the slot and which carry their list
    // reference already; the old items go outside the lock.
    void Replace(std::vector<RefPtr<T>> items)
    {
        {
            CS_Lock::Guard guard(lock_);
            slots_.swap(items);
        }
        DropListReferences(items);
    }

    static void DropListReferences(std::vector<RefPtr<T>>& items)
    {
        for (RefPtr<T>& item : items)
            item->Release();
        items.clear();
    }

    CS_Lock lock_;
    std::vector<RefPtr<T>> slots_;
};
