#pragma once
#include <cstddef>
#include <cstdint>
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
class MarkupNode {
public:
    // Levels of nesting below the top that the XML, binary and JSON readers
    // accept. Deeper input is refused (the read answers false) instead of
    // exhausting the stack.
    static constexpr int kMaxDepth = 512;
    // The binary form stores a string's byte count in 24 bits.
    static constexpr size_t kMaxBinaryString = 0xFFFFFF;

    MarkupNode() = default;
    explicit MarkupNode(std::string name, std::string value = {});
    // Copies are deep; moves keep the children's storage.
    MarkupNode(const MarkupNode& other);
    MarkupNode& operator=(const MarkupNode& other);
    MarkupNode(MarkupNode&&) noexcept = default;
    MarkupNode& operator=(MarkupNode&&) noexcept = default;
    ~MarkupNode() = default;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Value() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }
    const std::string& Comment() const { return comment_ ? *comment_ : EmptyText(); }
    void SetComment(std::string comment);

    size_t ChildCount() const { return children_.size(); }
    MarkupNode& ChildAt(size_t index) { return children_[index]; }
    const MarkupNode& ChildAt(size_t index) const { return children_[index]; }
    // Direct access for callers that reserve, append or remove in bulk.
    std::vector<MarkupNode>& Children() { return children_; }
    const std::vector<MarkupNode>& Children() const { return children_; }
    void Reserve(size_t count) { children_.reserve(count); }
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
    int Cursor() const { return cursor_; }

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
    struct Reader;

    bool ReadFrom(std::string_view data, size_t* position, bool (MarkupNode::*parse)(Reader&));
    bool ParseXmlAt(Reader& reader);
    bool ReadTag(Reader& reader, std::string_view& tag, bool& opening);
    bool ParseBinaryAt(Reader& reader);
    bool WriteBinaryTo(std::string& out, bool utf8) const;
    static const std::string& EmptyText();
    std::string& CommentText();

    std::string name_;
    std::string value_;
    std::vector<MarkupNode> children_;
    // Few nodes carry a comment, and replies hold millions of nodes: it
    // lives apart, allocated when first set, to keep every node small.
    std::unique_ptr<std::string> comment_;
    int32_t cursor_ = -1;
};

// '&', '<' and '>' as entities; quotes are kept.
std::string XmlEscape(std::string_view text);
// &lt; &gt; &amp; back to their characters; nothing else is recognised.
std::string XmlUnescape(std::string_view text);
