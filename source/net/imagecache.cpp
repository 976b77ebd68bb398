/*
 * Finds a picture in the local folder or downloads it there, and hands it out through the texture
 * cache. LoadRemoteImage is called repeatedly: the first call tries the file or sends a request,
 * later ones watch that request's state. OnImageDownloaded writes the reply to the path carried in
 * userText, and the next call loads it from there. Init has to supply the connection before a
 * download can start.
 */
#include "source/net/imagecache.h"

#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/ui/uievent.h"
#include "source/frame/atomicfile.h"
#include "source/frame/rtcontext.h"
#include "source/net/httpconnection.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Guards the two variables below. The getters return copies, so the lock does not cover later use
// of the connection.
std::mutex g_mutex;
HTTPConnection* g_connection = nullptr;
std::string g_folder;

// FNV-1a, 32 bits: enough to tell addresses apart in file names.
uint32_t Digest(const std::string& text)
{
    uint32_t hash = 2166136261u;
    // Read as unsigned, so bytes above 127 give the same digest whether or not plain char is
    // signed.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Letters, digits, '.', '-' and '_' stay; no leading dots.
std::string PlainFileName(const std::string& text)
{
    // Expects lower-cased text: an upper-case letter would turn into "_".
    std::string out;
    for (char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    // "..a.png" becomes "a.png"; a name made of dots alone becomes empty.
    size_t first = out.find_first_not_of('.');
    return first == std::string::npos ? std::string() : out.substr(first);
}

}  // namespace

void ImageCache::Init(HTTPConnection* connection, const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_connection = connection;
    g_folder = folder;
    if (!g_folder.empty() && g_folder.back() != '/')
        g_folder += '/';
}

HTTPConnection* ImageCache::Connection()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_connection;
}

std::string ImageCache::Folder()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_folder;
}

std::string ImageCache::LocalPath(const std::string& name)
{
    size_t slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : last)
        c = Lower(c);
    // A bare name is only lower-cased; replacement and digest apply to names with a slash.
    if (slash == std::string::npos)
        return Folder() + last;

    last = PlainFileName(last);
    size_t dot = last.rfind('.');
    std::string stem = dot == std::string::npos ? last : last.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : last.substr(dot);
    char digest[16];
    std::snprintf(digest, sizeof digest, "%08x", Digest(name));
    return Folder() + (stem.empty() ? std::string() : stem + "_") + digest + extension;
}

bool ImageCache::LoadRemoteImage(const std::string& url, const std::string& localPath, Image*& image,
                                 HTTPRequest*& pending, bool skipLocal)
{
    if (url.empty())
        return false;
    if (image)
        return true;
    RTContext* context = RTContext::Current();
    TextureCache* cache = context ? context->GetTextureCache() : TextureCache::Current();

    if (!pending) {
        // A kept picture only when it is a regular file of this user: what
        // else stands in its place is downloaded over.
        if (!skipLocal && cache && AtomicFile::Exists(localPath)) {
            if (Image* local = cache->Acquire(localPath)) {
                // Downloaded pictures keep their pixel size at every layout scale.
                local->SetKept(true);
                image = local;
                return true;
            }
        }
        // Without a connection pending stays null, so a later call tries again.
        HTTPConnection* connection = Connection();
        if (!connection) {
            image = nullptr;
            return false;
        }
        // Raw, so the file receives the picture's bytes as sent, not decoded pixels.
        auto* request = new HTTPRequest(url, 1, true, false);
        request->ForPicture();
        request->userText = localPath;
        request->SetCompletionCallback(&ImageCache::OnImageDownloaded);
        // The pending slot's own reference.
        request->AddRef();
        // The slot's reference is taken before Send, because the worker may finish and let go of
        // the request before Send returns.
        pending = request;
        if (!connection->Send(request))
            request->Release();     // not taken over: the creator's reference
    }

    // When the cache yields nothing the answer is false, and the next call asks again.
    if (pending->state.load() == HTTPRequest::kDone && cache) {
        image = cache->Acquire(pending->userText);
        if (image)
            image->SetKept(true);
    }
    return image != nullptr;
}

void ImageCache::OnImageDownloaded(HTTPRequest* request)
{
    const std::string& path = request->userText;
    if (!path.empty()) {
        std::string_view bytes = request->ResultView();
        // A finished but empty reply takes the failure path too. The file is dealt with before the
        // message is posted, so a screen reacting to it can already load the picture.
        if (request->state.load() == HTTPRequest::kDone && !bytes.empty())
            AtomicFile::Write(path, bytes.data(), bytes.size());
        else if (!AtomicFile::Exists(path))
            AtomicFile::Write(path, "", 0);
    }
    // Dropped when the window closed meanwhile.
    if (request->context)
        request->context->Post(UIEvent(kMsgImageReady, 0, 0, nullptr));
}
