#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

// Memory for the nodes of one document being read: blocks handed out from a
// few large chunks instead of one heap allocation each, all given back at
// once when the last block's holder lets go. A reply of a million short
// values is then a few dozen fresh chunks (large ones backed by huge pages)
// rather than a million small blocks spread over fresh heap pages.
//
// An arena is filled by one thread while it is open and closed before the
// tree leaves that thread; a closed arena hands out nothing (its users fall
// back to the heap) and only its count of holders changes, atomically, so
// trees built in it can move between threads. A node moved out of a read
// document keeps the whole arena alive until it goes: copy it instead to
// keep a small part of a large reply.
class NodeArena {
public:
    // Open, held once by the caller. Chunks double from 4 kB, or from the
    // bytes the caller expects to need (a large one is taken from memory
    // kept from earlier documents, or mapped fresh, where untouched pages
    // cost nothing).
    static NodeArena* Create(size_t expectedBytes = 0);
    // Chunks kept from earlier documents and not taken again within idleMs
    // go back to the system (a burst of large replies is over); answers the
    // bytes freed. Any thread.
    static size_t ReleaseKept(uint32_t idleMs);
    // The bytes kept for later documents now.
    static size_t KeptBytes();

    // While the arena is open only the reading thread can hold it (the
    // reader that opened it keeps one hold until it closes it), so holds
    // are counted without atomic steps then and added up when it closes.
    void Retain()
    {
        if (!closed_) {
            ++openHolds_;
            return;
        }
        refs_.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (!closed_) {
            --openHolds_;
            return;
        }
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // bytes aligned to align (at most alignof(std::max_align_t)), or null
    // once the arena is closed.
    void* Allocate(size_t bytes, size_t align)
    {
        if (closed_) return nullptr;
        const uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + align - 1) & ~(uintptr_t(align) - 1);
        if (at + bytes <= reinterpret_cast<uintptr_t>(end_)) {
            next_ = reinterpret_cast<char*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
        return AllocateInNewChunk(bytes);
    }
    // Nothing more is handed out; holds taken while open count from now on.
    void Close()
    {
        if (closed_) return;
        closed_ = true;
        refs_.fetch_add(static_cast<uint32_t>(openHolds_), std::memory_order_relaxed);
        openHolds_ = 0;
    }
    bool IsOpen() const { return !closed_; }
    // Whether p lies in one of the arena's chunks.
    bool Owns(const void* p) const;

    // Objects lying in the arena whose destructors must run when it goes
    // (names that may hold text on the heap): their owner chains them from
    // the head returned, while the arena is open, and finalize walks the
    // chain as the arena goes. One kind of object per arena.
    using Finalizer = void (*)(void* head);
    void*& Finalized(Finalizer finalize)
    {
        finalize_ = finalize;
        return finalized_;
    }
    // Objects that come to need finalizing only later, on any thread, open
    // or closed, go on a second chain: lateFinalize (set while the arena is
    // open, before anything is pushed) walks it as the arena goes. next is
    // the object's own link to the one pushed before it.
    void SetLateFinalizer(Finalizer lateFinalize) { lateFinalize_ = lateFinalize; }
    void PushLate(void* object, void** next)
    {
        void* head = late_.load(std::memory_order_relaxed);
        do {
            *next = head;
        } while (!late_.compare_exchange_weak(head, object, std::memory_order_release, std::memory_order_relaxed));
    }

private:
    struct Chunk {
        char* begin;
        size_t size;
        bool mapped;
    };

    explicit NodeArena(size_t firstChunk) : nextChunk_(firstChunk) {}
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    void* AllocateInNewChunk(size_t bytes);

    std::vector<Chunk> chunks_;
    void* finalized_ = nullptr;
    Finalizer finalize_ = nullptr;
    std::atomic<void*> late_{nullptr};
    Finalizer lateFinalize_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextChunk_;
    bool closed_ = false;
    int64_t openHolds_ = 0;  // holds taken less holds let go while open
    std::atomic<uint32_t> refs_{1};
};

// A standard allocator that takes from an open arena and from the heap
// otherwise (no arena, or a closed one). Copies of a container get the heap:
// only the tree being read lives in its arena.
//
// An allocator may be lent the arena instead of holding it, for storage
// that is itself reached only through storage in the same arena (the
// children of a node read into a document's children): it then costs
// nothing to make or destroy. A copy made while the arena is open (by the
// reader, the only code running then: the container's own copy, a swap)
// stays lent; any copy made after holds the arena.
//
// A dropping allocator (Dropping()) destroys nothing: a container given one
// lets its elements go with their storage, for elements known to own nothing
// (see MarkupNode::Branch). Its copies drop as well.
template <class T>
class NodeAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    NodeAllocator() noexcept = default;
    explicit NodeAllocator(NodeArena* arena, bool lent = false) noexcept
        : arena_(reinterpret_cast<uintptr_t>(arena) | (arena && lent ? kLent : 0))
    {
        if (!lent) Hold();
    }
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) noexcept : arena_(CopyOf(other.Arena(), other.IsLent()))
    {
    }
    NodeAllocator(const NodeAllocator& other) noexcept
        : arena_(CopyOf(other.Arena(), other.IsLent()) | (other.arena_ & kDropping))
    {
    }
    NodeAllocator& operator=(const NodeAllocator& other) noexcept
    {
        const uintptr_t copy = CopyOf(other.Arena(), other.IsLent()) | (other.arena_ & kDropping);
        Unhold();
        arena_ = copy;
        return *this;
    }
    ~NodeAllocator() { Unhold(); }

    NodeAllocator select_on_container_copy_construction() const { return NodeAllocator(); }

    T* allocate(size_t count)
    {
        if (NodeArena* arena = Arena())
            if (void* p = arena->Allocate(count * sizeof(T), alignof(T))) return static_cast<T*>(p);
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept
    {
        if (NodeArena* arena = Arena())
            if (arena->Owns(p)) return;  // goes with the arena
        ::operator delete(p);
    }

    // Elements are destroyed unless this allocator drops them.
    template <class U>
    void destroy(U* p) noexcept
    {
        if (!(arena_ & kDropping)) p->~U();
    }
    // A copy that destroys nothing.
    NodeAllocator Dropping() const noexcept
    {
        NodeAllocator copy(*this);
        copy.arena_ |= kDropping;
        return copy;
    }

    NodeArena* Arena() const { return reinterpret_cast<NodeArena*>(arena_ & ~kTags); }
    bool IsLent() const { return arena_ & kLent; }
    friend bool operator==(const NodeAllocator& a, const NodeAllocator& b) { return a.Arena() == b.Arena(); }
    friend bool operator!=(const NodeAllocator& a, const NodeAllocator& b) { return a.Arena() != b.Arena(); }

private:
    static constexpr uintptr_t kLent = 1;
    static constexpr uintptr_t kDropping = 2;
    static constexpr uintptr_t kTags = kLent | kDropping;
    // The tagged arena of a copy, held when it must be.
    static uintptr_t CopyOf(NodeArena* arena, bool lent)
    {
        if (!arena) return 0;
        if (lent && arena->IsOpen()) return reinterpret_cast<uintptr_t>(arena) | kLent;
        arena->Retain();
        return reinterpret_cast<uintptr_t>(arena);
    }
    void Hold()
    {
        if (NodeArena* arena = Arena()) arena->Retain();
    }
    void Unhold()
    {
        if (NodeArena* arena = Arena())
            if (!IsLent()) arena->Release();
    }

    uintptr_t arena_ = 0;  // bit 0 set when lent, bit 1 when dropping
};
