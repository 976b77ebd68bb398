#include "Vexo/ui/clipboard.h"

#include "Vexo/base/textutil.h"
#include "Vexo/display/bmpfile.h"
#include "Vexo/display/bytesink.h"
#include "Vexo/display/image.h"
#include "Vexo/ui/localclipboard.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<Clipboard*> g_instance{nullptr};
std::atomic<Clipboard::Factory> g_factory{nullptr};

const char kTempPictureName[] = "textclipboard_tmp.bmp";

std::mutex& TempFolderLock()
{
    static std::mutex lock;
    return lock;
}

std::string& TempFolder()
{
    static std::string folder;
    return folder;
}

// Replaces the file with a new one of our own: the old name is removed and
// the new file created exclusively, without following a link, readable by
// the user only.
bool WriteFreshFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += size_t(n);
    }
    return ::close(fd) == 0;
}

bool EncodeImage(const Image& image, std::vector<uint8_t>& bmp)
{
    if (!image.HasPixels())
        return false;
    ByteSink sink;
    if (!EncodeBmp(image.GetWidth(), image.GetHeight(), image.BytesPerPixel(), image.GetPixels().data(), sink))
        return false;
    bmp = sink.Bytes();
    return true;
}

} // namespace

Clipboard::Clipboard()
{
    g_instance.store(this, std::memory_order_release);
}

Clipboard::~Clipboard()
{
    Clipboard* self = this;
    g_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

Clipboard* Clipboard::Get()
{
    return g_instance.load(std::memory_order_acquire);
}

std::unique_ptr<Clipboard> Clipboard::Create()
{
    if (Factory factory = g_factory.load(std::memory_order_acquire)) {
        if (std::unique_ptr<Clipboard> made = factory())
            return made;
    }
    return std::make_unique<LocalClipboard>();
}

void Clipboard::SetFactory(Factory factory)
{
    g_factory.store(factory, std::memory_order_release);
}

void Clipboard::SetTempFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(TempFolderLock());
    TempFolder() = folder;
}

std::string Clipboard::TempPicturePath()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(TempFolderLock());
        path = TempFolder();
    }
    if (path.empty())
        return path;
    if (path.back() != '/')
        path += '/';
    return path + kTempPictureName;
}

bool Clipboard::EncodePictureFile(const std::string& path, std::vector<uint8_t>& bmp)
{
    Image image;
    if (!image.Load(path, Image::kLoadPixels))
        return false;
    return EncodeImage(image, bmp);
}

bool Clipboard::WritePictureFile(const std::vector<uint8_t>& bytes, std::string& path)
{
    // Whatever arrived is decoded first, so only a picture the program can
    // read ever lands in the file, always as a plain bitmap.
    Image image;
    if (bytes.empty() || !image.Decode(bytes.data(), bytes.size(), Image::kNoFile))
        return false;
    std::vector<uint8_t> bmp;
    if (!EncodeImage(image, bmp))
        return false;
    const std::string target = TempPicturePath();
    if (target.empty() || !WriteFreshFile(target, bmp))
        return false;
    path = target;
    return true;
}

std::string Clipboard::CleanText(const std::string& text)
{
    // Through UTF-16 and back, as the platform's clipboard text travels:
    // cut at the first NUL, invalid sequences become U+FFFD.
    return WideToUtf8(Utf8ToWide(text));
}

bool Clipboard::GetImage(std::string&)
{
    return false;
}

bool Clipboard::SetImage(const std::string&)
{
    return false;
}
