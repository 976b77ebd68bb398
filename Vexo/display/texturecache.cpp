/*
 * Owns images in a map from key to image, plus a list of those whose key a later image took over.
 * Acquire and Add put images in through File; Remove, Clear and Detach take map entries out
 * through Take, which keeps a First/Next walk usable. Each removal cuts the image's link to the
 * cache and then tells the callback, while the image still exists. One lock guards the map, the
 * list and the walk; the current cache is a separate process-wide atomic pointer.
 */
#include "Vexo/display/texturecache.h"

#include <cinttypes>
#include <cstdio>

#include "Vexo/base/asciicase.h"
#include "Vexo/base/clock.h"
#include "Vexo/display/image.h"
#include "Vexo/files/path.h"

namespace {

std::atomic<TextureCache*> g_currentCache{nullptr};

}  // namespace

TextureCache::TextureCache()
{
    TextureCache* none = nullptr;
    g_currentCache.compare_exchange_strong(none, this);
}

TextureCache::~TextureCache()
{
    Clear(true);
    TextureCache* self = this;
    // Clears the pointer only if it still names this cache. A failed exchange overwrites its first
    // argument, which is why a local copy is passed.
    g_currentCache.compare_exchange_strong(self, nullptr);
}

TextureCache* TextureCache::Current()
{
    return g_currentCache.load(std::memory_order_acquire);
}

void TextureCache::SetCurrent(TextureCache* cache)
{
    g_currentCache.store(cache, std::memory_order_release);
}

std::string TextureCache::KeyOf(const std::string& path)
{
    std::string folder, file;
    Path::Split(path, folder, file);
    return AsciiLower(file);
}

std::string TextureCache::KeyOf(const Image* image)
{
    // Every digit of the address: eight would truncate 64-bit pointers and
    // let two images share a key.
    char text[2 + 2 * sizeof(uintptr_t) + 1];
    // Zero-padded to a fixed length: with 64-bit pointers, 2 characters of prefix, 16 digits and
    // the terminator fill the 19 bytes.
    std::snprintf(text, sizeof text, "0x%0*" PRIXPTR, static_cast<int>(2 * sizeof(uintptr_t)),
                  reinterpret_cast<uintptr_t>(image));
    return text;
}

std::string TextureCache::KeyOfImage(const Image* image) const
{
    return image->GetName().empty() ? KeyOf(image) : AsciiLower(image->GetName());
}

void TextureCache::NotifyImage(int event, Image* image)
{
    // The callback is loaded once, so another thread clearing it between the test and the call
    // cannot lead to a call through null.
    if (ImageCallback callback = callback_.load())
        callback(event, image);
}

std::unique_ptr<Image> TextureCache::Take(Map::iterator it)
{
    // The caller holds lock_. Erasing the entry under the cursor would invalidate the cursor, so
    // it steps on first, and the flag stops Next from stepping again.
    if (cursor_ == it) {
        ++cursor_;
        cursorAdvanced_ = true;
    }
    std::unique_ptr<Image> image = std::move(it->second);
    entries_.erase(it);
    return image;
}

void TextureCache::File(std::string key, std::unique_ptr<Image> image)
{
    image->SetCache(this);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::move(key), std::move(image));
        return;
    }
    if (it->second)
        displaced_.push_back(std::move(it->second));
    it->second = std::move(image);
}

Image* TextureCache::Find(const std::string& path) const
{
    CS_Lock::Guard guard(lock_);
    // The lock covers only the lookup; the returned pointer is good only while the image stays
    // alive.
    auto it = entries_.find(KeyOf(path));
    return it == entries_.end() ? nullptr : it->second.get();
}

Image* TextureCache::Acquire(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const std::string key = KeyOf(path);
    {
        CS_Lock::Guard guard(lock_);
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second)
            return it->second.get();
    }
    // Loaded outside the lock: reading a header may take a while.
    auto image = std::make_unique<Image>();
    if (!image->Load(path, Image::kLoadHeader))
        return nullptr;
    CS_Lock::Guard guard(lock_);
    // Another thread may have filed the same name meanwhile: share its image.
    auto it = entries_.find(key);
    // When another thread won, the image loaded here is dropped. It was declared before the guard,
    // so it is destroyed after the lock is released.
    if (it != entries_.end() && it->second)
        return it->second.get();
    Image* raw = image.get();
    File(key, std::move(image));
    return raw;
}

bool TextureCache::Add(Image* image)
{
    if (!image)
        return false;
    CS_Lock::Guard guard(lock_);
    const std::string key = KeyOfImage(image);
    auto it = entries_.find(key);
    // Adding the same image again must stop here: File would give it a second owning pointer, and
    // it would be deleted twice.
    if (it != entries_.end() && it->second.get() == image)
        return true;
    File(key, std::unique_ptr<Image>(image));
    return true;
}

bool TextureCache::Remove(const std::string& path)
{
    std::unique_ptr<Image> image;
    {
        CS_Lock::Guard guard(lock_);
        auto it = entries_.find(KeyOf(path));
        if (it == entries_.end() || !it->second || it->second->IsKept())
            return false;
        it->second->SetCache(nullptr);
        NotifyImage(kImageLeaving, it->second.get());
        image = Take(it);
    }
    return true;  // the image is deleted here, outside the lock
}

bool TextureCache::Detach(Image* image)
{
    if (!image)
        return false;
    CS_Lock::Guard guard(lock_);
    // Compares pointers instead of looking up a key, since a displaced image is no longer found
    // under its key. The displaced list is searched only when the map does not hold the image.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.get() != image)
            continue;
        // The caller is deleting the image: give up ownership, do not delete.
        Take(it).release();
        image->SetCache(nullptr);
        NotifyImage(kImageLeaving, image);
        return true;
    }
    for (auto it = displaced_.begin(); it != displaced_.end(); ++it) {
        if (it->get() != image)
            continue;
        it->release();
        displaced_.erase(it);
        image->SetCache(nullptr);
        NotifyImage(kImageLeaving, image);
        return true;
    }
    return false;
}

void TextureCache::Clear(bool all)
{
    CS_Lock::Guard guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        Image* image = it->second.get();
        if (image && image->IsKept() && !all) {
            ++it;
            continue;
        }
        // The successor is fetched before Take erases the entry, which invalidates its iterator.
        // The link to the cache is cut before deletion, so the dying image no longer refers to a
        // cache in the middle of this loop.
        auto next = std::next(it);
        if (image) {
            image->SetCache(nullptr);
            NotifyImage(kImageLeaving, image);
        }
        Take(it);  // deleted here, with the lock held
        it = next;
    }
    for (auto it = displaced_.begin(); it != displaced_.end();) {
        if ((*it)->IsKept() && !all) {
            ++it;
            continue;
        }
        (*it)->SetCache(nullptr);
        NotifyImage(kImageLeaving, it->get());
        it = displaced_.erase(it);
    }
}

void TextureCache::ReleaseTextures()
{
    CS_Lock::Guard guard(lock_);
    for (auto& entry : entries_) {
        if (entry.second)
            entry.second->ReleaseTexture();
    }
    for (auto& image : displaced_)
        image->ReleaseTexture();
}

size_t TextureCache::ReleaseIdleTextures(uint32_t idleMs)
{
    const uint32_t now = Clock::TickMs();
    size_t released = 0;
    CS_Lock::Guard guard(lock_);
    for (auto& entry : entries_)
        if (entry.second && entry.second->ReleaseTextureIfIdle(now, idleMs))
            ++released;
    for (auto& image : displaced_)
        if (image->ReleaseTextureIfIdle(now, idleMs))
            ++released;
    return released;
}

void TextureCache::CreateTextures()
{
    // Displaced images are passed over here, although ReleaseTextures drops their textures too.
    CS_Lock::Guard guard(lock_);
    for (auto& entry : entries_) {
        if (entry.second)
            entry.second->CreateTexture();
    }
}

Image* TextureCache::First()
{
    CS_Lock::Guard guard(lock_);
    cursor_ = entries_.begin();
    cursorAdvanced_ = false;
    return cursor_ == entries_.end() ? nullptr : cursor_->second.get();
}

Image* TextureCache::Next()
{
    // With entries a, b and c and the cursor on b, removing b moves the cursor to c; this call
    // then clears the flag and returns c instead of skipping it.
    CS_Lock::Guard guard(lock_);
    // After the entry at the cursor was taken out, the cursor already
    // stands on the one that followed it.
    if (cursorAdvanced_)
        cursorAdvanced_ = false;
    else if (cursor_ != entries_.end())
        ++cursor_;
    return cursor_ == entries_.end() ? nullptr : cursor_->second.get();
}

size_t TextureCache::Count() const
{
    CS_Lock::Guard guard(lock_);
    return entries_.size();
}
