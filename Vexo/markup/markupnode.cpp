/*
 * Holds a tree of named text nodes and turns it into XML text or a length-prefixed binary form and
 * back. Both parsers go through ReadFrom, which sets up one Reader whose position, depth and
 * failure flag are shared by the recursive calls of ParseXmlAt or ParseBinaryAt down the tree.
 * Names are tagged pointers to counted boxes or to text lent from an arena, and values sit in a
 * few compact bytes or a string of their own. Copying either gives text that no longer depends on
 * the arena. Children, comment and search cursor share a block made when first needed.
 */
#include "Vexo/markup/markupnode.h"

#include "Vexo/base/textutil.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

namespace {

// ToXmlDocument puts this first; ReadTag passes over a longer tag that begins with ?xml, so the
// text still reads back.
constexpr char kXmlDeclaration[] = "<?xml version='1.0'?>\r\n";
// A node in the binary form takes at least three string headers and a child
// count; no count can promise more children than the bytes left can hold.
constexpr size_t kMinBinaryNode = 16;
// ORed over the byte count on writing. The reader wants all eight bits set, so a partly set top
// byte means plain bytes.
constexpr uint32_t kUtf8Marker = 0xFF000000u;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a suffix longer than the text, the subtraction would
    // wrap round.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True for empty text too. The binary reader and writer use it to skip the way through UTF-16,
// which would give ASCII back unchanged.
bool IsAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Least significant byte first whatever the host's own order: 0x01020304 goes out as 04 03 02 01.
void AppendU32(std::string& out, uint32_t v)
{
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    out.append(bytes, 4);
}

// The caller must have checked that four bytes are left at pos. Reading them as unsigned keeps
// bytes of 80 and above from spreading their sign into the higher bits.
uint32_t U32At(std::string_view data, size_t pos)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A string of the binary form: 24-bit byte count, top byte FF for UTF-8.
// Returns false when the text had to be cut to fit.
bool WriteBinaryString(std::string& out, const std::string& text, bool utf8)
{
    // Declared out here because bytes may view it until the append at the end.
    std::string converted;
    std::string_view bytes = text;
    if (utf8 && !IsAscii(text)) {
        TextUtil::EncodeUtf8(Utf8ToWide(text), converted);
        bytes = converted;
    }
    bool whole = true;
    if (bytes.size() > MarkupNode::kMaxBinaryString) {
        // Cut before a UTF-8 lead byte so what is kept still decodes.
        size_t cut = MarkupNode::kMaxBinaryString;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        // bytes[cut] is the first byte dropped, so a character that straddles the limit goes out
        // entirely rather than in half.
        bytes = bytes.substr(0, cut);
        whole = false;
    }
    AppendU32(out, static_cast<uint32_t>(bytes.size()) | (utf8 ? kUtf8Marker : 0));
    out.append(bytes);
    return whole;
}

// Reads what is left of a stream from its current position.
std::string ReadRest(std::istream& in, std::streampos& start)
{
    // Taken before the read uses the stream up. A stream that cannot tell its position gives -1,
    // and SeekTo then leaves it alone.
    start = in.tellg();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the stream at start + consumed (when it can seek at all).
void SeekTo(std::istream& in, std::streampos start, size_t consumed)
{
    if (start == std::streampos(-1)) return;
    in.clear();
    in.seekg(start + std::streamoff(consumed));
}

// Reads the file from its current position to its end.
bool ReadRestOfFile(IFileSystem* fs, FileHandle* file, std::string& data, long& start)
{
    // The length is found by going to the end and back, so the file must be able to seek. A short
    // read later shrinks the data to the bytes that came and still counts as success.
    start = fs->Tell(file);
    if (start < 0) return false;
    fs->Seek(file, 0, 2);
    const long end = fs->Tell(file);
    fs->Seek(file, start, 0);
    if (end < start) return false;
    data.resize(static_cast<size_t>(end - start));
    const size_t got = data.empty() ? 0 : fs->Read(&data[0], 1, data.size(), file);
    data.resize(got);
    return true;
}

// Closes the file when the scope ends, whichever way it ends.
class OpenFile {
public:
    // A failed open leaves file_ null, which users must test through get(). fs_ is kept so that
    // the file is closed by the same file system that opened it.
    OpenFile(const std::string& path, const char* mode) : fs_(FileSystem::Get())
    {
        file_ = fs_->Open(path.c_str(), mode);
    }
    ~OpenFile()
    {
        if (file_) fs_->Close(file_);
    }
    // A copy would close the same file a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    IFileSystem* fs() const { return fs_; }
    FileHandle* get() const { return file_; }

private:
    IFileSystem* fs_ = nullptr;
    FileHandle* file_ = nullptr;
};

}  // namespace

// The text or bytes being read and where the reading stands; the XML and
// the binary readers share it down the whole tree.
struct MarkupNode::Reader {
    // A view: the text must outlive the reading, and so must the tags ReadTag cuts from it.
    std::string_view data;
    size_t pos = 0;
    // Levels above the node being read: 0 for the root, raised by a parent around the reading of
    // its children.
    int depth = 0;
    // Too deep, or (binary) a UTF-8 string that does not decode.
    bool failed = false;

    // Cannot wrap: ReadFrom clamps the starting position and each reading step stops at the end of
    // the data.
    size_t Left() const { return data.size() - pos; }

    bool ReadU32(uint32_t& v)
    {
        // A number cut short uses up the rest of the data, so whatever is read next fails at once
        // too.
        if (Left() < 4) {
            pos = data.size();
            return false;
        }
        v = U32At(data, pos);
        pos += 4;
        return true;
    }

    // A string of the binary form. One cut short keeps the bytes that are
    // there; the text ends at its first NUL. Undecodable UTF-8 leaves the
    // string empty and fails the read.
    void ReadString(std::string& out)
    {
        uint32_t header = 0;
        // Nothing is flagged here. The position is at the end by now, so the child count that
        // follows cannot be read either, and ParseBinaryAt returns false on that.
        if (!ReadU32(header)) return;
        // kMaxBinaryString doubles as the mask for the low 24 bits: the bytes 05 00 00 FF give a
        // count of 5 with the UTF-8 marker set.
        const size_t count = std::min<size_t>(header & MarkupNode::kMaxBinaryString, Left());
        std::string_view bytes = data.substr(pos, count);
        // Moves past all the counted bytes before the cut at a NUL, so the next field is found in
        // its place: "ab", NUL, "cd" with a count of 5 yields "ab" and still moves on by 5.
        pos += count;
        bytes = bytes.substr(0, bytes.find('\0'));
        if ((header & kUtf8Marker) != kUtf8Marker || IsAscii(bytes)) {
            out.assign(bytes);
            return;
        }
        std::u16string wide;
        if (!TextUtil::DecodeUtf8(bytes.data(), bytes.size(), wide)) {
            failed = true;
            return;
        }
        out = WideToUtf8(wide);
    }
};

MarkupNode::SharedName& MarkupNode::SharedName::operator=(const SharedName& other)
{
    if (this != &other) {
        // The new hold is taken before the old one is dropped, so a failed allocation in Shared
        // leaves this name as it was.
        const uintptr_t shared = other.Shared();
        Release();
        box_ = shared;
    }
    return *this;
}

MarkupNode::SharedName& MarkupNode::SharedName::operator=(SharedName&& other) noexcept
{
    if (this != &other) {
        // A lent name lies in an arena that this node may outlive, so it is turned into a counted
        // box; a name already counted just changes hands without touching its count.
        const uintptr_t taken = other.Lent() ? other.Shared() : other.box_;
        other.box_ = 0;
        Release();
        box_ = taken;
    }
    return *this;
}

// Gives an untagged box that another node may hold, with a count already taken for it: a new box
// for a bare name, the twin for a lent one, otherwise the same box. No name gives 0.
uintptr_t MarkupNode::SharedName::Shared() const
{
    if (!box_) return 0;
    // No other node bears a bare name: a copy has a name of its own.
    if (box_ & kBareBit) return reinterpret_cast<uintptr_t>(new Box(std::string(Text())));
    Box* box = BoxOf(box_);
    if (Lent()) {
        // Made once: a copy on another thread may make one at the same
        // time, and the first one published is the one both keep.
        Box* twin = box->twin.load(std::memory_order_acquire);
        if (!twin) {
            Box* made = new Box(box->text);
            if (box->twin.compare_exchange_strong(twin, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
                twin = made;
                // A box the arena does not destroy hands its twin's count
                // to the arena itself.
                if (!box->Chained()) box->Home()->PushLate(made, &made->link);
            } else {
                // The failed exchange has loaded the winner's box into twin, so the loser has only
                // its own to delete.
                delete made;
            }
        }
        box = twin;
    }
    // For a twin this comes on top of the count it was made with. That first count belongs to the
    // lent box and is given back by FinalizeLent or FinalizeTwins.
    box->refs.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<uintptr_t>(box);
}

// Emptying a name held by this node alone keeps its box with empty text, so an empty name can be
// either no box or an empty one.
void MarkupNode::SharedName::Assign(std::string text)
{
    // A name held by this node alone is changed where it is.
    if (box_ && !Lent() && BoxOf(box_)->refs.load(std::memory_order_acquire) == 1) {
        BoxOf(box_)->text = std::move(text);
        return;
    }
    Release();
    if (text.empty()) return;
    box_ = reinterpret_cast<uintptr_t>(new Box(std::move(text)));
}

// Tries the cheapest form first: a bare string in the arena for short text that no other node will
// share (alone), then a box in the arena, then an ordinary counted box when the text is empty or
// the arena is missing or has no room.
void MarkupNode::SharedName::AssignLent(std::string_view text, NodeArena* arena, bool alone)
{
    constexpr size_t kBareLength = 15;  // kept within the string itself by every library we build with
    if (alone && arena && !text.empty() && text.size() <= kBareLength)
        if (void* bare = arena->Allocate(sizeof(std::string), alignof(std::string))) {
            auto* name = new (bare) std::string(text);
            // A bare name is never destroyed: its text must lie within it.
            const uintptr_t data = reinterpret_cast<uintptr_t>(name->data());
            const uintptr_t self = reinterpret_cast<uintptr_t>(name);
            // Checks that the characters lie inside the string object itself. If they do not, the
            // string is destroyed by hand below and a box is tried instead, as nothing would later
            // free its heap text.
            if (data >= self && data < self + sizeof *name) {
                Release();
                box_ = self | kTagBits;
                return;
            }
            name->~basic_string();
        }
    void* place = text.empty() || !arena ? nullptr : arena->Allocate(sizeof(Box), alignof(Box));
    if (!place) {
        Assign(std::string(text));
        return;
    }
    // The old name goes before the text is copied, so text must not point into the name being
    // replaced.
    Release();
    Box* box = new (place) Box(text);
    // Text kept within the string itself needs no destructor to run.
    const uintptr_t data = reinterpret_cast<uintptr_t>(box->text.data());
    const uintptr_t self = reinterpret_cast<uintptr_t>(&box->text);
    if (data >= self && data < self + sizeof box->text) {
        // The set low bit tells the arena's address from a link to another box. Shared follows it
        // to the arena to hand over a twin made later.
        box->link = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(arena) | 1);
        arena->SetLateFinalizer(&SharedName::FinalizeTwins);
    } else {
        // This text owns heap memory, so the box goes on the front of the arena's list, where
        // FinalizeLent will run its destructor.
        void*& head = arena->Finalized(&SharedName::FinalizeLent);
        box->link = head;
        head = box;
    }
    box_ = reinterpret_cast<uintptr_t>(box) | kLentBit;
}

// Runs the destructors without freeing the boxes, whose memory is the arena's. A twin loses only
// the lent box's count and lives on while nodes still hold it.
void MarkupNode::SharedName::FinalizeLent(void* head)
{
    for (Box* box = static_cast<Box*>(head); box;) {
        Box* next = static_cast<Box*>(box->link);
        if (Box* twin = box->twin.load(std::memory_order_acquire)) Unhold(twin);
        box->~Box();
        box = next;
    }
}

void MarkupNode::SharedName::FinalizeTwins(void* head)
{
    for (Box* twin = static_cast<Box*>(head); twin;) {
        // Read before Unhold, which may destroy the twin along with its link.
        Box* next = static_cast<Box*>(twin->link);
        Unhold(twin);
        twin = next;
    }
}

MarkupNode::StoredText::StoredText(const StoredText& other)
{
    const std::string_view text = other.View();
    if (text.size() <= kInline)
        SetInline(text);
    else
        owned_.store(new std::string(text), std::memory_order_relaxed);
}

MarkupNode::StoredText& MarkupNode::StoredText::operator=(const StoredText& other)
{
    if (this != &other) Set(std::string(other.View()));
    return *this;
}

MarkupNode::StoredText& MarkupNode::StoredText::operator=(StoredText&& other) noexcept
{
    if (this != &other) {
        // Take overwrites owned_ without freeing it, so the old string has to go first.
        delete owned_.exchange(nullptr, std::memory_order_relaxed);
        Take(other, false);
    }
    return *this;
}

// Leaves other empty. With keepView set the arena bytes are still viewed, so they must last as
// long as this text does; otherwise a view is copied into a string of its own.
void MarkupNode::StoredText::Take(StoredText& other, bool keepView) noexcept
{
    std::string* owned = other.owned_.exchange(nullptr, std::memory_order_relaxed);
    // A view is what remains when there is no owned string, the last byte does not carry the
    // inline mark, and the size is not zero.
    const bool view = !owned && (other.compact_[7] & 0xF0) != 0xF0 && (other.compact_[6] | other.compact_[7]) != 0;
    if (view && !keepView) {
        owned = new std::string(other.Compact());
        std::memset(compact_, 0, sizeof compact_);
    } else {
        std::memcpy(compact_, other.compact_, sizeof compact_);
    }
    owned_.store(owned, std::memory_order_relaxed);
    std::memset(other.compact_, 0, sizeof other.compact_);
}

// Makes a string on first use even though the call is const. compact_ is left untouched, so
// another thread decoding it at that moment is not disturbed; from then on the string takes
// precedence.
const std::string& MarkupNode::StoredText::Text() const
{
    std::string* owned = owned_.load(std::memory_order_acquire);
    if (owned) return *owned;
    const std::string_view text = Compact();
    if (text.empty()) return EmptyText();
    // Made once: a reader on another thread may make one at the same time,
    // and the first one published is the one both keep.
    std::string* made = new std::string(text);
    if (owned_.compare_exchange_strong(owned, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    delete made;
    return *owned;
}

// A last byte of Fn means n characters stored from the first byte on, so F3 is three. Otherwise
// bytes 0 to 5 hold an address and 6 and 7 a size, low byte first: 2C 01 is 300. A view must
// therefore stay below F000 bytes, or its size would look like the inline mark. All zeros is empty
// text.
std::string_view MarkupNode::StoredText::Compact() const
{
    const unsigned char tag = compact_[7];
    if ((tag & 0xF0) == 0xF0) return std::string_view(reinterpret_cast<const char*>(compact_), tag & 0x0F);
    const size_t size = compact_[6] | size_t(tag) << 8;
    if (size == 0) return std::string_view();
    uintptr_t address = 0;
    for (int i = 5; i >= 0; --i) address = address << 8 | compact_[i];
    return std::string_view(reinterpret_cast<const char*>(address), size);
}

void MarkupNode::StoredText::Set(std::string text)
{
    // An existing string is reused even for short text, so a reference handed out by Text stays
    // valid and shows the new value.
    if (std::string* owned = owned_.load(std::memory_order_relaxed)) {
        *owned = std::move(text);
        return;
    }
    if (text.size() <= kInline) {
        SetInline(text);
        return;
    }
    std::memset(compact_, 0, sizeof compact_);
    owned_.store(new std::string(std::move(text)), std::memory_order_relaxed);
}

void MarkupNode::StoredText::SetInArena(std::string_view text, NodeArena* arena)
{
    if (owned_.load(std::memory_order_relaxed) || !arena) {
        Set(std::string(text));
        return;
    }
    if (text.size() <= kInline) {
        SetInline(text);
        return;
    }
    if (char* place = static_cast<char*>(arena->Allocate(text.size(), 1))) {
        std::memcpy(place, text.data(), text.size());
        // SetView may refuse the place; the text then goes into a string of its own and the arena
        // bytes stay unused.
        if (SetView(place, text.size())) return;
    }
    Set(std::string(text));
}

// The string object is kept, emptied, so references from Text stay valid. compact_ is zeroed too,
// which Compact reads as empty.
void MarkupNode::StoredText::Clear()
{
    if (std::string* owned = owned_.load(std::memory_order_relaxed)) owned->clear();
    std::memset(compact_, 0, sizeof compact_);
}

MarkupNode::MarkupNode(std::string name, std::string value) : value_(std::move(value)), name_(std::move(name)) {}

MarkupNode::MarkupNode(const MarkupNode& other) : value_(other.value_), name_(other.name_)
{
    if (!other.branch_) return;
    branch_.reset(new Branch(nullptr, false));
    branch_->children = other.branch_->children;
    if (other.branch_->comment) branch_->comment = std::make_unique<std::string>(*other.branch_->comment);
    // The cursor is an index, so it points to the matching child in the copied list.
    branch_->cursor = other.branch_->cursor;
}

MarkupNode& MarkupNode::operator=(const MarkupNode& other)
{
    if (this == &other) return *this;
    // Copied aside first: other may live inside this node's children.
    MarkupNode copy(other);
    *this = std::move(copy);
    return *this;
}

const std::string& MarkupNode::EmptyText()
{
    static const std::string empty;
    return empty;
}

const MarkupNode::ChildList& MarkupNode::Children() const
{
    static const ChildList none;
    if (!branch_) return none;
    // Needed even for const access: asking a child for its text may give it a string of its own,
    // and a block still marked untouched would be dropped without visiting its children.
    branch_->Touch();
    return branch_->children;
}

const std::string& MarkupNode::Comment() const
{
    return branch_ && branch_->comment ? *branch_->comment : EmptyText();
}

std::string& MarkupNode::CommentText()
{
    Branch& branch = MakeBranch();
    if (!branch.comment) branch.comment = std::make_unique<std::string>();
    return *branch.comment;
}

void MarkupNode::SetComment(std::string comment)
{
    // Setting no comment where there is none makes no block, which keeps plain leaves small when
    // ParseBinaryAt calls this for each node.
    if (comment.empty() && !(branch_ && branch_->comment)) return;
    CommentText() = std::move(comment);
}

MarkupNode& MarkupNode::AddChild(MarkupNode&& child)
{
    ChildList& children = MakeBranch().children;
    children.push_back(std::move(child));
    return children.back();
}

MarkupNode& MarkupNode::AddChild(std::string name, std::string value)
{
    ChildList& children = MakeBranch().children;
    children.emplace_back(std::move(name), std::move(value));
    return children.back();
}

void MarkupNode::Clear()
{
    name_.Assign(std::string());
    value_.Clear();
    branch_.reset();
}

MarkupNode* MarkupNode::Child(const char* name)
{
    return Child(std::string_view(name ? name : ""));
}

// Does not return null: when no child bears the name, one with an empty value is appended.
// FindChild looks without adding.
MarkupNode* MarkupNode::Child(std::string_view name)
{
    if (ChildList* children = Kids())
        for (MarkupNode& child : *children)
            if (child.Name() == name) return &child;
    return &AddChild(std::string(name));
}

MarkupNode* MarkupNode::FindChild(const char* name)
{
    return FindChild(std::string_view(name ? name : ""));
}

// Leaves the cursor on the match for FindNextChild, or at -1 when there is none. With children a,
// b, a, looking for "a" gives index 0, then 2, then null. The cursor belongs to the parent, so two
// searches over the same node cannot be interleaved.
MarkupNode* MarkupNode::FindChild(std::string_view name)
{
    if (!branch_) return nullptr;
    branch_->Touch();
    ChildList& children = branch_->children;
    branch_->cursor = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].Name() == name) {
            branch_->cursor = static_cast<int32_t>(i);
            return &children[i];
        }
    }
    return nullptr;
}

MarkupNode* MarkupNode::FindNextChild()
{
    if (!branch_) return nullptr;
    branch_->Touch();
    ChildList& children = branch_->children;
    int32_t& cursor = branch_->cursor;
    // Children may have been removed since the cursor was set.
    if (cursor < 0 || static_cast<size_t>(cursor) >= children.size()) {
        cursor = -1;
        return nullptr;
    }
    // The name comes from the child now at the cursor, so removing or renaming children between
    // calls changes what is searched for.
    const std::string& name = children[cursor].Name();
    for (size_t i = static_cast<size_t>(cursor) + 1; i < children.size(); ++i) {
        if (children[i].Name() == name) {
            cursor = static_cast<int32_t>(i);
            return &children[i];
        }
    }
    cursor = -1;
    return nullptr;
}

// ---- XML ------------------------------------------------------------------

bool MarkupNode::ParseXml(std::string_view text, size_t* position)
{
    return ReadFrom(text, position, &MarkupNode::ParseXmlAt);
}

// A null position starts at 0 and one past the end is clamped. The position is written back on
// failure too, and a set failed flag turns even a completed parse into false.
bool MarkupNode::ReadFrom(std::string_view data, size_t* position, bool (MarkupNode::*parse)(Reader&))
{
    Reader reader;
    reader.data = data;
    reader.pos = position ? std::min(*position, data.size()) : 0;
    const bool ok = (this->*parse)(reader);
    if (position) *position = reader.pos;
    return ok && !reader.failed;
}

bool MarkupNode::ParseXml(std::istream& in)
{
    std::streampos start;
    const std::string text = ReadRest(in, start);
    size_t pos = 0;
    const bool ok = ParseXml(text, &pos);
    // A failed XML parse leaves pos at 0, which puts the stream back where it began.
    SeekTo(in, start, pos);
    return ok;
}

// Reads an opening tag, then children until an attempt fails, then the closing tag. In
// <a><b>x</b></a> the attempt inside b meets </b>, steps back, and b takes "x" as its value; the
// next attempt inside a meets </a> in the same way.
bool MarkupNode::ParseXmlAt(Reader& reader)
{
    // Must come before ReadTag, which stores a comment found ahead of the tag in this node.
    Clear();
    const size_t start = reader.pos;
    std::string_view tag;
    bool opening = false;
    if (!ReadTag(reader, tag, opening) || !opening) {
        reader.pos = start;
        return false;
    }
    if (reader.depth > kMaxDepth) {
        reader.pos = start;
        // Unlike a mere mismatch, this stops the child loops of all the enclosing elements, so the
        // whole parse fails.
        reader.failed = true;
        return false;
    }
    // The name is everything between the brackets, and the closing tag must repeat it exactly.
    name_.Assign(std::string(tag));

    // Each child is read aside and kept when it reads; the attempt that
    // fails has put the position back where it began and is dropped.
    ++reader.depth;
    while (!reader.failed) {
        MarkupNode child;
        if (!child.ParseXmlAt(reader)) break;
        AddChild(std::move(child));
    }
    --reader.depth;

    const size_t contentStart = reader.pos;
    // A comment just before the closing tag is met twice: by the child attempt that was dropped,
    // and here, where it joins this node's own comment.
    if (!reader.failed && ReadTag(reader, tag, opening) && !opening && tag == Name()) {
        if (ChildCount() == 0) {
            // The 3 stands for the "</" and ">" around the name. In <a>hi</a> the content starts
            // at 3 and the position ends at 9, so 9 - 1 - 3 = 5 and the value is the two
            // characters from 3.
            const size_t contentEnd = reader.pos - Name().size() - 3;
            value_.Set(XmlUnescape(reader.data.substr(contentStart, contentEnd - contentStart)));
        }
        return true;
    }
    reader.pos = start;
    return false;
}

// Finds the next opening or closing tag, passing over text, declarations, comments and empty
// elements. The tag is a view into the data; opening is set only when the result is true.
bool MarkupNode::ReadTag(Reader& reader, std::string_view& tag, bool& opening)
{
    const std::string_view text = reader.data;
    size_t& pos = reader.pos;
    for (;;) {
        const size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        const size_t gt = text.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        tag = text.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (tag.empty()) return false;

        if (tag.size() > 4 && StartsWith(tag, "?xml")) continue;
        // The length test guarantees the five characters of "!--" and "--", so the subtraction of
        // 5 below cannot wrap; <!----> gives an empty comment.
        if (tag.size() > 4 && StartsWith(tag, "!--")) {
            // A '>' inside a comment ends a piece; the pieces are joined
            // without it until one ends in "--".
            std::string comment(tag);
            while (!EndsWith(comment, "--")) {
                const size_t next = text.find('>', pos);
                if (next == std::string_view::npos) {
                    pos = text.size();
                    return false;
                }
                comment.append(text.substr(pos, next - pos));
                pos = next + 1;
            }
            // Drops the three leading and two trailing marks: "!--note--" has 9 characters, so 4
            // are taken from index 3. Appending joins several comments that precede one tag.
            CommentText().append(comment, 3, comment.size() - 5);
            continue;
        }
        if (tag.front() == '/') {
            tag.remove_prefix(1);
            opening = false;
            return true;
        }
        if (tag.back() == '/') continue;  // an empty element is dropped
        opening = true;
        return true;
    }
}

void MarkupNode::WriteXml(std::string& out, int indent) const
{
    // A negative indent is taken as 0, since the cast would otherwise make it a huge count.
    const size_t ind = static_cast<size_t>(std::max(indent, 0));
    if (!Comment().empty()) {
        out.append(ind, ' ');
        out += "<!--";
        out += Comment();
        out += "-->\r\n";
    }
    out.append(ind, ' ');
    out += '<';
    out += Name();
    out += '>';
    // A leaf's value goes right between its tags because the reader keeps blanks there as part of
    // the value. Around children blanks do no harm: a node with children gets no value when read.
    if (ChildCount() == 0) {
        out += XmlEscape(value_.View());
    } else {
        out += "\r\n";
        for (const MarkupNode& child : Children()) child.WriteXml(out, indent + 2);
        out.append(ind, ' ');
    }
    out += "</";
    out += Name();
    out += ">\r\n";
}

void MarkupNode::WriteXml(std::ostream& out, int indent) const
{
    std::string text;
    WriteXml(text, indent);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string MarkupNode::ToXmlDocument() const
{
    std::string text = kXmlDeclaration;
    WriteXml(text, 0);
    return text;
}

// Angle brackets must be escaped because ReadTag looks for them anywhere in the text. Quotes are
// kept, as values stand between tags.
std::string XmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string XmlUnescape(std::string_view text)
{
    // One left-to-right pass gives what the three passes (&lt;, &gt;, &amp;)
    // give: none of them can make a new entity for a later one.
    size_t amp = text.find('&');
    if (amp == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, amp));
    out.reserve(text.size());
    for (size_t i = amp; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (StartsWith(rest, "&lt;")) {
            out += '<';
            i += 4;
        } else if (StartsWith(rest, "&gt;")) {
            out += '>';
            i += 4;
        } else if (StartsWith(rest, "&amp;")) {
            // The output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". Other
            // entities are copied as they stand.
            out += '&';
            i += 5;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// ---- Binary form -------------------------------------------------------------

bool MarkupNode::ParseBinary(std::string_view data, size_t* position)
{
    return ReadFrom(data, position, &MarkupNode::ParseBinaryAt);
}

// The order of name, value, comment, count and children must match WriteBinaryTo. An undecodable
// string does not stop the reading: the rest of the tree is still read, and ReadFrom reports the
// failure at the end.
bool MarkupNode::ParseBinaryAt(Reader& reader)
{
    Clear();
    if (reader.depth > kMaxDepth) {
        reader.failed = true;
        return false;
    }
    std::string name;
    reader.ReadString(name);
    name_.Assign(std::move(name));
    std::string value;
    reader.ReadString(value);
    value_.Set(std::move(value));
    std::string comment;
    reader.ReadString(comment);
    SetComment(std::move(comment));
    uint32_t count = 0;
    if (!reader.ReadU32(count)) return false;

    // The count is untrusted: reserve only what the bytes left can hold.
    // Every child read consumes bytes, so the loop ends with the data.
    if (count > 0) Reserve(std::min<size_t>(count, reader.Left() / kMinBinaryNode));
    ++reader.depth;
    bool ok = true;
    // Each child is added first and read in place, so one cut short stays in the tree with what it
    // got.
    for (uint32_t i = 0; i < count && ok; ++i) ok = AddChild(MarkupNode()).ParseBinaryAt(reader);
    --reader.depth;
    return ok;
}

bool MarkupNode::ReadBinary(FileHandle* file)
{
    IFileSystem* fs = FileSystem::Get();
    if (!file) return false;
    std::string data;
    long start = 0;
    if (!ReadRestOfFile(fs, file, data, start)) return false;
    size_t pos = 0;
    const bool ok = ParseBinary(data, &pos);
    // Leaves the file just past the node, so another can be read from there. The parser's position
    // counts from start, not from the beginning of the file.
    fs->Seek(file, start + static_cast<long>(pos), 0);
    return ok;
}

bool MarkupNode::WriteBinary(std::string& out, bool utf8) const
{
    return WriteBinaryTo(out, utf8);
}

bool MarkupNode::WriteBinaryTo(std::string& out, bool utf8) const
{
    bool whole = WriteBinaryString(out, Name(), utf8);
    // &= does not short-circuit, so the remaining strings are still written after one has been
    // cut.
    whole &= WriteBinaryString(out, Value(), utf8);
    whole &= WriteBinaryString(out, Comment(), utf8);
    AppendU32(out, static_cast<uint32_t>(ChildCount()));
    for (const MarkupNode& child : Children()) whole &= child.WriteBinaryTo(out, utf8);
    return whole;
}

bool MarkupNode::WriteBinary(FileHandle* file, bool utf8) const
{
    if (!file) return false;
    std::string data;
    const bool whole = WriteBinaryTo(data, utf8);
    // The write comes first in the condition, so the data goes out even when a text was cut; false
    // then tells of the cut or of a short write.
    return FileSystem::Get()->Write(data.data(), 1, data.size(), file) == data.size() && whole;
}

// ---- Files -------------------------------------------------------------------

bool MarkupNode::LoadFile(const std::string& path)
{
    OpenFile file(path, "rb");
    if (!file.get()) return false;
    IFileSystem* fs = file.fs();

    unsigned char head[4] = {0, 0, 0, 0};
    const size_t got = fs->Read(head, 1, sizeof head, file.get());
    // No UTF-8 text holds an FF byte, and the UTF-16 mark FF FE differs in its second byte, so
    // this pair singles out the binary form that SaveFile writes.
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFF) {
        fs->Seek(file.get(), 2, 0);
        return ReadBinary(file.get());
    }

    std::string text;
    if (!FileSystem::ReadText(file.get(), text, false)) return false;
    // The result is not passed on: true means the text was read, not that it held an element. An
    // empty file leaves the node as it was.
    if (!text.empty()) ParseXml(text);
    return true;
}

bool MarkupNode::SaveFile(const std::string& path, bool binary, bool utf8) const
{
    OpenFile file(path, "wb");
    if (!file.get()) return false;
    if (binary) {
        std::string data = "\xFF\xFF";
        const bool whole = WriteBinaryTo(data, utf8);
        return file.fs()->Write(data.data(), 1, data.size(), file.get()) == data.size() && whole;
    }
    FileSystem::WriteText(file.get(), ToXmlDocument(), utf8);
    return true;
}
