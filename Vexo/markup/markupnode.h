#pragma once
#include "Vexo/markup/nodearena.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FileHandle;

// The program's one document tree. A node has a name, a text value, a comment
// and an ordered list of children; every value is text. XML files, the binary
// node files and (through JsonDocument) every JSON reply and request pass
// through it.
//
// Children live by value in one growing vector: a pointer to a child stays
// valid until a child is added to or removed from the same parent. A tree is
// not locked, and FindChild / FindNextChild move the parent's cursor, so one
// tree belongs to one thread at a time.
//
// Replies hold millions of nodes, most of them leaves, so a node is small
// (32 bytes): its value, a name that nodes may share (the elements of one
// array, copies) and, only once it has children, a comment or a moved
// cursor, one block that holds those. Children() on a leaf that is not const
// makes that block. A value of up to seven bytes lives inside the node; a
// read document keeps longer ones in its arena and makes a string of one
// only when Value() asks for it (ValueView() never does), so reading a tree
// from several threads at once stays safe.
class MarkupNode {
public:
    // Levels of nesting below the top that the XML, binary and JSON readers
    // accept. Deeper input is refused (the read answers false) instead of
    // exhausting the stack.
    static constexpr int kMaxDepth = 512;
    // The binary form stores a string's byte count in 24 bits.
    static constexpr size_t kMaxBinaryString = 0xFFFFFF;
    // A node's children. A read JSON document keeps them in its arena.
    using ChildList = std::vector<MarkupNode, NodeAllocator<MarkupNode>>;

    MarkupNode() = default;
    explicit MarkupNode(std::string name, std::string value = {});
    // Copies are deep; moves keep the children's storage.
    MarkupNode(const MarkupNode& other);
    MarkupNode& operator=(const MarkupNode& other);
    MarkupNode(MarkupNode&& other) noexcept;
    MarkupNode& operator=(MarkupNode&& other) noexcept;
    ~MarkupNode() = default;

    const std::string& Name() const { return name_.Text(); }
    void SetName(std::string name) { name_.Assign(std::move(name)); }
    // The reference stays valid while the node lives, through SetValue and
    // moves of the node.
    const std::string& Value() const { return value_.Text(); }
    // The same text without making a string of it: valid until the node is
    // changed, moved or destroyed. For callers that read many values once.
    std::string_view ValueView() const { return value_.View(); }
    void SetValue(std::string value) { value_.Set(std::move(value)); }
    const std::string& Comment() const;
    void SetComment(std::string comment);

    size_t ChildCount() const;
    MarkupNode& ChildAt(size_t index);
    const MarkupNode& ChildAt(size_t index) const;
    // Direct access for callers that reserve, append or remove in bulk.
    ChildList& Children();
    const ChildList& Children() const;
    void Reserve(size_t count);
    // Appends by move (no copy of the subtree); returns the new child.
    MarkupNode& AddChild(MarkupNode&& child);
    MarkupNode& AddChild(std::string name, std::string value = {});
    // Empties name, value, comment and children; the cursor goes to -1.
    void Clear();

    // The first child with that exact (case-sensitive) name, appended empty
    // when there is none.
    MarkupNode* Child(const char* name);
    MarkupNode* Child(std::string_view name);
    // The first child with that name, or null; the cursor moves to it (-1
    // when there is none).
    MarkupNode* FindChild(const char* name);
    MarkupNode* FindChild(std::string_view name);
    // The next child after the cursor with the cursor child's name, or null
    // (cursor -1). Together with FindChild this walks repeated elements.
    MarkupNode* FindNextChild();
    int Cursor() const;

    // Replaces this node with the document in the file: binary when the file
    // starts with FF FF, XML text otherwise. False when the file cannot be
    // opened or its text does not decode. XML that does not parse still
    // gives true, with whatever was read before the fault.
    bool LoadFile(const std::string& path);
    // Writes this node through the current file system: FF FF and the binary
    // form, or "<?xml version='1.0'?>" and the XML text (after a UTF-8
    // byte-order mark when utf8 is set). False when the file cannot be opened
    // or, in binary, when a write fails or a string was too long to store.
    bool SaveFile(const std::string& path, bool binary, bool utf8) const;

    // Reads one element into this node (cleared first) from the text at
    // *position (0 when null), which moves past the element. On failure the
    // position goes back to where it was and false is returned; the node
    // keeps the name and children read so far.
    bool ParseXml(std::string_view text, size_t* position = nullptr);
    // The same from the stream's current position.
    bool ParseXml(std::istream& in);
    // Appends this node as XML (CR LF line ends, indent spaces before each
    // line of this node, two more for each level of children).
    void WriteXml(std::string& out, int indent) const;
    void WriteXml(std::ostream& out, int indent) const;
    // "<?xml version='1.0'?>\r\n" followed by WriteXml at indent 0.
    std::string ToXmlDocument() const;

    // The binary form (without the FF FF file marker) from memory at
    // *position (0 when null). False when the data is cut short, nests too
    // deep or holds a UTF-8 string that does not decode; everything that
    // could be read stays in the node.
    bool ParseBinary(std::string_view data, size_t* position = nullptr);
    // The same from an open file of the current file system, from its
    // current position, which ends just after the node.
    bool ReadBinary(FileHandle* file);
    // Appends the binary form. False when a string was longer than
    // kMaxBinaryString bytes (it is written cut at a character boundary, so
    // the data stays readable).
    bool WriteBinary(std::string& out, bool utf8) const;
    // The same into an open file; false also when the write fails.
    bool WriteBinary(FileHandle* file, bool utf8) const;

private:
    friend class JsonDocument;
    struct Reader;
    struct Branch;

    // A name held by reference count, so that nodes bearing the same name
    // (the elements of an array, a copied tree) keep one copy of its text;
    // no name at all holds nothing. Counts are atomic: a subtree moved into
    // another thread's tree still shares names with the one it left.
    //
    // A document being read keeps its names in its arena and lends them
    // uncounted to the nodes it builds in children storage that holds that
    // arena (as a value may be a view there): destroying such a node costs
    // nothing. A copy or a move of a lent name shares instead a counted twin
    // of it on the heap, made once, so a node leaving the storage owns its
    // name as any other. A short name that only one node of the document
    // bears (an object's own key) is lent as a bare string, a third of the
    // size of a box; each copy of it makes a counted name of its own.
    class SharedName {
    public:
        SharedName() = default;
        explicit SharedName(std::string text) { Assign(std::move(text)); }
        SharedName(const SharedName& other) : box_(other.Shared()) {}
        SharedName(SharedName&& other) noexcept : box_(other.Lent() ? other.Shared() : other.box_)
        {
            other.box_ = 0;
        }
        SharedName& operator=(const SharedName& other);
        SharedName& operator=(SharedName&& other) noexcept;
        ~SharedName() { Release(); }

        const std::string& Text() const
        {
            if (box_ & kBareBit) return *reinterpret_cast<const std::string*>(box_ & ~kTagBits);
            return box_ ? BoxOf(box_)->text : EmptyText();
        }
        // A name of this node's own, on the heap.
        void Assign(std::string text);
        // A name in the arena of the document being read, lent to this
        // name: only for a node going into children storage holding it.
        // alone: no other node will share it (Lend), so a short one may be
        // a bare string.
        void AssignLent(std::string_view text, NodeArena* arena, bool alone = false);
        // Takes from's name as it is, a lent one staying lent: only into
        // children storage holding the arena it lies in.
        void Transfer(SharedName& from) noexcept
        {
            if (this == &from) return;
            Release();
            box_ = from.box_;
            from.box_ = 0;
        }
        // Shares from's name without counting it: a lent one stays lent
        // (only into children storage holding its arena); for a counted one
        // the reader naming many elements at once counts them all with one
        // RetainLent before anything can let go of the name.
        void Lend(const SharedName& from)
        {
            Release();
            box_ = from.box_;
        }
        void RetainLent(uint32_t count) const
        {
            if (box_ && !Lent() && count) BoxOf(box_)->refs.fetch_add(count, std::memory_order_relaxed);
        }
        bool Lent() const { return box_ & kLentBit; }
        // Whether this name holds a count its destructor gives back.
        bool Counted() const { return box_ && !Lent(); }

    private:
        struct Box {
            // A counted box.
            explicit Box(std::string t) : text(std::move(t)), refs(1) {}
            // A lent box.
            explicit Box(std::string_view t) : text(t), twin(nullptr) {}
            std::string text;
            union {
                std::atomic<uint32_t> refs;  // a counted box's holders
                // A lent box's counted copy for names leaving the arena,
                // made on first need; the lent box holds one count on it.
                std::atomic<Box*> twin;
            };
            // A lent box whose text lies on the heap is chained in its
            // arena from the start, and destroyed as the arena goes; one
            // whose text lies within it is not (short names, most of them),
            // and only its twin, when one is made, is let go of. link is,
            // for a chained lent box, the one chained before it; for a lent
            // box not chained, its arena tagged in bit 0; for a twin of one
            // not chained, the twin pushed on the arena's late chain before.
            void* link = nullptr;
            bool Chained() const { return !(reinterpret_cast<uintptr_t>(link) & 1); }
            NodeArena* Home() const
            {
                return reinterpret_cast<NodeArena*>(reinterpret_cast<uintptr_t>(link) & ~uintptr_t(1));
            }
        };
        // A bare name is lent too: both bits are set.
        static constexpr uintptr_t kLentBit = 1;
        static constexpr uintptr_t kBareBit = 2;
        static constexpr uintptr_t kTagBits = kLentBit | kBareBit;
        static Box* BoxOf(uintptr_t box) { return reinterpret_cast<Box*>(box & ~kTagBits); }
        // A counted hold on this name's box (the twin of a lent one).
        uintptr_t Shared() const;
        void Release()
        {
            if (box_ && !Lent()) Unhold(BoxOf(box_));
            box_ = 0;
        }
        static void Unhold(Box* box)
        {
            if (box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box;
        }
        // Runs as an arena goes: destroys its chain of lent boxes.
        static void FinalizeLent(void* head);
        // The same for the late chain: lets go of the twins on it.
        static void FinalizeTwins(void* head);

        // The box's address, bit 0 set for a lent one; or a bare string's
        // address with bits 0 and 1 set.
        uintptr_t box_ = 0;
    };
    // A node's value: a string of its own once one is set longer than fits
    // in place or Text() asks for one; else up to kInline bytes in place or
    // a view of text in the arena of the document being read. A view is only
    // made for a node inside children storage that holds that arena; a move
    // or a copy gives the node a string of its own instead.
    // Text() publishes the string it makes atomically, so const readers on
    // several threads agree on one.
    class StoredText {
    public:
        static constexpr size_t kInline = 7;

        StoredText() = default;
        explicit StoredText(std::string text) { Set(std::move(text)); }
        StoredText(const StoredText& other);
        // A view becomes a string of its own: the arena may not outlive the
        // source's storage. Allocating here ends the program when memory is
        // out, as a string copy in a noexcept move would.
        StoredText(StoredText&& other) noexcept { Take(other, false); }
        StoredText& operator=(const StoredText& other);
        StoredText& operator=(StoredText&& other) noexcept;
        ~StoredText() { delete owned_.load(std::memory_order_relaxed); }

        const std::string& Text() const;
        std::string_view View() const
        {
            if (const std::string* s = owned_.load(std::memory_order_acquire)) return *s;
            return Compact();
        }
        // A string of its own is kept and assigned, so references to it
        // stay valid.
        void Set(std::string text);
        // As Set, but longer text goes into the arena as a view when it can.
        void SetInArena(std::string_view text, NodeArena* arena);
        // The same for a value never set before (no string of its own), as
        // a reader's fresh node has: the common short cases in line.
        // wide: eight bytes can be read from text.data() (the text lies
        // inside a larger one), so short text is taken in one load.
        __attribute__((always_inline)) void SetFresh(std::string_view text, NodeArena* arena, bool wide = false)
        {
            if (text.size() <= kInline) {
                SetInline(text, wide);
                return;
            }
            // Up to sixteen bytes copied as two words that may overlap.
            if (arena && text.size() <= 16)
                if (char* place = static_cast<char*>(arena->Allocate(text.size(), 1))) {
                    uint64_t head, tail;
                    std::memcpy(&head, text.data(), 8);
                    std::memcpy(&tail, text.data() + text.size() - 8, 8);
                    std::memcpy(place, &head, 8);
                    std::memcpy(place + text.size() - 8, &tail, 8);
                    if (SetView(place, text.size())) return;
                }
            SetInArena(text, arena);
        }
        void Clear();
        // Whether a string of its own was made (the destructor frees it).
        bool Owned() const { return owned_.load(std::memory_order_relaxed) != nullptr; }
        // Moves other's value here keeping a view as a view: only between
        // places in children storage that holds the same arena.
        void TakeKeepingView(StoredText& other) noexcept { Take(other, true); }

    private:
        std::string_view Compact() const;
        // wide as for SetFresh.
        void SetInline(std::string_view text, bool wide = false)
        {
            // Gathered in a register and stored at once: a call to copy at
            // most seven bytes, or bytes stored one by one and read back
            // whole, costs more than the rest of making the node.
            uint64_t word = 0;
            if (wide && !text.empty()) {
                std::memcpy(&word, text.data(), sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                word = __builtin_bswap64(word);
#endif
                word &= (uint64_t(1) << (8 * text.size())) - 1;
            } else {
                for (size_t i = 0; i < text.size(); ++i)
                    word |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
            }
            if (!text.empty()) word |= uint64_t(0xF0 | text.size()) << 56;
            StoreWord(word);
        }
        bool SetView(const char* data, size_t size)
        {
            // The address in bytes 0..5, the length in 6..7.
            const uint64_t address = reinterpret_cast<uintptr_t>(data);
            if (size == 0 || size >= 0xF000 || (address >> 48) != 0) return false;
            StoreWord(address | uint64_t(size) << 48);
            return true;
        }
        // Bytes 0..7 from the word's lowest byte up.
        void StoreWord(uint64_t word)
        {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
            std::memcpy(compact_, &word, sizeof compact_);
        }
        void Take(StoredText& other, bool keepView) noexcept;

        mutable std::atomic<std::string*> owned_{nullptr};
        // Bytes 0..6 the text and byte 7 F0 | length for text in place;
        // otherwise the view's address in bytes 0..5 and its length in 6..7
        // (below F000). All zero is empty.
        unsigned char compact_[8] = {};
    };
    struct BranchDeleter {
        void operator()(Branch* branch) const noexcept;
    };

    bool ReadFrom(std::string_view data, size_t* position, bool (MarkupNode::*parse)(Reader&));
    bool ParseXmlAt(Reader& reader);
    bool ReadTag(Reader& reader, std::string_view& tag, bool& opening);
    bool ParseBinaryAt(Reader& reader);
    bool WriteBinaryTo(std::string& out, bool utf8) const;
    static const std::string& EmptyText();
    std::string& CommentText();
    // The block, made in the arena when there is none yet and one is open;
    // lent (see Branch) when lent is set.
    Branch& MakeBranch(NodeArena* arena = nullptr, bool lent = false);
    using BranchPtr = std::unique_ptr<Branch, BranchDeleter>;
    // other's block for a node that may live anywhere: a lent one is moved
    // into a block of its own on the heap.
    static BranchPtr OwnBranch(MarkupNode& other) noexcept;
    // The children, null for a leaf (no block is made).
    ChildList* Kids();
    // Moves other here, a view staying a view: for growing children storage
    // that holds the arena of the document being read.
    void TakeKeepingView(MarkupNode& other) noexcept;

    StoredText value_;
    SharedName name_;
    BranchPtr branch_;
};

// What only nodes with children (or a comment, or a cursor) need.
//
// A block in the arena of a document being read holds the arena, unless it
// is lent: the block of a node read into children storage holding that
// arena, which is reached only through that storage. A lent block and its
// children's allocator hold nothing, so a read tree is destroyed without a
// step on the arena's count per node; a move of the node takes the block
// onto the heap (OwnBranch).
struct MarkupNode::Branch {
    // The block's own hold is taken first, so the arena never looks unheld
    // while the children's allocator is made.
    Branch(NodeArena* arena, bool isLent)
        : home(isLent ? arena : Held(arena)), children(NodeAllocator<MarkupNode>(arena, isLent)), lent(isLent && arena)
    {
    }
    static NodeArena* Held(NodeArena* arena)
    {
        if (arena) arena->Retain();
        return arena;
    }
    // Children the reader made owning nothing outside the arena, never
    // handed out since, go with their storage without a walk over them: a
    // large reply nobody read to the end is dropped at once.
    ~Branch()
    {
        if (untouched.load(std::memory_order_relaxed))
            ChildList dropped(std::move(children), children.get_allocator().Dropping());
    }
    // Called by everything that hands out a child or the list of them: a
    // child reached may come to own something (a value made a string of
    // its own by Value(), a block, a name).
    void Touch() const
    {
        if (untouched.load(std::memory_order_relaxed)) untouched.store(false, std::memory_order_relaxed);
    }
    NodeArena* home;  // the arena the block lies in (held), or null
    ChildList children;
    std::unique_ptr<std::string> comment;  // rarer still
    int32_t cursor = -1;
    bool lent;
    // Set by the reader only, once every child it made owns nothing (its
    // value inline or a view, its name lent, its block lent and untouched)
    // and the block held nothing before; cleared for good by Touch.
    mutable std::atomic<bool> untouched{false};
};

inline size_t MarkupNode::ChildCount() const { return branch_ ? branch_->children.size() : 0; }
inline MarkupNode& MarkupNode::ChildAt(size_t index)
{
    branch_->Touch();
    return branch_->children[index];
}
inline const MarkupNode& MarkupNode::ChildAt(size_t index) const
{
    branch_->Touch();
    return branch_->children[index];
}
inline MarkupNode::ChildList& MarkupNode::Children() { return MakeBranch().children; }
inline void MarkupNode::Reserve(size_t count) { MakeBranch().children.reserve(count); }
inline int MarkupNode::Cursor() const { return branch_ ? branch_->cursor : -1; }
inline MarkupNode::ChildList* MarkupNode::Kids()
{
    if (!branch_) return nullptr;
    branch_->Touch();
    return &branch_->children;
}
inline void MarkupNode::TakeKeepingView(MarkupNode& other) noexcept
{
    value_.TakeKeepingView(other.value_);
    name_.Transfer(other.name_);
    branch_ = std::move(other.branch_);
}
inline MarkupNode::Branch& MarkupNode::MakeBranch(NodeArena* arena, bool lent)
{
    if (branch_) {
        branch_->Touch();
        return *branch_;
    }
    void* place = arena ? arena->Allocate(sizeof(Branch), alignof(Branch)) : nullptr;
    branch_.reset(place ? new (place) Branch(arena, lent) : new Branch(nullptr, false));
    return *branch_;
}

inline MarkupNode::BranchPtr MarkupNode::OwnBranch(MarkupNode& other) noexcept
{
    // While the arena is open only its reader runs, moving nodes between
    // places in storage that holds it: a lent block stays lent.
    if (!other.branch_ || !other.branch_->lent || other.branch_->home->IsOpen()) return std::move(other.branch_);
    // The children's storage moves with an allocator that now holds the
    // arena. Allocating here ends the program when memory is out, as a
    // string copy in a noexcept move would.
    Branch& lent = *other.branch_;
    BranchPtr own(new Branch(nullptr, false));
    own->children = std::move(lent.children);
    own->comment = std::move(lent.comment);
    own->cursor = lent.cursor;
    // The children stay where they were, in storage now held.
    own->untouched.store(lent.untouched.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.branch_.reset();
    return own;
}

inline MarkupNode::MarkupNode(MarkupNode&& other) noexcept
    : value_(std::move(other.value_)), name_(std::move(other.name_)), branch_(OwnBranch(other))
{
}

inline MarkupNode& MarkupNode::operator=(MarkupNode&& other) noexcept
{
    if (this == &other) return *this;
    value_ = std::move(other.value_);
    name_ = std::move(other.name_);
    // Taken before this node's block goes: other may lie in its children.
    BranchPtr taken = OwnBranch(other);
    branch_ = std::move(taken);
    return *this;
}

inline void MarkupNode::BranchDeleter::operator()(Branch* branch) const noexcept
{
    NodeArena* home = branch->home;
    if (!home) {
        delete branch;
        return;
    }
    const bool lent = branch->lent;
    branch->~Branch();
    if (!lent) home->Release();
}

// '&', '<' and '>' as entities; quotes are kept.
std::string XmlEscape(std::string_view text);
// &lt; &gt; &amp; back to their characters; nothing else is recognised.
std::string XmlUnescape(std::string_view text);
