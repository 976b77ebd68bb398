#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/cslock.h"

class Image;

// Shares one Image per picture file between everything that draws it. The
// cache owns its images; users keep the pointers Acquire returns without
// owning them. An image is filed under its file name without folder,
// lower-cased, so the same name in another folder or case is the same image.
//
// Acquire reads only the picture's header and may run on any thread; the
// texture is made at the first draw (Image::GetTexture) on the display's
// thread. ReleaseTextures and CreateTextures touch textures and so belong to
// that thread too.
//
// The image callback hears event kImageReloaded (0) when an image has just
// rebuilt its texture from its file (under the image's lock), and
// kImageLeaving (1) when an image leaves the cache (under the cache's lock).
class TextureCache {
public:
    enum { kImageReloaded = 0, kImageLeaving = 1 };
    using ImageCallback = void (*)(int event, Image* image);

    // Becomes the current cache when there is none.
    TextureCache();
    // Deletes every image, kept ones too; a current cache leaves none current.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The process-wide current cache (the window's runtime context sets it).
    static TextureCache* Current();
    static void SetCurrent(TextureCache* cache);

    // The shared image of the file, its header read on first use; null for an
    // empty path or a file whose header cannot be read (nothing is filed).
    Image* Acquire(const std::string& path);
    // Takes ownership and files the image under its name, or under its
    // address when it has none. An image already filed under that key stays
    // owned (but unreachable by key) until the cache is cleared.
    bool Add(Image* image);
    // The image filed under the path's key, or null.
    Image* Find(const std::string& path) const;
    // Deletes the path's image unless it is kept; true when one was deleted.
    bool Remove(const std::string& path);
    // Forgets the image without deleting it (its destructor calls this).
    bool Detach(Image* image);
    // Deletes every image, or (all false) every image not marked kept.
    void Clear(bool all);
    // Drops every texture; images rebuild theirs at the next draw.
    void ReleaseTextures();
    void CreateTextures();
    // Drops the textures of images not drawn within idleMs (pictures of
    // screens no longer shown); they are read from their files again at
    // their next draw. Answers how many went.
    size_t ReleaseIdleTextures(uint32_t idleMs);
    // Images in key order; null at the end.
    Image* First();
    Image* Next();
    size_t Count() const;

    void SetImageCallback(ImageCallback callback) { callback_.store(callback); }
    ImageCallback GetImageCallback() const { return callback_.load(); }
    // Tells the image callback, if any.
    void NotifyImage(int event, Image* image);

    // The key of a path: its file name, lower-cased (A-Z only).
    static std::string KeyOf(const std::string& path);
    // The key of an unnamed image: "0x" and the address in upper-case hex,
    // all digits of a pointer.
    static std::string KeyOf(const Image* image);

private:
    using Map = std::map<std::string, std::unique_ptr<Image>>;

    std::string KeyOfImage(const Image* image) const;
    // Takes the entry out of the map, keeping the iteration cursor valid,
    // and hands back ownership of its image.
    std::unique_ptr<Image> Take(Map::iterator it);
    void File(std::string key, std::unique_ptr<Image> image);

    std::atomic<ImageCallback> callback_{nullptr};
    Map entries_;
    Map::iterator cursor_ = entries_.end();
    bool cursorAdvanced_ = false;
    // Images displaced from their key by a later one of the same name: still
    // owned, since whoever acquired them may still draw them.
    std::vector<std::unique_ptr<Image>> displaced_;
    CS_Lock lock_;
};
