/*
 * Indexes a zip archive by walking its local headers, then serves its entries through the
 * IFileSystem calls while other paths go to the base class's disk functions. A mount builds the
 * index aside and swaps it in, and only after that can a path resolve to an entry. Opening for
 * reading resolves the path against the calling thread's current directory, lower-cases it and
 * looks it up, with the disk as the fallback. Later calls on a handle first look it up in two
 * tables under one lock to decide who serves it. An entry handle owns its stream and a copy of its
 * header, and inflates or copies the whole entry at the first read.
 */
#include "Vexo/files/zipfilesystem.h"

#include "Vexo/base/asciicase.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/path.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The signatures are written as Get32 yields them from little-endian bytes, so 0x04034B50 stands
// in the archive as 50 4B 03 04.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
// The header sizes cover the fixed part only; names, extra data and comments of variable length
// follow and must be added to find the next record.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr uint16_t kFlagDataDescriptor = 1 << 3;
constexpr uint16_t kZip64ExtraId = 0x0001;
// A 32-bit field with this value is not a size or an offset but a sign that the real one is in the
// zip64 extra field.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr size_t kInflateChunk = 16384;
// Deflate cannot expand one input byte into more than 1032 output bytes; an
// entry that claims more than its compressed bytes can give is refused
// before anything is allocated for it.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Added to the ratio bound so that very small inputs are not refused: 10 compressed bytes may
// claim up to 10 * 1032 + 1024 = 11344 bytes.
constexpr uint64_t kDeflateSlack = 1024;

// unique_ptr does not call its deleter for null, so the result of a failed fopen can be wrapped
// first and tested afterwards.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Joins single bytes, low byte first, so the result depends neither on the host's byte order nor
// on the alignment of p. The bytes 50 4B give 0x4B50.
uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Get32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Advances the stream by the four bytes it reads, so the caller continues at offset 4 of the
// header. On a short read signature keeps its old value.
bool ReadSignature(FILE* file, uint32_t& signature)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    signature = Get32(bytes);
    return true;
}

// -1 when the size cannot be found.
int64_t FileSize(FILE* file)
{
    // Leaves the stream at its end, so callers must seek before they read again.
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return ftello(file);
}

uint64_t Get64(const unsigned char* p)
{
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

// All or nothing: a short read counts as failure. Seeking past the end may succeed, and it is then
// the read that fails. The stream position is moved in either case.
bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t size)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

// Sizes (and the local header's offset) of one entry. Fields that do not fit
// 32 bits hold 0xFFFFFFFF and live in the zip64 extra field, in this order,
// each present only when its 32-bit field is so marked.
struct EntrySizes {
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint64_t localOffset = 0;
    uint32_t crc32 = 0;
    bool zip64 = false;
};

// False when a marked field has no value in the extra data.
bool ReadZip64Extra(const unsigned char* extra, size_t length, EntrySizes& sizes, bool offsetMarked)
{
    // The marks are noted before anything is replaced, because take overwrites the very fields
    // they are derived from.
    const bool usizeMarked = sizes.uncompressed == kZip64Marker;
    const bool csizeMarked = sizes.compressed == kZip64Marker;
    if (!usizeMarked && !csizeMarked && !offsetMarked)
        return true;
    // Walks records made of a 2-byte id, a 2-byte size and that many bytes of data. A record that
    // runs past the extra data ends the search, and since some field is marked at this point, that
    // means failure.
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t id = Get16(extra + at);
        const size_t size = Get16(extra + at + 2);
        const unsigned char* field = extra + at + 4;
        if (at + 4 + size > length)
            break;
        at += 4 + size;
        if (id != kZip64ExtraId)
            continue;
        size_t used = 0;
        // Consumes the next 8 bytes of the record. Only marked fields take a value, so the order
        // of the calls below matters: uncompressed size, compressed size, offset. With only the
        // compressed size marked, its value is at byte 0; with both sizes marked it is at byte 8.
        auto take = [&](uint64_t& value) {
            if (used + 8 > size)
                return false;
            value = Get64(field + used);
            used += 8;
            return true;
        };
        if (usizeMarked && !take(sizes.uncompressed))
            return false;
        if (csizeMarked && !take(sizes.compressed))
            return false;
        if (offsetMarked && !take(sizes.localOffset))
            return false;
        sizes.zip64 = true;
        return true;
    }
    return false;
}

// Where the next header starts after a data descriptor at offset: CRC-32
// and the two sizes (8 bytes each when the entry is zip64), after an optional
// signature. Writers differ, so of the possible forms the one followed by a
// header signature wins.
uint64_t SkipDataDescriptor(FILE* file, int64_t fileSize, uint64_t offset, bool zip64)
{
    unsigned char mark[4];
    // Without a signature the descriptor starts directly with its CRC-32, and start stays at
    // offset.
    const bool signature = ReadAt(file, offset, mark, sizeof mark) && Get32(mark) == kDataDescriptorSignature;
    const uint64_t body = zip64 ? 20 : 12;
    const uint64_t other = zip64 ? 12 : 20;
    const uint64_t start = offset + (signature ? 4 : 0);
    // The width suggested by zip64 is tried first, then the other. For a signed descriptor at 1000
    // without zip64, start is 1004 and the candidates are 1016 and 1024. Ending exactly at the end
    // of the file also counts as a match.
    for (uint64_t size : {body, other}) {
        const uint64_t next = start + size;
        if (next == static_cast<uint64_t>(fileSize))
            return next;
        if (ReadAt(file, next, mark, sizeof mark) &&
            (Get32(mark) == kLocalHeaderSignature || Get32(mark) == kCentralHeaderSignature))
            return next;
    }
    // Neither form was confirmed, so the expected width is used; the caller's walk then ends there
    // unless it finds a local header.
    return start + body;
}

// The central directory's sizes by local header offset, for entries whose
// local headers leave them out (bit 3: sizes after the data). Empty when the
// archive has no readable directory.
std::map<uint64_t, EntrySizes> ReadCentralDirectory(FILE* file, int64_t fileSize)
{
    std::map<uint64_t, EntrySizes> result;
    if (fileSize < static_cast<int64_t>(kEndOfDirectorySize))
        return result;
    // The end record is the last thing in the file but for a comment of up to 64 KiB.
    const uint64_t tailSize = std::min<uint64_t>(static_cast<uint64_t>(fileSize), kEndOfDirectorySize + 0xFFFF);
    // tailSize is never more than the file size, so this cannot wrap; a short file is searched
    // from offset 0.
    const uint64_t tailStart = static_cast<uint64_t>(fileSize) - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(file, tailStart, tail.data(), tail.size()))
        return result;
    size_t end = std::string::npos;
    // Searches backwards, so the last signature in the file is taken. The decrement comes before
    // the body: with a 100-byte tail, at starts at 79 and the first offset tested is 78, the last
    // place where a 22-byte record fits.
    for (size_t at = tail.size() - kEndOfDirectorySize + 1; at-- > 0;) {
        if (Get32(&tail[at]) == kEndOfDirectorySignature) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return result;
    uint64_t count = Get16(&tail[end + 10]);
    uint64_t directorySize = Get32(&tail[end + 12]);
    uint64_t directoryOffset = Get32(&tail[end + 16]);
    const uint64_t endOffset = tailStart + end;
    // A zip64 archive has a locator directly before the end record, and it holds the offset of a
    // larger record with 64-bit fields. When both signatures match, those fields replace the
    // narrow ones; otherwise the values already read stand.
    if (endOffset >= kZip64LocatorSize) {
        unsigned char locator[kZip64LocatorSize];
        unsigned char record[kZip64EndSize];
        if (ReadAt(file, endOffset - kZip64LocatorSize, locator, sizeof locator) &&
            Get32(locator) == kZip64LocatorSignature && ReadAt(file, Get64(locator + 8), record, sizeof record) &&
            Get32(record) == kZip64EndSignature) {
            count = Get64(record + 32);
            directorySize = Get64(record + 40);
            directoryOffset = Get64(record + 48);
        }
    }
    // Each entry takes at least a fixed header; the directory lies before the end record.
    if (directoryOffset > endOffset || directorySize > endOffset - directoryOffset ||
        count > directorySize / kCentralHeaderSize)
        return result;
    // Allocated only after the checks above, which keep directorySize within the bytes before the
    // end record. They compare by subtraction and division because sums or products of 64-bit
    // values from the archive could wrap.
    std::vector<unsigned char> directory(static_cast<size_t>(directorySize));
    if (!ReadAt(file, directoryOffset, directory.data(), directory.size()))
        return result;
    size_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Any malformed record discards the whole result rather than keeping part of it, so the
        // caller treats the archive as having no directory.
        if (at + kCentralHeaderSize > directory.size() || Get32(&directory[at]) != kCentralHeaderSignature)
            return {};
        const unsigned char* header = &directory[at];
        const size_t nameLength = Get16(header + 28);
        const size_t extraLength = Get16(header + 30);
        const size_t commentLength = Get16(header + 32);
        // Added up before the extra data is touched, so the name, extra data and comment are known
        // to lie inside the buffer when ReadZip64Extra gets its pointer.
        const size_t next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return {};
        EntrySizes sizes;
        sizes.crc32 = Get32(header + 16);
        sizes.compressed = Get32(header + 20);
        sizes.uncompressed = Get32(header + 24);
        sizes.localOffset = Get32(header + 42);
        if (!ReadZip64Extra(header + kCentralHeaderSize + nameLength, extraLength, sizes,
                            sizes.localOffset == kZip64Marker))
            return {};
        // Keyed by the local header's offset because that is what the walk in IndexArchive knows
        // when it needs the sizes. If two records give the same offset, the later one stays.
        result[sizes.localOffset] = sizes;
        at = next;
    }
    return result;
}

} // namespace

// One open entry. It keeps its own copy of the entry's header and its own
// stream on the archive, so it stays readable after a later mount.
class ZipFileSystem::ZipEntryHandle {
public:
    // Takes ownership of the stream and copies info, so nothing here points into the index that a
    // mount replaces.
    ZipEntryHandle(FilePtr archive, const ZipEntryInfo& info) : archive_(std::move(archive)), info_(info) {}

    // The entry's uncompressed bytes, or null when they cannot be had
    // (unknown method, short or corrupt data).
    const unsigned char* Load();
    bool Loaded() const { return data_ != nullptr; }
    uint32_t Size() const { return info_.uncompressedSize; }
    uint32_t Left() const { return info_.uncompressedSize - position; }

    // Offset of the next byte to read, kept between 0 and Size(); Left() subtracts unsigned values
    // and would wrap if it went beyond.
    uint32_t position = 0;

private:
    bool LoadStored(int64_t available);
    bool LoadDeflated(int64_t available);

    FilePtr archive_;
    ZipEntryInfo info_;
    std::unique_ptr<unsigned char[]> data_;
    // Set once a load has failed, so that later reads return at once instead of reading the
    // archive again.
    bool failed_ = false;
};

const unsigned char* ZipFileSystem::ZipEntryHandle::Load()
{
    if (data_)
        return data_.get();
    if (failed_ || info_.uncompressedSize == 0)
        return nullptr;
    int64_t fileSize = FileSize(archive_.get());
    // FileSize left the stream at its end, so it is placed at the data here for both loaders. A
    // size of -1 fails the first comparison, and available is then not used.
    bool ok = fileSize >= info_.dataOffset && fseeko(archive_.get(), info_.dataOffset, SEEK_SET) == 0;
    int64_t available = fileSize - info_.dataOffset;
    if (ok && info_.method == kMethodStored)
        ok = LoadStored(available);
    else if (ok && info_.method == kMethodDeflated)
        ok = LoadDeflated(available);
    else
        ok = false;
    if (!ok) {
        // Never hand out part of an entry; and do not try again at every read.
        data_.reset();
        failed_ = true;
        return nullptr;
    }
    return data_.get();
}

bool ZipFileSystem::ZipEntryHandle::LoadStored(int64_t available)
{
    const uint32_t size = info_.uncompressedSize;
    if (size > available)
        return false;
    // The buffer is in place before the bytes are known to be complete; on a short read Load drops
    // it again, so Loaded() stays false.
    data_.reset(new unsigned char[size]);
    return std::fread(data_.get(), 1, size, archive_.get()) == size;
}

bool ZipFileSystem::ZipEntryHandle::LoadDeflated(int64_t available)
{
    const uint32_t size = info_.uncompressedSize;
    // The input is limited both by what the header states and by what the file still holds, so the
    // loop below does not read into the next entry.
    uint64_t input = std::min<uint64_t>(info_.compressedSize, static_cast<uint64_t>(available));
    if (size > input * kMaxDeflateRatio + kDeflateSlack)
        return false;

    z_stream stream{};
    // Negative window bits select raw deflate, the form zip entries use; a positive value would
    // make zlib expect its own header and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    data_.reset(new unsigned char[size]);
    stream.next_out = data_.get();
    stream.avail_out = size;
    unsigned char chunk[kInflateChunk];
    bool broken = false;
    // Runs until the output is full, the input ends or zlib stops. Input is refilled only when the
    // previous chunk is used up, and running out of it leaves avail_out above zero, which the
    // final test turns into failure.
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, input));
            size_t got = want ? std::fread(chunk, 1, want, archive_.get()) : 0;
            if (got == 0)
                break;
            input -= got;
            stream.next_in = chunk;
            stream.avail_in = static_cast<uInt>(got);
        }
        int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with input and room left means no progress is possible.
        if (result != Z_OK) {
            broken = true;
            break;
        }
    }
    inflateEnd(&stream);
    // Complete only when every promised byte came out; a stream that ends
    // early is as corrupt as one zlib rejects.
    return !broken && stream.avail_out == 0;
}

ZipFileSystem::ZipFileSystem() = default;

ZipFileSystem::~ZipFileSystem()
{
    // Steps down only if this object is still the current file system; another one installed since
    // then stays in place.
    if (FileSystem::Get() == this)
        FileSystem::Reset();
    // Names the base class's Close so that diskHandles_ is not changed while it is being walked.
    // Entry handles need no loop, since their table owns them.
    for (FileHandle* file : diskHandles_)
        IFileSystem::Close(file);
}

ZipFileSystem& ZipFileSystem::Instance()
{
    static ZipFileSystem instance;
    return instance;
}

int ZipFileSystem::Mount(const char* archive, const char* prefix, const char* tempDirectory)
{
    ZipFileSystem& fs = Instance();
    // The file system is installed only after a successful mount, so on failure the current one
    // goes on serving.
    if (!fs.MountArchive(archive, prefix, tempDirectory))
        return 0;
    FileSystem::Set(&fs);
    return 1;
}

bool ZipFileSystem::MountArchive(const char* archive, const char* prefix, const char* tempDirectory)
{
    if (!archive)
        return false;
    // Built aside, so a failed mount leaves the earlier index as it was.
    std::map<std::string, ZipEntryInfo> entries;
    if (!IndexArchive(archive, entries))
        return false;
    // Destroys the earlier index, and with it whatever pointers FindEntry has returned.
    entries_ = std::move(entries);
    archivePath_ = archive;
    if (prefix)
        prefix_ = prefix;
    if (tempDirectory)
        tempDirectory_ = tempDirectory;
    // Directories set under the earlier mount are forgotten in every thread, so each one starts at
    // the new prefix.
    currentDirectory_.ResetAll();
    // Gives the prefix a slash at both ends, as the comparisons in IsDiskPath and the keys need.
    // "media" becomes "/media/", and a prefix that was never set becomes "/".
    prefix_ = NormaliseDirectory(prefix_);
    if (prefix_.empty() || prefix_[0] != '/')
        prefix_.insert(0, "/");
    return true;
}

bool ZipFileSystem::IndexArchive(const std::string& archive, std::map<std::string, ZipEntryInfo>& entries)
{
    FilePtr file(std::fopen(archive.c_str(), "rb"));
    if (!file)
        return false;
    const int64_t fileSize = FileSize(file.get());
    if (fileSize < 0)
        return false;
    entries.clear();
    // Read lazily: only entries written as a stream (bit 3) need it.
    bool directoryRead = false;
    std::map<uint64_t, EntrySizes> directory;

    uint64_t headerOffset = 0;
    uint32_t signature = 0;
    // Seeks on every pass because reading the directory or a descriptor moves the stream. The walk
    // ends normally at the first signature that is not a local header's, usually the start of the
    // central directory.
    while (fseeko(file.get(), static_cast<off_t>(headerOffset), SEEK_SET) == 0 &&
           ReadSignature(file.get(), signature) && signature == kLocalHeaderSignature) {
        unsigned char header[kLocalHeaderSize];
        // The signature is already consumed, so reading resumes at byte 4 and the offsets below
        // count from the start of the header. The first four bytes of the buffer are not filled
        // in.
        if (std::fread(header + 4, 1, kLocalHeaderSize - 4, file.get()) != kLocalHeaderSize - 4)
            break;
        ZipEntryInfo info;
        info.signature = signature;
        info.versionNeeded = Get16(header + 4);
        info.flags = Get16(header + 6);
        info.method = Get16(header + 8);
        info.modified = Get32(header + 10);
        info.crc32 = Get32(header + 14);
        info.nameLength = Get16(header + 26);
        info.extraLength = Get16(header + 28);
        EntrySizes sizes;
        sizes.compressed = Get32(header + 18);
        sizes.uncompressed = Get32(header + 22);
        sizes.localOffset = headerOffset;

        std::string name(info.nameLength, '\0');
        if (info.nameLength && std::fread(&name[0], 1, name.size(), file.get()) != name.size())
            break;
        std::vector<unsigned char> extra(info.extraLength);
        if (info.extraLength && std::fread(extra.data(), 1, extra.size(), file.get()) != extra.size())
            break;
        // The key uses the name only up to a NUL, but the data offset further down still counts
        // the full nameLength.
        info.name = name.c_str(); // up to a NUL it may hold
        std::string key = info.name;
        // Keys are absolute, like the paths Open builds: "media/a.txt" is stored as
        // "/media/a.txt".
        if (key.empty() || key[0] != '/')
            key.insert(0, "/");

        // Sizes too large for the header are in its zip64 extra field.
        if (!ReadZip64Extra(extra.data(), extra.size(), sizes, false))
            break;
        const bool streamed = (info.flags & kFlagDataDescriptor) != 0;
        if (streamed) {
            // The header's sizes may be zeros; the directory has the real ones.
            if (!directoryRead) {
                // Moves the stream, which is harmless here because this entry's header, name and
                // extra data are already in memory.
                directory = ReadCentralDirectory(file.get(), fileSize);
                directoryRead = true;
            }
            auto it = directory.find(headerOffset);
            if (it != directory.end()) {
                sizes.compressed = it->second.compressed;
                sizes.uncompressed = it->second.uncompressed;
                info.crc32 = it->second.crc32;
            } else if (sizes.compressed == 0) {
                // Without a directory the end of this entry's data is unknown:
                // the walk stops rather than index an entry that reads empty.
                break;
            }
        }

        // For a header at 0 with a 5-byte name and no extra data, the data starts at 35; with 100
        // compressed bytes it ends at 135.
        const uint64_t dataOffset = headerOffset + kLocalHeaderSize + info.nameLength + info.extraLength;
        // This sum can wrap for a huge 64-bit size, which is why the compressed size is also
        // compared with the file size on its own.
        const uint64_t dataEnd = dataOffset + sizes.compressed;
        // Sizes are untrusted: an entry whose data the archive does not hold
        // ends the walk (a truncated archive keeps the entries before it).
        if (dataOffset > UINT32_MAX || sizes.compressed > static_cast<uint64_t>(fileSize) ||
            dataEnd > static_cast<uint64_t>(fileSize))
            break;
        // Entries that cannot be held in memory are passed over.
        if (sizes.uncompressed != 0 && sizes.uncompressed <= UINT32_MAX && sizes.compressed <= UINT32_MAX) {
            info.compressedSize = static_cast<uint32_t>(sizes.compressed);
            info.uncompressedSize = static_cast<uint32_t>(sizes.uncompressed);
            info.dataOffset = static_cast<uint32_t>(dataOffset);
            // A later entry with the same name replaces the earlier one. info is moved from here,
            // so the rest of the pass uses only sizes, streamed and the offsets.
            entries[key] = std::move(info);
        }

        // Also done for entries that were not indexed, such as folders, so that the walk gets past
        // them.
        headerOffset = dataEnd;
        if (streamed)
            headerOffset = SkipDataDescriptor(file.get(), fileSize, dataEnd, sizes.zip64);
        if (headerOffset > static_cast<uint64_t>(fileSize))
            break;
    }
    return !entries.empty();
}

FileHandle* ZipFileSystem::OpenEntry(const std::string& key)
{
    const ZipEntryInfo* info = FindEntry(key);
    if (!info)
        return nullptr;
    FilePtr archive(std::fopen(archivePath_.c_str(), "rb"));
    if (!archive)
        return nullptr;
    auto entry = std::make_unique<ZipEntryHandle>(std::move(archive), *info);
    // The address serves as the opaque handle. It is taken before ownership moves into the table
    // and does not change there, because the table holds the pointer and not the object.
    FileHandle* handle = reinterpret_cast<FileHandle*>(entry.get());
    CS_Lock::Guard guard(lock_);
    entryHandles_.emplace(handle, std::move(entry));
    return handle;
}

// The pointer is into the index and holds only until the next successful mount. The key must match
// exactly, with its leading slash.
const ZipFileSystem::ZipEntryInfo* ZipFileSystem::FindEntry(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ZipFileSystem::EntryKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_)
        keys.push_back(entry.first);
    return keys;
}

std::string ZipFileSystem::CurrentDirectory() const
{
    std::string directory = currentDirectory_.Get();
    return directory.empty() ? prefix_ : directory;
}

bool ZipFileSystem::IsDiskPath(const std::string& path) const
{
    // The path must be longer than the temporary directory, so the directory's own name does not
    // match here. The comparison is case-sensitive and uses the text as it was passed to the
    // mount.
    if (!tempDirectory_.empty() && path.size() > tempDirectory_.size() &&
        path.compare(0, tempDirectory_.size(), tempDirectory_) == 0)
        return true;
    // A relative path is not a disk path at this point; Open tries it in the index first.
    if (path.empty() || path[0] != '/')
        return false;
    // An absolute path shorter than the prefix cannot lie under it: with "/media/" mounted,
    // "/media" goes to the disk.
    if (path.size() < prefix_.size())
        return true;
    return path.compare(0, prefix_.size(), prefix_) != 0;
}

std::string ZipFileSystem::NormaliseDirectory(const std::string& text)
{
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    if (!result.empty() && result.back() != '/')
        result += '/';
    // The drive is cut after the slash is added, so "c:" becomes "c:/" and then "/", while
    // "c:media" becomes the relative "media/".
    size_t colon = result.find(':');
    if (colon != std::string::npos)
        result.erase(0, colon + 1);
    return result;
}

std::string ZipFileSystem::ResolvePath(const std::string& base, const std::string& relative)
{
    // Normalising ends the text with a slash, so a final ".." is also followed by one and the
    // erase of three characters below removes the whole step.
    std::string rest = NormaliseDirectory(relative);
    if (!rest.empty() && rest[0] == '/')
        return rest;
    std::string result(base);
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    size_t dots;
    // Each step drops the last folder of result and one "../" of rest. Base "/media/levels/" with
    // "../sounds" leaves "/media" and "sounds/", which join as "/media/sounds/". A climb beyond
    // the top returns base unchanged.
    while (rest.size() >= 2 && (dots = rest.find("..")) != std::string::npos) {
        size_t cut = result.rfind('/');
        if (cut == std::string::npos)
            return base;
        result.erase(cut);
        rest.erase(dots, 3);
    }
    // Climbing to the top of an absolute path leaves its root.
    if (result.empty() && !base.empty() && base[0] == '/')
        result = "/";
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result + rest;
}

FileHandle* ZipFileSystem::Open(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    const std::string text(path);
    // Only modes that begin with 'r' look in the index, since entries cannot be written; all
    // others go straight to the disk.
    if (!IsDiskPath(text) && mode[0] == 'r') {
        std::string directory;
        std::string file;
        Path::Split(text, directory, file);
        // "/a.txt" lies in the root, not in the current directory.
        if (directory.empty() && text[0] == '/')
            directory = "/";
        // With "/media/" as the current directory, "Maps/A.bin" is looked up as
        // "/media/maps/a.bin". If the index has no such entry, the disk gets the path exactly as
        // the caller wrote it.
        if (FileHandle* entry = OpenEntry(AsciiLower(ResolvePath(CurrentDirectory(), directory) + file)))
            return entry;
    }
    return OpenDisk(path, mode);
}

FileHandle* ZipFileSystem::OpenDisk(const char* path, const char* mode)
{
    // Calls the base class by name; the virtual Open would lead back here.
    FileHandle* file = IFileSystem::Open(path, mode);
    if (!file)
        return nullptr;
    CS_Lock::Guard guard(lock_);
    // Recorded so that Classify can tell this handle from an entry's; a handle found in neither
    // table is Foreign and is not passed to the disk.
    diskHandles_.insert(file);
    return file;
}

// Decides who serves a handle; entry is non-null only for HandleKind::Entry. The pointer is used
// after the lock is released, so a caller must not close a handle while another thread is still
// using it.
ZipFileSystem::HandleKind ZipFileSystem::Classify(FileHandle* file, ZipEntryHandle*& entry) const
{
    entry = nullptr;
    if (!file)
        return HandleKind::Foreign;
    CS_Lock::Guard guard(lock_);
    if (diskHandles_.count(file))
        return HandleKind::Disk;
    auto it = entryHandles_.find(file);
    if (it == entryHandles_.end())
        return HandleKind::Foreign;
    entry = it->second.get();
    return HandleKind::Entry;
}

long ZipFileSystem::Tell(FileHandle* file)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::Tell(file);
    case HandleKind::Entry: return static_cast<long>(entry->position);
    case HandleKind::Foreign: break;
    }
    return -1;
}

int ZipFileSystem::Seek(FileHandle* file, long offset, int origin)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::Seek(file, offset, origin);
    case HandleKind::Entry: break;
    case HandleKind::Foreign: return -1;
    }
    // Computed in 64 bits so that adding the offset to a 32-bit position does not wrap and a
    // negative target can be seen. For a 100-byte entry, origin 2 with offset -10 gives 90.
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(entry->position) + offset; break;
    case 2: target = static_cast<int64_t>(entry->Size()) + offset; break;
    default: return -1;
    }
    // The end itself is allowed, and reads there return nothing. A refused target leaves the
    // position as it was.
    if (target < 0 || target > entry->Size())
        return -1;
    entry->position = static_cast<uint32_t>(target);
    return 0;
}

size_t ZipFileSystem::Read(void* buffer, size_t size, size_t count, FileHandle* file)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::Read(buffer, size, count, file);
    case HandleKind::Entry: break;
    case HandleKind::Foreign: return 0;
    }
    if (!buffer || size == 0 || count == 0)
        return 0;
    const unsigned char* data = entry->Load();
    if (!data)
        return 0;
    size_t bytes = entry->Left();
    // Dividing avoids an overflow in size * count. With 10 bytes left and elements of 4, a count
    // of 2 copies 8 bytes; a count of 5 copies all 10 and returns 2, so the incomplete last
    // element is consumed as well.
    if (count <= bytes / size)
        bytes = size * count;
    std::memcpy(buffer, data + entry->position, bytes);
    entry->position += static_cast<uint32_t>(bytes);
    return bytes / size;
}

size_t ZipFileSystem::Write(const void* buffer, size_t size, size_t count, FileHandle* file)
{
    ZipEntryHandle* entry;
    if (Classify(file, entry) == HandleKind::Disk)
        return IFileSystem::Write(buffer, size, count, file);
    return 0; // entries are read-only
}

int ZipFileSystem::GetChar(FileHandle* file)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::GetChar(file);
    case HandleKind::Entry: break;
    case HandleKind::Foreign: return -1;
    }
    const unsigned char* data = entry->Load();
    if (!data || entry->Left() == 0)
        return -1;
    return data[entry->position++];
}

char* ZipFileSystem::GetLine(char* buffer, int size, FileHandle* file)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::GetLine(buffer, size, file);
    case HandleKind::Entry: break;
    case HandleKind::Foreign: return nullptr;
    }
    if (!buffer || size <= 0)
        return nullptr;
    // Clearing the whole buffer up front terminates the text wherever the loop stops, as it writes
    // at most size - 1 characters.
    std::memset(buffer, 0, static_cast<size_t>(size));
    const unsigned char* data = entry->Load();
    // As fgets: nothing left is the end, so reading loops terminate.
    if (!data || entry->Left() == 0)
        return nullptr;
    int length = 0;
    // Unlike fgets, the line end is consumed but not stored: "ab\r\n" gives "ab", and a blank line
    // gives an empty text, not null. A line too long for the buffer is continued by the next call:
    // with size 4, "abcdef" comes as "abc" and then "def".
    while (length < size - 1 && entry->Left() > 0) {
        unsigned char c = data[entry->position++];
        if (c == '\n' || c == '\0') {
            if (c == '\n' && length > 0 && buffer[length - 1] == '\r')
                buffer[--length] = '\0';
            break;
        }
        buffer[length++] = static_cast<char>(c);
    }
    return buffer;
}

int ZipFileSystem::PutString(const char* text, FileHandle* file)
{
    ZipEntryHandle* entry;
    if (Classify(file, entry) == HandleKind::Disk)
        return IFileSystem::PutString(text, file);
    return -1; // nothing is written to an entry
}

int ZipFileSystem::Eof(FileHandle* file)
{
    ZipEntryHandle* entry;
    switch (Classify(file, entry)) {
    case HandleKind::Disk: return IFileSystem::Eof(file);
    // Stays 0 until a read has loaded the data, even when a seek has already put the position at
    // the end, and also after a load that failed.
    case HandleKind::Entry: return entry->Loaded() && entry->Left() == 0;
    case HandleKind::Foreign: break;
    }
    return 0;
}

int ZipFileSystem::Close(FileHandle* file)
{
    if (!file)
        return -1;
    // Declared outside the locked block so that the entry's stream and buffer are released after
    // the lock.
    std::unique_ptr<ZipEntryHandle> entry;
    bool disk = false;
    {
        CS_Lock::Guard guard(lock_);
        // Removed from the table before the real close: once closed, the same handle value may be
        // given to another thread's open, and erasing it later would remove that new record. A
        // second Close finds nothing and returns -1.
        disk = diskHandles_.erase(file) != 0;
        auto it = entryHandles_.find(file);
        if (it != entryHandles_.end()) {
            entry = std::move(it->second);
            entryHandles_.erase(it);
        }
    }
    // The file is closed after the lock is released.
    if (disk)
        return IFileSystem::Close(file) == 0 ? 0 : -1;
    return entry ? 0 : -1;
}

int ZipFileSystem::SetCurrentDirectory(const char* path)
{
    if (!path || !*path)
        return 0;
    // Resolved against this thread's present directory, so "levels" set from "/media/" gives
    // "/media/levels/". The index is not consulted, so a folder without entries is accepted too.
    currentDirectory_.Set(ResolvePath(CurrentDirectory(), path));
    return 0;
}

char* ZipFileSystem::GetCurrentDirectory(char* buffer, size_t size)
{
    if (!buffer)
        return nullptr;
    std::strncpy(buffer, CurrentDirectory().c_str(), size);
    return buffer;
}
