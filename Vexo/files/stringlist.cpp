/*
 * Converts a list of lines to and from plain text and a counted binary form. The binary code sees
 * only read and write functions; the FileHandle overloads wrap an open file in such a function and
 * call the same code. ReadBinary and WriteBinary leave the single lines to ReadCString and
 * WriteCString, so both directions agree on the closing NUL.
 */
#include "Vexo/files/stringlist.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <cstring>

// With dropLineBreaks, "a\r\n\nb" gives "a", "" and "b"; without it, "a\n", "\n" and "b".
void StringList::SetText(const std::string& text, bool dropLineBreaks)
{
    lines_.clear();
    const char* p = text.c_str();
    std::string line;
    for (; *p; ++p) {
        const char c = *p;
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!dropLineBreaks) line += c;
        lines_.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is cleared before it collects the
        // next line.
        line.clear();
    }
    if (!line.empty()) lines_.push_back(std::move(line));
}

std::string StringList::GetText(bool insertLineBreaks) const
{
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Lines that kept their line feeds need insertLineBreaks false, or each break between
        // lines comes out double.
        if (insertLineBreaks && i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

bool StringList::ReadBinary(StringList& list, const ReadFn& read)
{
    list.lines_.clear();
    unsigned char bytes[4] = {};
    if (read(bytes, sizeof bytes) != sizeof bytes) return false;
    // The bytes 01 02 00 00 give 1 + 512 = 513. The top byte is cast first because shifting a
    // promoted int by 24 could reach the sign bit.
    const uint32_t count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // The count comes from the file: lines are added one by one as their
    // bytes arrive, never made ahead for a count the data cannot back.
    for (uint32_t i = 0; i < count; ++i) {
        std::string line;
        const bool ended = ReadCString(line, read);
        if (!ended) {
            // A cut-off line is kept only if some of its bytes arrived; otherwise the list would
            // gain an empty line the data does not hold.
            if (!line.empty()) list.lines_.push_back(std::move(line));
            return false;
        }
        list.lines_.push_back(std::move(line));
    }
    return true;
}

bool StringList::WriteBinary(const StringList& list, const WriteFn& write)
{
    const auto count = static_cast<uint32_t>(list.lines_.size());
    const unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                    static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    bool ok = write(bytes, sizeof bytes) == sizeof bytes;
    // The write comes before "&& ok", so the remaining lines are still attempted after a failure
    // while the result stays false.
    for (const std::string& line : list.lines_)
        ok = WriteCString(line, write) && ok;
    return ok;
}

bool ReadCString(std::string& text, const StringList::ReadFn& read)
{
    text.clear();
    for (;;) {
        char c = 0;
        if (read(&c, 1) != 1) return false;
        if (c == '\0') return true;
        text += c;
    }
}

// Stopping at the first NUL keeps one string per entry; bytes after it would be read back as a
// further line.
bool WriteCString(const std::string& text, const StringList::WriteFn& write)
{
    // c_str() holds the NUL that ends the written text.
    const size_t length = std::strlen(text.c_str()) + 1;
    return write(text.c_str(), length) == length;
}

StringList::ReadFn StringList::FileSource(FileHandle* file)
{
    // The file system is fetched once and captured, so all transfers go to the same one even if
    // the current one changes meanwhile. The function does not close the file, which must stay
    // open while it is used.
    IFileSystem* fs = FileSystem::Get();
    return [fs, file](void* buffer, size_t size) { return fs->Read(buffer, 1, size, file); };
}

StringList::WriteFn StringList::FileSink(FileHandle* file)
{
    IFileSystem* fs = FileSystem::Get();
    return [fs, file](const void* buffer, size_t size) { return fs->Write(buffer, 1, size, file); };
}

bool StringList::ReadBinary(StringList& list, FileHandle* file) { return ReadBinary(list, FileSource(file)); }

bool StringList::WriteBinary(const StringList& list, FileHandle* file) { return WriteBinary(list, FileSink(file)); }

bool ReadCString(std::string& text, FileHandle* file) { return ReadCString(text, StringList::FileSource(file)); }

bool WriteCString(const std::string& text, FileHandle* file) { return WriteCString(text, StringList::FileSink(file)); }
