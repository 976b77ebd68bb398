/*
 * Carries one request through a single exchange and hands the outcome to the connection. Run takes
 * content type and body from the request, chooses GET or POST, performs the exchange with progress
 * and abort hooks, then claims the request's end; StoreReply sorts the bytes by content type
 * before Finish reports. A cancel competes for the same claim, and the side that loses it leaves
 * result and callback alone.
 */
#include "source/net/httprequesttask.h"

#include "Vexo/display/image.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "platform/httpexchange.h"
#include "source/net/httpconnection.h"
#include "source/net/httpconnectionimp.h"
#include "source/net/httprequest.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// A text shorter than the prefix does not match: compare stops at the end of the text and reports
// a difference.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Byte counts are 64-bit, the progress calls take 32: -1 becomes 0 and 3000000000 becomes
// 2147483647.
int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, 0), INT32_MAX)); }

// Header lines as the caller wrote them, CR LF between them.
void AppendHeaderLines(const std::string& text, std::vector<std::string>& lines)
{
    // "A: 1\r\nB: 2" gives "A: 1" (end 4), then resumes at 6 for "B: 2". After the last line start
    // lies beyond the size, which ends the loop; empty lines are dropped.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // A lone CR or LF inside a line would start a header of its own.
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   line.end());
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 2;
    }
}

}  // namespace

HTTPRequestTask::HTTPRequestTask(HTTPConnectionImp* connection, HTTPRequest* request)
    : connection_(connection), request_(request)
{
    SetRepeatCount(1);
    SetDelay(0.0f);
    SetReleaseWhenDone(true);
    // Paired with TaskEnds in the destructor, so a task that is dropped without running is still
    // counted out.
    connection_->TaskBegins();
}

HTTPRequestTask::~HTTPRequestTask()
{
    HTTPConnectionImp* connection = connection_;
    // The request reference goes first, so that the connection hears of the task's end only when
    // the task holds nothing more. The connection is not used after TaskEnds.
    request_.Reset();
    connection->TaskEnds();
}

// Matches by prefix, so "image/png; q=1" still counts as PNG. The comparison is case-sensitive.
int HTTPRequestTask::ImageTypeOfContent(const std::string& contentType)
{
    if (StartsWith(contentType, "image/jpeg"))
        return Image::kJpeg;
    if (StartsWith(contentType, "image/png"))
        return Image::kPng;
    if (StartsWith(contentType, "image/gif"))
        return Image::kGif;
    if (StartsWith(contentType, "image/bmp"))
        return Image::kBmp;
    return Image::kNoFile;
}

bool HTTPRequestTask::IsTextContent(const std::string& contentType) { return StartsWith(contentType, "text"); }

bool HTTPRequestTask::Run()
{
    HTTPRequest* r = request_.Get();
    if (!r)
        return true;
    // Cancelled or dropped before it began: nothing goes out.
    if (r->IsEnded()) {
        if (!r->bodyFile.empty())
            std::remove(r->bodyFile.c_str());
        return true;
    }

    HttpExchange::Request exchange;
    // GetContentType builds the body when that has not happened yet, so this call has to come
    // before body and bodyFile are read below.
    exchange.headerLines.push_back("Content-Type: " + r->GetContentType());
    AppendHeaderLines(r->headers, exchange.headerLines);

    const std::string& url = r->url;
    size_t schemeLength = StartsWith(url, "https://") ? 8 : StartsWith(url, "http://") ? 7 : 0;
    bool addressOk = schemeLength > 0 && url.find('/', schemeLength) != std::string::npos;

    IFileSystem* fs = FileSystem::Get();
    FileHandle* bodyFile = nullptr;
    bool canSend = addressOk;
    // File parts or the multipart flag turn the request into a POST even when isGet is set, since
    // a GET carries its body in the address.
    bool get = r->isGet != 0 && r->files.empty() && !r->multipart;
    exchange.url = url;
    if (get) {
        if (!r->body.empty())
            exchange.url += "?" + r->body;
    } else {
        exchange.post = true;
        if (!r->bodyFile.empty()) {
            // A body file that vanished would leave the announced length
            // unsent: the request fails instead of hanging the server.
            bodyFile = canSend ? fs->Open(r->bodyFile.c_str(), "rb") : nullptr;
            canSend = canSend && bodyFile;
            if (bodyFile) {
                // Seeking to the end and asking the position yields the length to announce; the
                // second seek rewinds so that readBody starts at the first byte. The handle stays
                // open until Perform has returned.
                fs->Seek(bodyFile, 0, 2);
                exchange.bodyLength = std::max<long>(fs->Tell(bodyFile), 0);
                fs->Seek(bodyFile, 0, 0);
                exchange.readBody = [fs, bodyFile](void* buffer, size_t size) {
                    return fs->Read(buffer, 1, size, bodyFile);
                };
            }
        } else {
            // Only a pointer is passed here, so the request's body must stay unchanged until
            // Perform returns.
            exchange.body = r->body.data();
            exchange.bodySize = r->body.size();
        }
    }
    exchange.uploadProgress = [this, r](int64_t sent, int64_t total) {
        connection_->UploadProgress(r, Clamp32(sent), Clamp32(total));
    };
    exchange.downloadProgress = [this, r](int64_t received, int64_t total) {
        connection_->DownloadProgress(r, Clamp32(received), Clamp32(total));
    };
    // Lets a cancel stop an exchange under way: claiming the end is what makes IsEnded true.
    exchange.abort = [r] { return r->IsEnded(); };
    exchange.timeouts.connectMs = connection_->ConnectTimeoutMs();
    exchange.timeouts.stallMs = connection_->StallTimeoutMs();
    // The connection's limit, when it sets one, and the request's own: the
    // shorter holds.
    int32_t total = connection_->TotalTimeoutMs();
    // With 60000 from the connection and 120000 from the request, 60000 holds; a connection value
    // of 0 leaves 120000. A request without a positive deadline takes the connection's limit if
    // that is positive.
    exchange.timeouts.totalMs = total > 0 && (r->deadlineMs <= 0 || total < r->deadlineMs) ? total : r->deadlineMs;
    exchange.maxReplyBytes = r->maxReplyBytes;

    HttpExchange::Reply reply;
    if (canSend)
        HttpExchange::Perform(exchange, reply);
    if (bodyFile)
        fs->Close(bodyFile);

    // A cancel that came first has reported already; this outcome is dropped.
    if (!r->ClaimEnd()) {
        if (!r->bodyFile.empty())
            std::remove(r->bodyFile.c_str());
        return true;
    }
    // Only status 200 is a success; a complete reply with 204 or 404 ends as failed and keeps its
    // status. The result is stored before Finish so that the completion callback finds it.
    if (reply.complete && reply.status == 200) {
        StoreReply(*connection_, r, reply.contentType, reply.body.data(), reply.body.size());
        connection_->Finish(r, HTTPRequest::kDone, 200);
    } else {
        // A transport failure names its cause only here: the caller sees a
        // failed request and maps it to its own message.
        if (canSend && !reply.complete && !reply.error.empty())
            std::fprintf(stderr, "HTTPRequest: %s: %s\n", r->url.c_str(), reply.error.c_str());
        connection_->Finish(r, HTTPRequest::kFailed, reply.complete ? reply.status : 0);
    }
    return true;
}

void HTTPRequestTask::StoreReply(HTTPConnection& connection, HTTPRequest* r, const std::string& contentType,
                                 const uint8_t* bytes, size_t size)
{
    // The result setters count in 32 bits, so a larger size is capped, not wrapped to a negative
    // number.
    int32_t count = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
    if (r->raw) {
        if (count > 0)
            connection.SetResultData(r, bytes, count);
        return;
    }
    if (IsTextContent(contentType)) {
        // The copy supplies the terminating NUL that c_str() promises; the reply itself comes only
        // as a pointer and a length.
        std::string text(reinterpret_cast<const char*>(bytes), size);
        connection.SetResultText(r, text.c_str());
        return;
    }
    // An image type outside the four known ones, such as "image/webp", stores nothing, yet the
    // request still ends as done. Callers have to check the result kind as well as the state.
    if (StartsWith(contentType, "image")) {
        int type = ImageTypeOfContent(contentType);
        if (type != Image::kNoFile)
            StoreImage(connection, r, type, bytes, size);
        return;
    }
    if (count > 0)
        connection.SetResultData(r, bytes, count);
}

void HTTPRequestTask::StoreImage(HTTPConnection& connection, HTTPRequest* request, int type, const uint8_t* bytes,
                                 size_t size)
{
    // Decoded in memory: no temporary file, nothing of the display touched.
    Image image;
    if (size == 0 || !image.Decode(bytes, size, type) || !image.HasPixels())
        return;
    int width = image.GetWidth();
    int height = image.GetHeight();
    // Widened before multiplying, so that large dimensions do not overflow int.
    size_t rowBytes = size_t(width) * size_t(image.BytesPerPixel());
    const std::vector<uint8_t>& pixels = image.GetPixels();
    // Guards the copy below, which reads height full rows from the pixels.
    if (width <= 0 || height <= 0 || pixels.size() < rowBytes * size_t(height))
        return;
    // The image keeps the bottom row first; results are top row first.
    std::vector<uint8_t> rows(rowBytes * size_t(height));
    // With height 3, output row 0 comes from stored row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + size_t(height - 1 - y) * rowBytes, rowBytes, rows.data() + size_t(y) * rowBytes);
    connection.SetResultImage(request, rows.data(), width, height,
                                image.HasAlpha() ? HTTPRequest::kRgba : HTTPRequest::kRgb);
}
