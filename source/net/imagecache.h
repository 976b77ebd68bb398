#pragma once
#include <cstdint>
#include <string>

class HTTPConnection;
class HTTPRequest;
class Image;

// Pictures from the network, fetched once into the per-user folder and from
// then on loaded from there into the window's texture cache. Screens call
// LoadRemoteImage from their per-frame work until it answers true; event 7
// (value 0) goes to the requesting window's screens when a download ends,
// whatever its outcome.
class ImageCache {
public:
    static constexpr int kMsgImageReady = 7;

    ImageCache() = delete;

    // The connection for downloads and the cache folder ("/" is appended
    // when missing).
    static void Init(HTTPConnection* connection, const std::string& folder);
    static HTTPConnection* Connection();
    static std::string Folder();

    // The cache folder followed by the lower-cased last component of name.
    // A name with folders (an address) gets a short digest of the whole name
    // before its extension, so two addresses ending in the same name keep
    // two files; what cannot be a plain file name is replaced by "_".
    static std::string LocalPath(const std::string& name);

    // True when image holds the picture. Main thread. The first call loads
    // the local file or starts one download (pending then holds its own
    // reference to the request, which the caller releases when done with the
    // item); later calls look at that download. A failed download stays
    // failed for the item.
    static bool LoadRemoteImage(const std::string& url, const std::string& localPath, Image*& image,
                                HTTPRequest*& pending, bool skipLocal);

    // The downloads' completion, on the worker: a whole reply replaces the
    // file at once (written aside, then renamed); a failure leaves an
    // existing file alone and creates an empty one otherwise. Then event 7.
    static void OnImageDownloaded(HTTPRequest* request);
};
