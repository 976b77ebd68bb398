/*
 * Prepares chosen pictures for display and reports the picker's results to the screens. The
 * platform half calls OnFilesChosen or OnSaved, and both post an event to the current UI manager
 * instead of calling a screen directly; without a manager the result is dropped. Previews are made
 * before the event is posted, so a receiver finds them filled in. Scaled copies and video
 * thumbnails get numbered names from two process-wide counters, which wrap, so an old file is
 * overwritten in time.
 */
#include "source/shell/imagefiledialog.h"

#include "Vexo/display/boxfilter.h"
#include "Vexo/display/image.h"
#include "Vexo/ui/uimanager.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"
#include "source/net/imagecache.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

std::atomic<unsigned> g_previewCounter{0};
std::atomic<unsigned> g_thumbnailCounter{0};

std::string CacheFileName(const char* pattern, unsigned number)
{
    char name[40];
    // Even a ten-digit number fits: the longer pattern then gives 25 characters and the
    // terminator, well within the 40 bytes.
    std::snprintf(name, sizeof name, pattern, number);
    return ImageCache::LocalPath(name);
}

// The scaled size of one side; never below one pixel, whatever the ratio.
int ScaledSide(int side, double factor)
{
    // Adding 0.5 rounds to the nearest pixel. A 4000 x 3000 picture under a limit of 1024 has the
    // factor 0.256: 4000 gives 1024.5, cut to 1024, and 3000 gives 768.5, cut to 768.
    double scaled = double(side) * factor + 0.5;
    // Written as a negated comparison so that a NaN also ends here; the upper bound below keeps a
    // side from growing.
    if (!(scaled >= 1.0))
        return 1;
    return scaled >= double(side) ? side : int(scaled);
}

} // namespace

void ImageFileDialog::OnFilesChosen(const std::vector<ChosenFile>& files)
{
    RefPtr<ChosenFileList> list = RefPtr<ChosenFileList>::Adopt(new ChosenFileList);
    list->files = files;
    for (ChosenFile& file : list->files) {
        // A preview the caller already set is kept. MakePreview may give an empty string, and the
        // file still stays in the list.
        if (file.kind == kPicture && file.preview.empty())
            file.preview = MakePreview(file.path);
    }
    UIManager* manager = UIManager::GetCurrent();
    if (!manager)
        return;
    UIEvent event(kFilesChosenEvent, 0, intptr_t(list->files.size()), nullptr);
    event.object = RefPtr<RefCountable>(list.Get());
    manager->PostMessage(std::move(event));
}

void ImageFileDialog::OnSaved(bool ok)
{
    UIManager* manager = UIManager::GetCurrent();
    if (!manager)
        return;
    UIEvent event(kSavedEvent, 0, 0, nullptr);
    event.text = StringPreset::GetString(ok ? StringId::kPictureSaved : StringId::kPictureNotSaved);
    manager->PostMessage(std::move(event));
}

std::string ImageFileDialog::MakePreview(const std::string& picture) const
{
    // The header first: most pictures fit and need no decoding at all.
    Image header;
    if (!header.Load(picture, Image::kLoadHeader) || header.GetWidth() <= 0 || header.GetHeight() <= 0)
        return std::string();
    const int width = header.GetWidth();
    const int height = header.GetHeight();
    if (width <= maxWidth && height <= maxHeight)
        return picture;

    Image source;
    if (!source.Load(picture, Image::kLoadPixels) || !source.HasPixels())
        return std::string();
    // The whole picture fits in maxWidth x maxHeight; a limit of 0 or less
    // still leaves one pixel.
    double factor = std::fmin(double(maxWidth) / double(source.GetWidth()),
                              double(maxHeight) / double(source.GetHeight()));
    const int newWidth = ScaledSide(source.GetWidth(), factor);
    const int newHeight = ScaledSide(source.GetHeight(), factor);
    const int channels = source.BytesPerPixel();
    std::vector<uint8_t> pixels(size_t(newWidth) * size_t(newHeight) * size_t(channels));
    // The target buffer was sized above as width x height x channels, without padding between
    // rows.
    if (!BoxFilter::Resample(source.GetPixels().data(), source.GetWidth(), source.GetHeight(), channels,
                             pixels.data(), newWidth, newHeight))
        return std::string();
    // Frees the full-size pixels before the scaled image takes its own copy, which keeps the peak
    // memory down.
    source.Clear();

    Image scaled;
    // The rows are already in the image's own order.
    if (!scaled.SetPixels(pixels.data(), newWidth, newHeight, channels == 4 ? 1 : 0, false))
        return std::string();
    std::string path = NextPreviewPath();
    return scaled.SaveToFile(path, false) ? path : std::string();
}

bool ImageFileDialog::IsVideoName(const std::string& path)
{
    return path.find(".mp4") != std::string::npos || path.find(".mov") != std::string::npos;
}

std::string ImageFileDialog::NextPreviewPath()
{
    return CacheFileName("preview_tmp%02u.jpg", g_previewCounter.fetch_add(1) % 100u);
}

std::string ImageFileDialog::NextThumbnailPath() const
{
    // A limit of 0 or less keeps one thumbnail name.
    const unsigned modulus = maxFiles > 0 ? unsigned(maxFiles) : 1u;
    return CacheFileName("myvideo_tmp%02u.jpg", g_thumbnailCounter.fetch_add(1) % modulus);
}
