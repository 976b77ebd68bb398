#pragma once
#include "Vexo/markup/markupnode.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// JSON reader and writer bound to a MarkupNode tree.
//
// Reading turns an object's members into children named after their keys and
// an array's elements into repeated children that all bear the array's key
// (nameless at the top of a document or inside another array); every scalar
// becomes the text of a node's value, and a null member leaves no child. The
// reader is lenient: commas count as blanks and unquoted words are taken as
// they come. It appends to the node and never clears it, so bind a fresh or
// emptied node.
//
// Writing is compact and writes every scalar as a JSON string. A node is
// written as an array element when a sibling shares its name, when it has no
// name, or when its comment is not empty (callers write "array" there to send
// an array of one element, and with an empty value an empty array). A node
// whose children are all nameless holds an array: a one-row table read from
// {"Data":[[...]]} writes back the same way, and a nameless root holding one
// is written as that array. Nameless elements among named members go under
// the empty key. An empty tree is written as [], which reads back empty.
// What the reader makes is thus written as valid JSON that reads back to
// the same tree, save that members sharing a key come out together.
class JsonDocument {
public:
    // The node is not owned and must outlive the document.
    explicit JsonDocument(MarkupNode* node) : node_(node) {}

    // Reads one object or array from the text at *position (0 when null)
    // into the node; *position receives where the reading stopped. False for
    // text that starts with neither '{' nor '[', an empty object, an object
    // whose last member has no readable value, text that ends before its
    // structures are closed, and nesting deeper than MarkupNode::kMaxDepth.
    // What was read before a fault stays in the node.
    bool Parse(const std::string& text, size_t* position = nullptr);
    // The same from the stream's current position, which ends where the
    // reading stopped.
    bool Read(std::istream& in);
    // Appends the node as JSON text; depth is 0 for a whole document. The
    // tree is left untouched (cursors included).
    void Write(std::string& out, int depth = 0) const;
    void Write(std::ostream& out, int depth = 0) const;
    // Reads and parses a whole file through the current file system. False
    // only when it cannot be opened or its text does not decode; the parse
    // result itself is not reported.
    bool LoadFile(const std::string& path);

private:
    struct Reader;

    // shape: an object read just before this one, whose keys this one may
    // share; null when there is none.
    bool ParseAt(Reader& reader, const MarkupNode* shape);
    // name: the key every element bears.
    bool ParseArray(Reader& reader, const MarkupNode::SharedName& name);
    // Appends a child bearing the name, with raw as its value (escapes
    // resolved when unescape is set).
    MarkupNode& AddElement(MarkupNode::SharedName&& name, std::string_view raw, bool unescape);
    // The same sharing the name uncounted: *lent counts the shares for one
    // RetainLent on the name.
    MarkupNode& AddElement(const MarkupNode::SharedName& name, uint32_t* lent, std::string_view raw, bool unescape);
    MarkupNode& AddChildValue(std::string_view raw, bool unescape);
    // element: the node is an element of an array.
    bool ParseNested(Reader& reader, MarkupNode& node, bool array, const MarkupNode* shape, bool element) const;
    // A row of a few plain scalars ([1,"a",2.5]) read into node, the
    // array's element, in one pass; false, with nothing read or made, for
    // anything else, which ParseNested then reads.
    bool ReadRow(Reader& reader, MarkupNode& node);
    bool Expect(Reader& reader, char c) const;
    // escaped: whether raw holds a backslash (the quoted text may need
    // JsonUnescape); plain text is used as it stands.
    bool ReadString(Reader& reader, std::string_view& raw, bool& escaped) const;
    bool ReadBare(Reader& reader, std::string_view& word, bool& escaped) const;
    // What comes next, as Reader::Peek answers without moving; or kWord for
    // a short word without a backslash ended by a comma or the closing
    // character, read into word, the reader past it and that comma.
    static constexpr int kWord = 256;
    int Next(Reader& reader, size_t& stop, std::string_view& word) const;
    void CheckClosed(Reader& reader, char c) const;
    void MakeRoom(size_t count);
    // The node's children, its block made in the arena on first use.
    MarkupNode::ChildList& Kids() { return kids_ ? *kids_ : MakeKids(); }
    MarkupNode::ChildList& MakeKids();
    bool ArenaHeld() { return viewsHeld_ >= 0 ? viewsHeld_ > 0 : FindArenaHeld(); }
    bool FindArenaHeld();
    // Whether a child read into the arena holds nothing its destructor must
    // give back: its value inline or a view, its name lent or none, and no
    // block or a lent one marked untouched.
    static bool OwnsNothing(const MarkupNode& child);
    // Marks the node's block untouched when this reader made it and every
    // child it made owns nothing, so that dropping it skips the walk.
    void MarkUntouched();

    MarkupNode* node_ = nullptr;
    // Where the nodes being read are made; null outside Parse.
    NodeArena* arena_ = nullptr;
    // Whether the node's children storage holds the arena, so values may
    // stay there as views and names lent; -1 until first asked.
    int viewsHeld_ = -1;
    MarkupNode::ChildList* kids_ = nullptr;
    // Where bytes of the text being read stop being readable: its end,
    // past the terminating NUL.
    const char* readable_ = nullptr;
    // Whether the node's block is made lent (it lies in children storage
    // holding the arena).
    bool lentBlock_ = false;
    // The closing character of the structure being read; it stops the
    // search for the next token.
    char closing_ = ',';
    // Whether the node had no block before this reading (its block holds
    // only what was read).
    bool freshBlock_ = false;
    // Whether every child made so far owns nothing (OwnsNothing).
    bool ownsNothing_ = true;
    // Whether the node is an element of an array: the objects after it may
    // share its keys.
    bool element_ = false;
};

// Escapes backslash, double quote, '/', BS, FF, LF, CR and TAB with a
// backslash, and every other byte below 20 (NUL included) as \u00XX. A byte
// of 80..FF that is not part of a well-formed UTF-8 character (over-long
// forms, encoded surrogates and leads past U+10FFFF are not) is written as
// \uDC80..\uDCFF, which JsonUnescape turns back into the byte; every other
// byte is kept, so UTF-8 text goes out unchanged and the result is UTF-8.
std::string JsonEscape(std::string_view text);
// Escapes only the eight characters above with a backslash and keeps every
// other byte as it stands (control bytes and bytes that are not UTF-8 too):
// the rule of texts built by hand for services that decode them and
// recompute a checksum over what they decoded.
std::string JsonEscapeTable(std::string_view text);
// Resolves the escapes above and \uXXXX groups (a surrogate pair gives one
// character, an unpaired high one U+FFFD, \u0000 a NUL byte, a lone
// \uDC80..\uDCFF the byte 80..FF); any other lone low surrogate's group and
// anything else after a backslash are left as they stand.
std::string JsonUnescape(std::string_view text);
