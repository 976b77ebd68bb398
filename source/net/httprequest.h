#pragma once
#include "Vexo/base/refcountable.h"

#include <atomic>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class HTTPConnection;
class HTTPRequestTask;
class RTContext;

// Removes every CR, then every LF.
void StripLineBreaks(std::string& text);

// One HTTP or HTTPS exchange: what the caller fills in (address, form
// parameters, file parts, header lines, body, callbacks) and what comes back
// (state, status, result). Sent through an HTTPConnection, which takes over
// the creator's reference; the completion callback runs on the worker that
// performed the exchange.
//
// Threads: the creator fills the request before Send and does not touch it
// afterwards except through `state` and `status` (atomic); the result is read
// by the completion callback, or by other threads after the message that
// callback posts.
class HTTPRequest : public RefCountable {
public:
    struct FilePart {
        // The form field name; may be empty.
        std::string partName;
        // Last component of the local path.
        std::string fileName;
        std::string localPath;
        int32_t size = 0;
    };

    enum State : int32_t { kCreated = 0, kSent = 1, kDone = 2, kFailed = 3, kCancelled = 5 };
    enum ResultKind : int32_t { kNoResult = 0, kText = 1, kImage = 2, kData = 3 };
    enum PixelType : int32_t { kRgb = 1, kRgba = 2 };

    using CompletionCallback = std::function<void(HTTPRequest* request)>;
    using ProgressCallback = std::function<void(HTTPRequest* request, int32_t done, int32_t total)>;

    // isGet 1 asks for GET (see BuildBody for when a POST goes out anyway);
    // raw keeps the reply bytes as data whatever their type; multipart builds
    // a multipart body even without file parts. Takes a reference to the
    // current window context, when there is one.
    HTTPRequest(std::string url, int32_t isGet, bool raw, bool multipart);
    ~HTTPRequest() override;

    // Without allowDuplicates the first pair of that name gets the new value.
    void AddParameter(const std::string& name, const std::string& value, bool allowDuplicates);
    bool GetParameter(int32_t index, std::string& name, std::string& value) const;
    bool FindParameter(const std::string& name, std::string& value) const;
    int32_t ParameterCount() const { return static_cast<int32_t>(parameters.size() / 2); }

    // Measures the file (false, nothing changed, when it does not open).
    // Without allowDuplicates a part of the same part name is overwritten.
    bool AddFile(const std::string& partName, const std::string& localPath, bool allowDuplicates,
                 FilePart* out = nullptr);

    // The whole body, line breaks removed; the body is then final and the
    // request goes out as a POST.
    void SetJsonBody(const std::string& text);
    void SetXmlBody(const std::string& text);
    void AppendBody(const std::string& text);
    void AppendBody(const void* bytes, int32_t count);

    // Form text: letters, digits and "-_.~" stay, a space is "+" (or "%20"),
    // every other byte "%XX" in upper-case hexadecimal.
    static std::string UrlEncode(const std::string& text, bool spaceAsPercent20);

    // Builds body and content type from the parameters and files: a form
    // when there are no file parts and no multipart flag, else a multipart
    // body (streamed from a body file when there are file parts).
    void BuildBody();
    // Both build the body first when it is not built yet.
    const std::string& GetBody();
    const std::string& GetContentType();

    void SetCompletionCallback(CompletionCallback callback) { onComplete = std::move(callback); }
    void SetDownloadProgressCallback(ProgressCallback callback) { onDownloadProgress = std::move(callback); }
    void SetUploadProgressCallback(ProgressCallback callback) { onUploadProgress = std::move(callback); }

    // True only for an image result.
    bool GetImageSize(int32_t& width, int32_t& height) const;
    void FreeResult();
    // The result's bytes with their length: a data result read as text
    // needs no terminating NUL (one follows the bytes all the same).
    std::string_view ResultView() const;
    std::string ResultText() const { return std::string(ResultView()); }

    // The name of the next body file: "http_post_%02d.body", counting 01,
    // 02, ... 09, 00, 01 ... over the process.
    static std::string NextBodyFileName();

    std::string headers;
    std::string userText;
    std::vector<std::string> userValues;
    RefPtr<RTContext> context;
    std::string url;
    std::string body;
    std::string contentType;
    int32_t isGet = 1;
    std::atomic<int32_t> state{kCreated};
    std::atomic<int32_t> status{0};
    // Set by the connection as it lists the request: which send this is (one
    // more than the one before on any connection), a digest of the body and
    // form fields as sent, and when it was listed.
    uint64_t sendNumber = 0;
    size_t askDigest = 0;
    std::chrono::steady_clock::time_point sentAt{};
    int32_t resultKind = kNoResult;
    // Text results, and every other kind, are followed by one NUL that
    // resultSize does not count.
    std::vector<uint8_t> result;
    int32_t resultSize = 0;
    int32_t resultWidth = 0;
    int32_t resultHeight = 0;
    int32_t pixelType = 0;
    CompletionCallback onComplete;
    ProgressCallback onDownloadProgress;
    ProgressCallback onUploadProgress;
    bool raw = false;
    bool multipart = false;
    bool bodyBuilt = false;
    std::vector<std::string> parameters;
    std::vector<FilePart> files;
    std::string bodyFile;
    // The most reply bytes this request accepts, and the longest the whole
    // exchange may take (milliseconds). A data reply is a few megabytes at
    // most; a picture or a file download sets the larger limits below.
    size_t maxReplyBytes = kDataReplyLimit;
    int32_t deadlineMs = kDataDeadlineMs;
    static constexpr size_t kDataReplyLimit = size_t(32) << 20;
    static constexpr int32_t kDataDeadlineMs = 120000;
    static constexpr size_t kPictureReplyLimit = size_t(32) << 20;
    static constexpr int32_t kPictureDeadlineMs = 180000;
    static constexpr size_t kFileReplyLimit = size_t(1) << 30;
    static constexpr int32_t kFileDeadlineMs = 3600000;
    // Sets both limits of a picture or a file download.
    void ForPicture() { maxReplyBytes = kPictureReplyLimit; deadlineMs = kPictureDeadlineMs; }
    void ForFile() { maxReplyBytes = kFileReplyLimit; deadlineMs = kFileDeadlineMs; }

private:
    friend class HTTPConnection;
    friend class HTTPRequestTask;

    // Whoever ends the request first (the worker reporting, a cancel) claims
    // it; everyone else stays away from its result and callback.
    bool ClaimEnd() { return !ended_.exchange(true, std::memory_order_acq_rel); }
    bool IsEnded() const { return ended_.load(std::memory_order_acquire); }
    // Appends the parameter parts (one JSON part for the related flavour) to `body`.
    void BuildParameterParts(bool related);
    // The file parts streamed into a body file; false when it cannot be made.
    bool WriteBodyFile(const std::string& boundaryLine);
    void AppendFilesInMemory(const std::string& boundaryLine);
    std::string FilePartHeader(const FilePart& part, bool related) const;

    std::atomic<bool> ended_{false};
};
