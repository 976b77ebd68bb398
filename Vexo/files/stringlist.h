#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FileHandle;

// The lines behind a widget's Lines or Items: a text cut at its line feeds,
// and its binary form in layout-project files (a little-endian 32-bit count,
// then each line followed by one NUL).
//
// The binary operations work on any byte source or sink: a function that
// transfers up to n bytes and returns how many it did. The FileHandle
// overloads read and write an open file of the current file system
// (FileSystem::Get at the moment they run).
class StringList {
public:
    using ReadFn = std::function<size_t(void* buffer, size_t size)>;
    using WriteFn = std::function<size_t(const void* buffer, size_t size)>;

    // Replaces the lines with the text (up to its first NUL, carriage returns
    // removed) cut at each line feed. dropLineBreaks false keeps each line's
    // line feed as its last character. A final line feed gives no empty line.
    void SetText(const std::string& text, bool dropLineBreaks);
    // The lines joined, with a line feed between two lines when asked.
    std::string GetText(bool insertLineBreaks) const;

    // Reads the count and then the lines. Lines are made only for data that
    // is present: when the source ends early the list holds the lines read so
    // far (the last one as far as it went) and the result is false. A count
    // that cannot be read empties the list and gives false.
    static bool ReadBinary(StringList& list, const ReadFn& read);
    static bool WriteBinary(const StringList& list, const WriteFn& write);
    static bool ReadBinary(StringList& list, FileHandle* file);
    static bool WriteBinary(const StringList& list, FileHandle* file);

    // Byte source and sink over an open file of the current file system.
    static ReadFn FileSource(FileHandle* file);
    static WriteFn FileSink(FileHandle* file);

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](size_t index) const { return lines_[index]; }
    std::string& operator[](size_t index) { return lines_[index]; }
    void Add(const std::string& line) { lines_.push_back(line); }
    void Clear() { lines_.clear(); }
    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// NUL-terminated strings in a file. ReadCString reads byte by byte up to and
// including the NUL; true when a NUL ended the string, false when the source
// ended first (the string then holds what was there). WriteCString writes the
// text up to its first NUL and the NUL in one write; true when all went out.
bool ReadCString(std::string& text, const StringList::ReadFn& read);
bool WriteCString(const std::string& text, const StringList::WriteFn& write);
bool ReadCString(std::string& text, FileHandle* file);
bool WriteCString(const std::string& text, FileHandle* file);
