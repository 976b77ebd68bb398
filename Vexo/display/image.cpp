/*
 * Keeps a picture as rows of RGB or RGBA bytes, bottom row first, as a texture, or as both, and
 * moves it between files, memory and the display. Loading picks a decoder by the file's extension,
 * TakePicture stores the result, MakeTexture uploads it, and the pixels are then dropped unless
 * the kind of load keeps them. GetTexture makes a missing texture on demand, from the pixels if
 * they are there, else by reading path_ again; ReleaseTextureIfIdle relies on that. Flip, Rotate
 * and SetAlpha change the pixels alone, while a resampling Resize and Crop also replace the
 * texture. Methods that hold lock_ call others that take it again, so the lock has to admit the
 * same thread more than once.
 */
#include "Vexo/display/image.h"

#include "Vexo/base/clock.h"
#include "Vexo/display/bmpfile.h"
#include "Vexo/display/boxfilter.h"
#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/giffile.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/display/tgafile.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::string Lower(std::string text)
{
    // ASCII letters only: other bytes, such as those of UTF-8 names, pass unchanged and so compare
    // exactly.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// The path as recorded: itself when absolute, else the current directory
// followed by its file name.
std::string FullPath(const std::string& path, const std::string& file)
{
    if (!path.empty() && (path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos))
        return path;
    // The folder part of the path is dropped and no separator is added, so the current directory
    // must end with one. Load makes the picture's folder current before it calls this.
    return FileSystem::GetCurrentDirectory() + file;
}

using SourceDecoder = bool (*)(ByteSource& source, DecodedPicture& picture, bool headerOnly);

// Null for a type without a decoder. Decode checks for that; ReadFile calls the result directly,
// so it must be given one of the types listed here.
SourceDecoder DecoderOf(int type)
{
    switch (type) {
    case Image::kBmp: return DecodeBmp;
    case Image::kTga: return DecodeTga;
    case Image::kGif: return DecodeGif;
    case Image::kPng: return DecodePngBottomFirst;
    case Image::kJpeg: return DecodeJpegBottomFirst;
    default: return nullptr;
    }
}

// The format of a picture in memory by its first bytes; TGA has no mark.
int TypeOfContent(const uint8_t* data, size_t size)
{
    // Each test looks at the size before the bytes, so a buffer shorter than a mark is not read
    // past its end.
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0)
        return Image::kPng;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return Image::kJpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return Image::kBmp;
    // The four bytes common to GIF87a and GIF89a.
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return Image::kGif;
    // Unknown data ends up here too, so it is left to the TGA decoder to refuse it.
    return Image::kTga;
}

} // namespace

// Looks at the text from the last dot on, in lower case. That text holds a single dot, at its
// start, so an entry matches as a prefix: "a.PNG?x" is a PNG, while "a.png.bak" gives kNoFile.
int ImageFileTypeFromName(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return Image::kNoFile;
    const std::string extension = Lower(path.substr(dot));
    static const struct {
        const char* text;
        int type;
    } kExtensions[] = {
        {".jpg", Image::kJpeg}, {".jpeg", Image::kJpeg}, {".png", Image::kPng},
        {".bmp", Image::kBmp},  {".tga", Image::kTga},   {".gif", Image::kGif},
    };
    for (const auto& entry : kExtensions) {
        if (extension.find(entry.text) != std::string::npos)
            return entry.type;
    }
    return Image::kNoFile;
}

Image::Image() = default;

Image::~Image()
{
    Clear();
    if (TextureCache* cache = GetCache()) {
        SetKept(false);
        cache->Detach(this);
    }
}

// Reads the picture again even when the path is the one already held. With a new path the old
// texture and pixels go first, so they are lost even if the load then fails, for instance on an
// unknown extension.
bool Image::Load(const std::string& path, int kind)
{
    if (path.empty())
        return false;
    std::string folder, file;
    Path::Split(path, folder, file);
    // path_ holds the recorded full form. For the same full path, in whatever case, the old
    // texture stays in use until LoadFile has a new one.
    if (!EqualNoCase(path, path_) || !EqualNoCase(file, name_)) {
        // The directory lock comes before the image's lock.
        FileSystem::PushDirectory();
        // FullPath reads the current directory, so the folder has to be set before it is called;
        // PopDirectory puts the previous one back.
        FileSystem::Get()->SetCurrentDirectory(folder.c_str());
        {
            // The inner scope gives lock_ up before PopDirectory, which keeps the two locks nested
            // in one order.
            CS_Lock::Guard guard(lock_);
            name_ = file;
            DeleteTexture();
            FreePixels();
            path_ = FullPath(path, file);
        }
        FileSystem::PopDirectory();
    }
    int type = ImageFileTypeFromName(file);
    if (type == kNoFile)
        return false;
    return LoadFile(path_, type, kind);
}

// The kind decides what is left afterwards: the size alone for kLoadHeader, a texture for
// kLoadTexture, pixels for kLoadPixels, both for kLoadKeepPixels. The answer tells whether
// decoding worked, not whether a texture could be made; CreateTexture therefore checks texture_
// itself.
bool Image::LoadFile(const std::string& path, int type, int kind)
{
    if (path.empty())
        return false;
    CS_Lock::Guard guard(lock_);
    const bool ok = DecodeFile(path, type, kind == kLoadHeader);
    if (ok && (kind == kLoadTexture || kind == kLoadKeepPixels) && HasPixels()) {
        // The texture the image had stays when the new one cannot be made.
        if (std::unique_ptr<ShapeTexture> texture = MakeTexture())
            texture_ = std::move(texture);
    }
    // This runs after a failed decode as well, so pixels from an earlier load go too.
    if (kind != kLoadKeepPixels && kind != kLoadPixels)
        FreePixels();
    // MakeTexture used the blend mode from before this load; the texture gets the one that suits
    // the new picture here.
    SetBlendMode(hasAlpha_ == 1 ? 1 : 0);
    return ok;
}

bool Image::DecodeFile(const std::string& path, int type, bool headerOnly)
{
    switch (type) {
    case kBmp: return LoadBmp(path, headerOnly);
    case kTga: return LoadTga(path, headerOnly);
    case kGif: return LoadGif(path, headerOnly);
    // The content decides: a JPEG named .png is still read, and the other way round.
    case kPng: return LoadPng(path, headerOnly) || LoadJpeg(path, headerOnly);
    case kJpeg: return LoadJpeg(path, headerOnly) || LoadPng(path, headerOnly);
    default: return false;
    }
}

bool Image::LoadPng(const std::string& path, bool headerOnly)
{
    DecodedPicture picture;
    if (!PngFileReader(path, picture, headerOnly, true))
        return false;
    // The type recorded is the one that was decoded, which may differ from the file's extension
    // when DecodeFile fell back to the other format.
    TakePicture(picture, kPng);
    return true;
}

bool Image::LoadJpeg(const std::string& path, bool headerOnly)
{
    DecodedPicture picture;
    if (!ReadJpegFile(path, picture, headerOnly, true))
        return false;
    // Held over both storing and turning, so another thread that takes the lock does not find the
    // picture stored but not yet upright.
    CS_Lock::Guard guard(lock_);
    TakePicture(picture, kJpeg);
    const int orientation = picture.orientation;
    if (headerOnly) {
        // Orientations 5 to 8 include a quarter turn. There are no pixels to turn here, so the
        // sizes are swapped instead: a 4000 x 3000 header with orientation 6 reports 3000 x 4000,
        // as a full load would.
        if (orientation >= 5 && orientation <= 8)
            std::swap(width_, height_);
        return true;
    }
    ApplyOrientation(orientation);
    return true;
}

bool Image::LoadBmp(const std::string& path, bool headerOnly)
{
    return ReadFile(path, kBmp, headerOnly, "File not found.");
}

bool Image::LoadTga(const std::string& path, bool headerOnly)
{
    return ReadFile(path, kTga, headerOnly, "file not found.");
}

bool Image::LoadGif(const std::string& path, bool headerOnly)
{
    return ReadFile(path, kGif, headerOnly, nullptr);
}

bool Image::ReadFile(const std::string& path, int type, bool headerOnly, const char* notFound)
{
    CS_Lock::Guard guard(lock_);
    ByteSource source(path);
    if (!source.IsOpen()) {
        // Without a text, as for GIF, errorText_ keeps what it held before.
        if (notFound)
            errorText_ = notFound;
        return false;
    }
    DecodedPicture picture;
    if (!DecoderOf(type)(source, picture, headerOnly)) {
        errorText_ = picture.error;
        return false;
    }
    // A GIF without any image reads as nothing and changes nothing.
    if (picture.width > 0)
        TakePicture(picture, type);
    return true;
}

// Decodes a whole file held in memory; kNoFile as the type means finding the format from the
// content. An image that has a texture is refused, so the texture must be released first.
bool Image::Decode(const void* data, size_t size, int type)
{
    if (!data || size == 0)
        return false;
    CS_Lock::Guard guard(lock_);
    if (texture_)
        return false;
    if (type == kNoFile)
        type = TypeOfContent(static_cast<const uint8_t*>(data), size);
    SourceDecoder decoder = DecoderOf(type);
    if (!decoder)
        return false;
    ByteSource source(data, size);
    DecodedPicture picture;
    if (!decoder(source, picture, false)) {
        if (type != kPng && type != kJpeg)
            errorText_ = picture.error;
        return false;
    }
    // A GIF without any image counts as a failure here, whereas ReadFile accepts it.
    if (picture.width == 0)
        return false;
    // kNoFile leaves fileType_ alone. An image that never had a file type is then passed over by
    // ReleaseTextureIfIdle, as its texture could not be read back from a file.
    TakePicture(picture, kNoFile);
    ApplyOrientation(picture.orientation);
    SetBlendMode(hasAlpha_ == 1 ? 1 : 0);
    return true;
}

// Moves the pixels out of the picture, so the caller must not use them afterwards. The size, alpha
// flag and pixels change together because MakeTexture checks them against each other; texture_ is
// not touched and may still show the earlier picture.
void Image::TakePicture(DecodedPicture& picture, int fileType)
{
    CS_Lock::Guard guard(lock_);
    width_ = picture.width;
    height_ = picture.height;
    hasAlpha_ = picture.channels == 4 ? 1 : 0;
    if (fileType != kNoFile)
        fileType_ = fileType;
    pixels_ = std::move(picture.pixels);
}

ShapeTexture* Image::GetTexture()
{
    // Every request counts as a use, and this time is what ReleaseTextureIfIdle measures from.
    lastUsedMs_ = Clock::TickMs();
    if (texture_)
        return texture_.get();
    // A callback, when set, replaces the normal way of making the texture. If no texture comes of
    // it the answer is null, and the next call tries again.
    if (createTexture_)
        createTexture_(this);
    else
        CreateTexture();
    return texture_.get();
}

bool Image::CreateTexture()
{
    CS_Lock::Guard guard(lock_);
    if (texture_)
        return true;
    // Pixels in memory win over the file, since they may hold edits the file lacks. They are kept
    // after the upload.
    if (HasPixels()) {
        texture_ = MakeTexture();
        return texture_ != nullptr;
    }
    // Reading again puts width_ and height_ back to the file's own size. The pixels are kept until
    // the cache has been told, so that a listener that calls Resize finds them there and the file
    // is not read a second time.
    if (!LoadFile(path_, ImageFileTypeFromName(path_), kLoadKeepPixels))
        return false;
    // The owner may rescale the image now that it has been read again.
    if (TextureCache* cache = GetCache())
        cache->NotifyImage(TextureCache::kImageReloaded, this);
    FreePixels();
    return texture_ != nullptr;
}

// Drops a texture only if CreateTexture can bring it back from the file: one made by a callback,
// set from outside or backed by pixels in memory stays. As an example of the time check, a last
// use at 4294967290 and a clock now at 10 give 16 ms idle.
bool Image::ReleaseTextureIfIdle(uint32_t now, uint32_t idleMs)
{
    CS_Lock::Guard guard(lock_);
    if (!texture_ || createTexture_ || HasPixels() || path_.empty() || fileType_ == kNoFile)
        return false;
    // Unsigned difference: right across the wrap of the millisecond clock.
    if (static_cast<uint32_t>(now - lastUsedMs_) < idleMs)
        return false;
    DeleteTexture();
    return true;
}

// Forgets the callback too, so the next GetTexture goes through CreateTexture. Pixels and path
// stay.
void Image::ReleaseTexture()
{
    CS_Lock::Guard guard(lock_);
    DeleteTexture();
    createTexture_ = nullptr;
}

void Image::SetTexture(std::unique_ptr<ShapeTexture> texture)
{
    CS_Lock::Guard guard(lock_);
    // Clear also sets fileType_ to kNoFile, which keeps ReleaseTextureIfIdle from dropping the
    // texture given here. A null texture leaves the image cleared.
    Clear();
    texture_ = std::move(texture);
    if (!texture_)
        return;
    width_ = texture_->GetWidth();
    height_ = texture_->GetHeight();
    hasAlpha_ = texture_->HasAlpha() ? 1 : 0;
}

bool Image::CreateFromSource(void* source, int hasAlpha)
{
    CS_Lock::Guard guard(lock_);
    DeleteTexture();
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display)
        return false;
    std::unique_ptr<ShapeTexture> texture = display->CreateTexture();
    // The new texture is held locally until it succeeds, so a failed one is destroyed on return
    // and the image is left without a texture.
    if (!texture || !texture->CreateFromSource(source, hasAlpha == 1))
        return false;
    texture_ = std::move(texture);
    hasAlpha_ = hasAlpha;
    width_ = texture_->GetWidth();
    height_ = texture_->GetHeight();
    SetBlendMode(hasAlpha == 1 ? 1 : 0);
    return true;
}

bool Image::CreateFromPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows)
{
    CS_Lock::Guard guard(lock_);
    DeleteTexture();
    FreePixels();
    if (!CopyPixels(pixels, width, height, hasAlpha, flipRows))
        return false;
    texture_ = MakeTexture();
    // On failure the image is left with neither pixels nor texture; on success it keeps both.
    if (!texture_) {
        FreePixels();
        return false;
    }
    return true;
}

// Stores pixels without uploading them; the first GetTexture does that. Refused while a texture
// exists, as GetTexture would go on returning the old one.
bool Image::SetPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows)
{
    CS_Lock::Guard guard(lock_);
    if (texture_)
        return false;
    FreePixels();
    return CopyPixels(pixels, width, height, hasAlpha, flipRows);
}

bool Image::CopyPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows)
{
    DecodedPicture picture;
    // Everything is checked before the image is changed. The rows are read one right after
    // another, 3 or 4 bytes a pixel, so a source with padded rows must be packed first.
    if (!pixels || (hasAlpha != 0 && hasAlpha != 1) || !picture.SetSize(width, height, hasAlpha ? 4 : 3))
        return false;
    picture.AllocatePixels();
    const size_t rowBytes = picture.RowBytes();
    for (int i = 0; i < height; ++i) {
        // With flipRows the caller's first row is the top row, stored last.
        std::memcpy(picture.TopRow(i, flipRows), pixels + size_t(i) * rowBytes, rowBytes);
    }
    TakePicture(picture, kNoFile);
    SetBlendMode(hasAlpha == 1 ? 1 : 0);
    return true;
}

// Converts between 3 and 4 bytes a pixel: added alpha is opaque (255), removed alpha is dropped
// without blending. Two RGB pixels, 6 bytes, become 8. An existing texture and the blend mode stay
// as they were.
bool Image::SetAlpha(int wanted)
{
    if (!HasPixels())
        return false;
    CS_Lock::Guard guard(lock_);
    if (wanted != 0 && wanted != 1)
        return false;
    if (wanted == hasAlpha_)
        return true;
    const size_t count = size_t(width_) * size_t(height_);
    std::vector<uint8_t> converted(count * (wanted ? 4 : 3));
    const uint8_t* in = pixels_.data();
    uint8_t* out = converted.data();
    for (size_t i = 0; i < count; ++i) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        if (wanted) {
            out[3] = 255;
            in += 3;
            out += 4;
        } else {
            in += 4;
            out += 3;
        }
    }
    pixels_.swap(converted);
    hasAlpha_ = wanted;
    return true;
}

bool Image::Resize(int width, int height, bool resample)
{
    if (!resample) {
        // Only the drawn size changes; the texture keeps its pixels.
        width_ = width;
        height_ = height;
        // The pixels still have the old size; kept, they would not match width_ and height_, by
        // which the other methods index them.
        FreePixels();
        return true;
    }
    CS_Lock::Guard guard(lock_);
    // False here means that nothing was done, not that something failed.
    if (width == width_ && height == height_)
        return false;
    DecodedPicture target;
    if (!target.SetSize(width, height, BytesPerPixel()))
        return false;
    // Pixels dropped after an upload are read from the file again, which also resets width_ and
    // height_ to the size the resampling starts from.
    if (!HasPixels() && !LoadFile(path_, ImageFileTypeFromName(path_), kLoadPixels))
        return false;
    if (!HasPixels())
        return false;
    target.AllocatePixels();
    if (!BoxFilter::Resample(pixels_.data(), width_, height_, BytesPerPixel(), target.pixels.data(), width,
                             height))
        return false;
    pixels_.swap(target.pixels);
    width_ = width;
    height_ = height;
    // The pixels and size have changed by now, so a false answer means that just the texture is
    // missing.
    texture_ = MakeTexture();
    return texture_ != nullptr;
}

// Mode 1 mirrors left and right, 2 top and bottom, 3 both, which is a half turn; other modes
// change nothing. Pixels are swapped in place from the edges inward, so of 5 columns 0 trades with
// 4, 1 with 3, and 2 stays.
bool Image::Flip(int mode)
{
    if (!HasPixels())
        return false;
    const size_t bpp = size_t(BytesPerPixel());
    const size_t rowBytes = size_t(width_) * bpp;
    if (mode == 1 || mode == 3) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = pixels_.data() + size_t(y) * rowBytes;
            for (int a = 0, b = width_ - 1; a < b; ++a, --b)
                std::swap_ranges(row + size_t(a) * bpp, row + size_t(a + 1) * bpp, row + size_t(b) * bpp);
        }
    }
    if (mode == 2 || mode == 3) {
        for (int a = 0, b = height_ - 1; a < b; ++a, --b)
            std::swap_ranges(pixels_.data() + size_t(a) * rowBytes, pixels_.data() + size_t(a + 1) * rowBytes,
                             pixels_.data() + size_t(b) * rowBytes);
    }
    return true;
}

// Mode 1 is a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise; other
// values leave the picture alone and still answer true.
bool Image::Rotate(int mode)
{
    if (!HasPixels())
        return false;
    if (mode == 2)
        return Flip(3);
    if (mode != 1 && mode != 3)
        return true;
    const size_t bpp = size_t(BytesPerPixel());
    const int w = width_;
    const int h = height_;
    // The new picture is h wide and w high; rows count from the bottom.
    std::vector<uint8_t> turned(pixels_.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // For a picture 3 wide and 2 high, mode 1 sends the bottom left pixel (0, 0) to column
            // 0, row 2: the top left of the new picture, 2 wide and 3 high.
            int column = mode == 1 ? y : h - 1 - y;
            int row = mode == 1 ? w - 1 - x : x;
            std::memcpy(&turned[(size_t(row) * size_t(h) + size_t(column)) * bpp],
                        &pixels_[(size_t(y) * size_t(w) + size_t(x)) * bpp], bpp);
        }
    }
    pixels_.swap(turned);
    width_ = h;
    height_ = w;
    return true;
}

// x and y count from the top left corner, although rows are stored bottom first.
bool Image::Crop(int x, int y, int width, int height, bool keepPixels)
{
    CS_Lock::Guard guard(lock_);
    if (!HasPixels())
        LoadFile(path_, ImageFileTypeFromName(path_), kLoadPixels);
    if (!HasPixels())
        return false;
    // Edges are clamped one by one, so a negative x or y moves the rectangle.
    const int64_t left = std::clamp<int64_t>(x, 0, width_);
    const int64_t top = std::clamp<int64_t>(y, 0, height_);
    // Measured from the clamped left edge: in a picture 100 wide, x -20 with width 50 gives
    // columns 0 to 49, and x 80 with width 50 gives 80 to 99. The 64-bit sum cannot overflow.
    const int64_t right = std::clamp<int64_t>(left + width, 0, width_);
    const int64_t bottom = std::clamp<int64_t>(top + height, 0, height_);
    if (right <= left || bottom <= top)
        return false;
    const size_t bpp = size_t(BytesPerPixel());
    const int newWidth = int(right - left);
    const int newHeight = int(bottom - top);
    std::vector<uint8_t> cropped(size_t(newWidth) * size_t(newHeight) * bpp);
    for (int j = 0; j < newHeight; ++j) {
        // Rows are stored bottom first: picture row t (from the top) is row height - 1 - t.
        const size_t from = size_t(height_ - 1 - (top + j));
        // In a picture 100 high, with top 10 and 20 rows kept, the first row copied is stored row
        // 89, which becomes row 19, the top of the new picture.
        const size_t to = size_t(newHeight - 1 - j);
        std::memcpy(&cropped[to * size_t(newWidth) * bpp],
                    &pixels_[(from * size_t(width_) + size_t(left)) * bpp], size_t(newWidth) * bpp);
    }
    pixels_.swap(cropped);
    width_ = newWidth;
    height_ = newHeight;
    texture_ = MakeTexture();
    if (!keepPixels)
        FreePixels();
    return true;
}

// Writes the pixels in the format the extension names and makes that file the image's own, so
// later reloads read it. TGA, GIF and unknown extensions are refused, even with recordOnly.
bool Image::SaveToFile(const std::string& path, bool recordOnly)
{
    if (!HasPixels())
        return false;
    std::string folder, file;
    Path::Split(path, folder, file);
    const std::string full = FullPath(path, file);
    const int type = ImageFileTypeFromName(file);
    const int bpp = BytesPerPixel();
    const size_t stride = size_t(width_) * size_t(bpp);
    // With recordOnly this starts out true, so the writers below are skipped and only the name,
    // path and type are taken over.
    bool written = recordOnly;
    switch (type) {
    case kBmp:
        written = written || SaveBmp(path);
        break;
    case kPng:
        written = written || WritePngFile(path, width_, height_, bpp, stride, pixels_.data(), true);
        break;
    case kJpeg:
        written = written || WriteJpegFile(path, width_, height_, bpp, stride, pixels_.data(), 90, true);
        break;
    default:
        return false;
    }
    if (!written)
        return false;
    name_ = file;
    path_ = full;
    fileType_ = type;
    return true;
}

bool Image::SaveBmp(const std::string& path)
{
    if (!HasPixels())
        return false;
    ByteSink sink;
    // The file is encoded in memory first, so a failed encoding does not touch the disk.
    if (!EncodeBmp(width_, height_, BytesPerPixel(), pixels_.data(), sink) || !sink.SaveToFile(path)) {
        errorText_ = "save bmp " + path + " failed.";
        return false;
    }
    return true;
}

// The path, name, filter and callback survive, so a later GetTexture can still fill the image
// again.
void Image::Clear()
{
    CS_Lock::Guard guard(lock_);
    DeleteTexture();
    FreePixels();
    width_ = 0;
    height_ = 0;
    fileType_ = kNoFile;
    hasAlpha_ = 1;
    blendMode_ = 0;
}

void Image::SetBlendMode(int index)
{
    // Remembered as well as applied, so that MakeTexture can give it to textures made later.
    blendMode_ = index;
    if (texture_)
        texture_->SetBlendMode(index);
}

void Image::SetFilter(int filter)
{
    filter_ = filter;
    if (texture_)
        texture_->SetFilter(filter);
}

void Image::ApplyOrientation(int orientation)
{
    // Turns the picture upright as the camera's orientation says.
    switch (orientation) {
    case 2: Flip(1); break;
    case 3: Flip(3); break;
    case 4: Flip(2); break;
    // The order matters. Turning clockwise and then mirroring keeps the top left corner in place
    // and exchanges rows with columns; mirroring first would give the result of case 7.
    case 5: Rotate(1); Flip(1); break;
    case 6: Rotate(1); break;
    case 7: Rotate(3); Flip(1); break;
    case 8: Rotate(3); break;
    default: break;
    }
}

std::unique_ptr<ShapeTexture> Image::MakeTexture() const
{
    ShapeDisplay* display = ShapeDisplay::Current();
    // Upload is given no buffer length, so the byte count must match the size exactly before the
    // pointer is handed over.
    if (!display || pixels_.size() != size_t(width_) * size_t(height_) * size_t(BytesPerPixel()) || pixels_.empty())
        return nullptr;
    std::unique_ptr<ShapeTexture> texture = display->CreateTexture();
    if (!texture || !texture->Upload(pixels_.data(), width_, height_, hasAlpha_ == 1))
        return nullptr;
    texture->SetBlendMode(blendMode_);
    // -1 means no filter was chosen, and the texture keeps its own.
    if (filter_ != -1)
        texture->SetFilter(filter_);
    return texture;
}

void Image::DeleteTexture()
{
    texture_.reset();
}

void Image::FreePixels()
{
    pixels_.clear();
    // clear alone would keep the buffer's capacity; this asks for the memory to be given back.
    pixels_.shrink_to_fit();
}
