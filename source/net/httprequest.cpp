/*
 * Builds what a request sends and holds what comes back. Callers add name and value pairs and
 * files, or set a complete JSON or XML body; GetBody and GetContentType encode the pairs and files
 * on demand, unless bodyBuilt is already set. Without files or the multipart flag the result is a
 * URL-encoded form, otherwise a multipart body. Files go through a temporary body file where
 * possible, and then the body string stays empty and bodyFile names the data. FreeResult resets
 * the result fields before a new result is stored.
 */
#include "source/net/httprequest.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "Vexo/markup/jsondocument.h"
#include "platform/userdirs.h"
#include "source/frame/atomicfile.h"
#include "source/frame/rtcontext.h"
#include "source/net/imagecache.h"

#include <cstdio>

namespace {

const char kBoundary[] = "------------0x0x0x0x0x0x0x0x";
const char kFormType[] = "application/x-www-form-urlencoded; charset=UTF-8";
const char kJsonType[] = "application/json; charset=UTF-8";
const char kXmlType[] = "text/xml; charset=UTF-8";
const size_t kCopyChunk = 4096;
// Body file names rotate; a name still in use by a request in flight is skipped.
const int kBodyFileNames = 10;

// Shared by all requests and atomic, so that two threads building bodies at once draw different
// numbers.
std::atomic<uint32_t> g_bodyFileCounter{0};

// A quote or line break inside a part header would end it early: they travel
// percent-escaped, as browsers send them.
std::string HeaderSafe(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Prefers the image cache's folder, then the per-user folder; with neither, the bare name is
// relative to the working directory.
std::string BodyFilePath(const std::string& name)
{
    if (!ImageCache::Folder().empty())
        return ImageCache::LocalPath(name);
    std::string folder = UserDirs::PerUserFolder();
    return folder.empty() ? name : UserDirs::Join(folder, name);
}

}  // namespace

// Compacts in place: the write position never passes the read position, so no unread character is
// overwritten.
void StripLineBreaks(std::string& text)
{
    size_t out = 0;
    for (char c : text)
        if (c != '\r' && c != '\n')
            text[out++] = c;
    text.resize(out);
}

// The context is the one current at construction, not at sending; HTTPConnection::LiveRequests
// selects requests by it.
HTTPRequest::HTTPRequest(std::string address, int32_t get, bool rawReply, bool multipartBody)
    : context(RTContext::CurrentRef()), url(std::move(address)), isGet(get), raw(rawReply), multipart(multipartBody)
{
}

HTTPRequest::~HTTPRequest() = default;

// Names and values alternate in one flat list, so pair n sits at 2n and 2n + 1. Without
// duplicates, the first pair of that name gets the new value and keeps its place in the body.
void HTTPRequest::AddParameter(const std::string& name, const std::string& value, bool allowDuplicates)
{
    if (!allowDuplicates) {
        for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
            if (parameters[i] == name) {
                parameters[i + 1] = value;
                return;
            }
        }
    }
    parameters.push_back(name);
    parameters.push_back(value);
}

bool HTTPRequest::GetParameter(int32_t index, std::string& name, std::string& value) const
{
    if (index < 0 || index >= ParameterCount())
        return false;
    name = parameters[size_t(index) * 2];
    value = parameters[size_t(index) * 2 + 1];
    return true;
}

bool HTTPRequest::FindParameter(const std::string& name, std::string& value) const
{
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        if (parameters[i] == name) {
            value = parameters[i + 1];
            return true;
        }
    }
    return false;
}

// Opens the file only to check and measure it. The contents are read when the body is built, so
// the file must still exist then.
bool HTTPRequest::AddFile(const std::string& partName, const std::string& localPath, bool allowDuplicates,
                          FilePart* out)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(localPath.c_str(), "rb");
    if (!file)
        return false;
    fs->Seek(file, 0, 2);
    long size = fs->Tell(file);
    fs->Close(file);

    FilePart part;
    part.partName = partName;
    part.localPath = localPath;
    // An empty file, a failed measurement and a size over INT32_MAX are all recorded as 0.
    part.size = size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
    std::string folder;
    Path::Split(localPath, folder, part.fileName);

    FilePart* slot = nullptr;
    if (!allowDuplicates)
        for (FilePart& existing : files)
            if (existing.partName == partName) {
                slot = &existing;
                break;
            }
    if (slot)
        *slot = part;
    else
        files.push_back(part);
    if (out)
        *out = part;
    return true;
}

// Setting bodyBuilt keeps GetBody from replacing this text with the encoded parameters. Removing
// line breaks does not change valid JSON, whose strings cannot contain raw ones.
void HTTPRequest::SetJsonBody(const std::string& text)
{
    contentType = kJsonType;
    isGet = 0;
    body = text;
    StripLineBreaks(body);
    bodyBuilt = true;
}

void HTTPRequest::SetXmlBody(const std::string& text)
{
    contentType = kXmlType;
    isGet = 0;
    body = text;
    StripLineBreaks(body);
    bodyBuilt = true;
}

void HTTPRequest::AppendBody(const std::string& text) { body += text; }

void HTTPRequest::AppendBody(const void* bytes, int32_t count)
{
    if (count <= 0 || !bytes)
        return;
    body.append(static_cast<const char*>(bytes), size_t(count));
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b&" gives
// "a+b%26", or "a%20b%26" with spaceAsPercent20.
std::string HTTPRequest::UrlEncode(const std::string& text, bool spaceAsPercent20)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that a byte such as 0xC3 splits into the indexes 12 and 3; a signed char could
    // give a negative index.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else if (c == ' ' && !spaceAsPercent20) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The names cycle through ten values: the first call gives 01, the ninth 09, the tenth 00 and the
// eleventh 01 again.
std::string HTTPRequest::NextBodyFileName()
{
    uint32_t number = g_bodyFileCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "http_post_%02u.body", number % kBodyFileNames);
    return name;
}

void HTTPRequest::BuildBody()
{
    body.clear();
    if (files.empty() && !multipart) {
        for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
            // The first pair always writes at least its "=", so a non-empty body means that a
            // separator is due.
            if (!body.empty())
                body += '&';
            body += UrlEncode(parameters[i], false);
            body += '=';
            body += UrlEncode(parameters[i + 1], false);
        }
        contentType = kFormType;
        bodyBuilt = true;
        return;
    }

    // A single file without a part name selects multipart/related. WriteBodyFile and
    // AppendFilesInMemory repeat this test, and the three must agree or the part headers would not
    // match the content type.
    bool related = files.size() == 1 && files[0].partName.empty();
    const std::string boundaryLine = std::string("--") + kBoundary + "\r\n";
    const std::string closingLine = std::string("--") + kBoundary + "--\r\n";
    BuildParameterParts(related);

    long length = 0;
    bool inFile = false;
    if (!files.empty()) {
        // On success the parameter parts have moved from body into the file; on failure body still
        // holds them and the files are appended behind them.
        inFile = WriteBodyFile(boundaryLine);
        if (inFile) {
            IFileSystem* fs = FileSystem::Get();
            FileHandle* file = fs->Open(bodyFile.c_str(), "rb");
            if (file) {
                fs->Seek(file, 0, 2);
                length = fs->Tell(file);
                fs->Close(file);
            }
        } else {
            AppendFilesInMemory(boundaryLine);
        }
    }
    if (!inFile) {
        // Only the in-memory body needs this, since WriteBodyFile has already written its own
        // closing line.
        body += closingLine;
        length = static_cast<long>(body.size());
    }

    if (!headers.empty())
        headers += "\r\n";
    // Appended to headers rather than replaced, so a second build would add a second length;
    // bodyBuilt prevents that in GetBody and GetContentType.
    headers += "Content-Length: " + std::to_string(length);
    contentType = std::string("multipart/") + (related ? "related" : "form-data") + "; boundary=" + kBoundary;
    isGet = 0;
    bodyBuilt = true;
}

void HTTPRequest::BuildParameterParts(bool related)
{
    const std::string boundaryLine = std::string("--") + kBoundary + "\r\n";
    // The related form packs all pairs into one JSON object part, with each value as a string: a=1
    // and b=2 become {"a":"1","b":"2"}. Without parameters the part is left out.
    if (related) {
        if (parameters.size() < 2)
            return;
        body += boundaryLine;
        body += "Content-Type: application/json; charset=UTF-8\r\n\r\n{";
        for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
            if (i)
                body += ',';
            body += '"' + JsonEscape(parameters[i]) + "\":\"" + JsonEscape(parameters[i + 1]) + '"';
        }
        body += "}\r\n\r\n";
        return;
    }
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        body += boundaryLine;
        body += "Content-Disposition: form-data; name=\"" + HeaderSafe(parameters[i]) + "\"\r\n\r\n";
        // The value goes out as it is; only the name needs escaping, because it stands inside a
        // quoted header field.
        body += parameters[i + 1];
        body += "\r\n";
    }
}

std::string HTTPRequest::FilePartHeader(const FilePart& part, bool related) const
{
    if (related)
        return "Content-Type: application/octet-stream\r\n\r\n";
    return "Content-Disposition: form-data; name=\"" + HeaderSafe(part.partName) + "\"; filename=\"" +
           HeaderSafe(part.fileName) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

// Returns false only before anything has changed, when no name is free or the file cannot be
// created, so the caller can fall back to memory.
bool HTTPRequest::WriteBodyFile(const std::string& boundaryLine)
{
    IFileSystem* fs = FileSystem::Get();
    bool related = files.size() == 1 && files[0].partName.empty();
    std::string path;
    for (int attempt = 0; attempt < kBodyFileNames; ++attempt) {
        path = BodyFilePath(NextBodyFileName());
        if (!AtomicFile::Exists(path))
            break;
        // An empty path after the loop means that every name tried was taken.
        path.clear();
    }
    if (path.empty())
        return false;
    FileHandle* out = fs->Open(path.c_str(), "wb");
    if (!out)
        return false;
    bodyFile = path;

    bool ok = fs->Write(body.data(), 1, body.size(), out) == body.size();
    body.clear();
    std::vector<char> buffer(kCopyChunk);
    for (const FilePart& part : files) {
        FileHandle* in = fs->Open(part.localPath.c_str(), "rb");
        // A file that can no longer be opened is left out with its header, so the remaining parts
        // stay well formed.
        if (!in)
            continue;
        std::string header = boundaryLine + FilePartHeader(part, related);
        ok = ok && fs->Write(header.data(), 1, header.size(), out) == header.size();
        for (;;) {
            size_t got = fs->Read(buffer.data(), 1, buffer.size(), in);
            if (got == 0)
                break;
            // Copies in chunks to keep memory use flat: 10000 bytes go as 4096, 4096 and 1808.
            // After one failed write, ok stops all later ones.
            ok = ok && fs->Write(buffer.data(), 1, got, out) == got;
        }
        fs->Close(in);
        ok = ok && fs->Write("\r\n", 1, 2, out) == 2;
    }
    std::string closing = std::string("--") + kBoundary + "--\r\n";
    ok = ok && fs->Write(closing.data(), 1, closing.size(), out) == closing.size();
    // Close comes first in the expression so that it runs even after a failure; its result counts
    // because buffered data may be written only then.
    ok = fs->Close(out) == 0 && ok;
    if (!ok) {
        // A short body file would go out with a wrong length: fail it now
        // rather than send a torn body (the task sees the file gone).
        std::remove(path.c_str());
    }
    return true;
}

void HTTPRequest::AppendFilesInMemory(const std::string& boundaryLine)
{
    IFileSystem* fs = FileSystem::Get();
    bool related = files.size() == 1 && files[0].partName.empty();
    bodyFile.clear();
    for (FilePart& part : files) {
        FileHandle* in = fs->Open(part.localPath.c_str(), "rb");
        if (!in)
            continue;
        fs->Seek(in, 0, 2);
        long size = fs->Tell(in);
        fs->Seek(in, 0, 0);
        // Measured again, because the file may have changed since AddFile.
        part.size = size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
        std::string bytes(size_t(part.size), '\0');
        size_t got = part.size ? fs->Read(&bytes[0], 1, bytes.size(), in) : 0;
        // Cuts the buffer to the bytes really read, so a short read does not send padding zeros.
        bytes.resize(got);
        fs->Close(in);
        body += boundaryLine;
        body += FilePartHeader(part, related);
        body += bytes;
        body += "\r\n";
    }
}

// Built once: AddParameter and AddFile do not clear bodyBuilt, so pairs and files must be added
// before the first call. The text is empty when the body went to bodyFile.
const std::string& HTTPRequest::GetBody()
{
    if (!bodyBuilt)
        BuildBody();
    return body;
}

const std::string& HTTPRequest::GetContentType()
{
    if (!bodyBuilt)
        BuildBody();
    return contentType;
}

bool HTTPRequest::GetImageSize(int32_t& width, int32_t& height) const
{
    // For other kinds the outputs stay untouched. An image whose pixels were refused still reports
    // its dimensions.
    if (resultKind != kImage)
        return false;
    width = resultWidth;
    height = resultHeight;
    return true;
}

void HTTPRequest::FreeResult()
{
    result.clear();
    // Clearing alone would keep the capacity, and a large image would go on occupying memory.
    result.shrink_to_fit();
    resultKind = kNoResult;
    resultSize = 0;
    resultWidth = 0;
    resultHeight = 0;
    pixelType = 0;
}

std::string_view HTTPRequest::ResultView() const
{
    if (result.empty() || resultSize <= 0)
        return {};
    // Leaves out the closing zero that the setters add. The view points into result, so it ends
    // with the next setter, FreeResult or the request itself.
    return std::string_view(reinterpret_cast<const char*>(result.data()), size_t(resultSize));
}
