/*
 * Reads PNG, JPEG and PVR files into pixels or into a new device texture. The file name decides
 * the kind, InFileFolder makes the file's folder current and runs a callback with the bare name,
 * and Decode picks the reader and checks the channel count. PNG and JPEG fill level 0 of the
 * texture, while a PVR file supplies its own list of levels. A texture that cannot be filled
 * completely is released and null is returned.
 */
#include "engine/device/loadimagefile.h"

#include <vector>

#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"
#include "engine/device/pvrfile.h"

namespace {

enum class ImageKind { kNone, kPng, kJpeg, kPvr };

// By the file name, not its folders ("a.png.d/b" is no PNG).
ImageKind KindOf(const std::string& path)
{
    std::string folder, name;
    Path::Split(path, folder, name);
    // Matches anywhere in the name and in these two spellings only: "a.jpg.png" is a PNG because
    // that test comes first, and "a.Png" is no image.
    auto has = [&name](const char* a, const char* b) {
        return name.find(a) != std::string::npos || name.find(b) != std::string::npos;
    };
    if (has(".png", ".PNG"))
        return ImageKind::kPng;
    if (has(".jpg", ".JPG"))
        return ImageKind::kJpeg;
    if (has(".pvr", ".PVR"))
        return ImageKind::kPvr;
    return ImageKind::kNone;
}

// Runs read in the folder of path with the file-name part, and comes back
// to the current folder. A folder that cannot be entered fails the read
// rather than finding a file of the same name where we stand.
template <class Read>
bool InFileFolder(const std::string& path, Read read)
{
    std::string folder, file;
    Path::Split(path, folder, file);
    // A path without a file name fails before the folder stack is touched.
    if (file.empty())
        return false;
    FileSystem::PushDirectory();
    bool ok = false;
    if (folder.empty() || FileSystem::Get()->SetCurrentDirectory(folder.c_str()) == 0)
        ok = read(file);
    // Reached whether or not read ran, so the push above has its pop on failure too.
    FileSystem::PopDirectory();
    return ok;
}

// The channel limits let callers choose between two formats, RGB and RGBA; a PNG that decodes to 1
// or 2 channels is refused.
bool Decode(ImageKind kind, const std::string& file, DecodedPicture& picture)
{
    if (kind == ImageKind::kPng)
        return PngFileReader(file, picture, false, false) && (picture.channels == 3 || picture.channels == 4);
    if (kind == ImageKind::kJpeg)
        return ReadJpegFile(file, picture, false, false) && picture.channels == 3;
    return false;
}

}  // namespace

bool DecodeImageFile(const std::string& path, DecodedPicture& picture)
{
    const ImageKind kind = KindOf(path);
    if (kind != ImageKind::kPng && kind != ImageKind::kJpeg)
        return false;
    return InFileFolder(path, [&](const std::string& file) { return Decode(kind, file, picture); });
}

DxTexture* LoadImageFile(const std::string& path, int usage)
{
    DxDevice* device = DxDevice::Get();
    const ImageKind kind = KindOf(path);
    if (!device || kind == ImageKind::kNone)
        return nullptr;
    DxTexture* result = nullptr;
    // The callback's answer is not used here: result stays null until a texture has been filled
    // completely.
    InFileFolder(path, [&](const std::string& file) {
        if (kind == ImageKind::kPvr) {
            int format = 0;
            std::vector<PvrLevel> levels;
            if (!ReadPvrFile(file, &format, levels) || levels.empty())
                return false;
            DxTexture* texture = device->CreateTexture();
            if (!texture)
                return false;
            // The first entry sets the texture size. Each entry then goes to the level number it
            // records, not to its index, and the first failure ends the loop.
            bool ok = texture->Create(levels[0].width, levels[0].height, 0, format, usage);
            for (size_t i = 0; ok && i < levels.size(); ++i) {
                const PvrLevel& l = levels[i];
                // Small levels record a pitch of 0; the data's size is what counts.
                ok = texture->UpdateLevel(l.level, l.width, l.height, format, l.pitch > 0 ? l.pitch : 1,
                                          l.bytes.data());
            }
            if (!ok) {
                // Gives back the reference from CreateTexture, since the caller will get null and
                // could not do it.
                texture->Release();
                return false;
            }
            result = texture;
            return true;
        }
        DecodedPicture picture;
        if (!Decode(kind, file, picture))
            return false;
        DxTexture* texture = device->CreateTexture();
        if (!texture)
            return false;
        // Decode lets only 3 or 4 channels through, so anything but 3 is RGBA.
        const int format = picture.channels == 3 ? kFmtRGB8 : kFmtRGBA8;
        if (!texture->Create(picture.width, picture.height, 0, format, usage) ||
            !texture->UpdateLevel(0, picture.width, picture.height, format, static_cast<int>(picture.RowBytes()),
                                  picture.pixels.data())) {
            texture->Release();
            return false;
        }
        result = texture;
        return true;
    });
    return result;
}
