// Decoding speed of the program's PNG and JPEG readers next to a bare
// libpng / libjpeg decode of the same bytes in the same run, and the PNG
// writer's two packings on a window's copy. The pictures
// (1024 x 1024, photo-like: smooth gradients with fine texture) are made at
// start with the program's own writers.
//
// MB/s counts decoded pixel bytes. Run:
//   build/bench/picture_bench --benchmark_min_time=0.5
#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kSide = 1024;

std::vector<uint8_t> PhotoLikePixels()
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            int grain = int((noise >> 16) % 9) - 4;
            double fx = x / double(kSide), fy = y / double(kSide);
            double r = 128 + 100 * std::sin(fx * 6.0 + fy * 2.0);
            double g = 128 + 90 * std::cos(fy * 5.0 - fx * 1.5);
            double b = 128 + 80 * std::sin((fx + fy) * 4.0);
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 3];
            p[0] = uint8_t(std::lround(std::fmin(255, std::fmax(0, r + grain))));
            p[1] = uint8_t(std::lround(std::fmin(255, std::fmax(0, g + grain))));
            p[2] = uint8_t(std::lround(std::fmin(255, std::fmax(0, b + grain))));
        }
    }
    return pixels;
}

struct Files {
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpeg;
    std::string pngPath;
    std::string jpegPath;

    Files()
    {
        std::vector<uint8_t> pixels = PhotoLikePixels();
        ByteSink pngSink, jpegSink;
        if (!EncodePng(kSide, kSide, 3, kSide * 3, pixels.data(), true, pngSink)
            || !EncodeJpeg(kSide, kSide, 3, kSide * 3, pixels.data(), 90, true, jpegSink))
            std::abort();
        png = pngSink.Bytes();
        jpeg = jpegSink.Bytes();
        std::string base = "/tmp/morv-picture-bench-" + std::to_string(getpid());
        pngPath = base + ".png";
        jpegPath = base + ".jpg";
        if (!pngSink.SaveToFile(pngPath) || !jpegSink.SaveToFile(jpegPath))
            std::abort();
    }
    ~Files()
    {
        std::remove(pngPath.c_str());
        std::remove(jpegPath.c_str());
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

// Runs one decode per iteration; MB/s counts the decoded pixel bytes.
template <class Decode>
void Run(benchmark::State& state, size_t inputBytes, Decode decode)
{
    for (auto _ : state) {
        std::vector<uint8_t> pixels;
        if (!decode(pixels))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 3);
    state.counters["file_KB"] = double(inputBytes) / 1024.0;
}

// Our readers, from memory or from the file through the file system.
bool OursFromMemory(bool (*decoder)(ByteSource&, DecodedPicture&, bool), const std::vector<uint8_t>& file,
                    std::vector<uint8_t>& pixels)
{
    ByteSource source(file.data(), file.size());
    DecodedPicture picture;
    bool ok = decoder(source, picture, false);
    pixels.swap(picture.pixels);
    return ok;
}

bool OursFromFile(bool (*reader)(const std::string&, DecodedPicture&, bool, bool), const std::string& path,
                  std::vector<uint8_t>& pixels)
{
    DecodedPicture picture;
    bool ok = reader(path, picture, false, true);
    pixels.swap(picture.pixels);
    return ok;
}

void BM_PngOurs(benchmark::State& state)
{
    const Files& f = TheFiles();
    Run(state, f.png.size(), [&](std::vector<uint8_t>& px) { return OursFromMemory(DecodePngBottomFirst, f.png, px); });
}

void BM_PngOursFromFile(benchmark::State& state)
{
    const Files& f = TheFiles();
    Run(state, f.png.size(), [&](std::vector<uint8_t>& px) { return OursFromFile(ReadPngFile, f.pngPath, px); });
}

void BM_JpegOurs(benchmark::State& state)
{
    const Files& f = TheFiles();
    Run(state, f.jpeg.size(),
        [&](std::vector<uint8_t>& px) { return OursFromMemory(DecodeJpegBottomFirst, f.jpeg, px); });
}

void BM_JpegOursFromFile(benchmark::State& state)
{
    const Files& f = TheFiles();
    Run(state, f.jpeg.size(), [&](std::vector<uint8_t>& px) { return OursFromFile(ReadJpegFile, f.jpegPath, px); });
}

// ---------------------------------------------------------------- bare libraries

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->pos < length)
        png_error(png, "short");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

bool BarePngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file.data(), file.size(), 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadMemory);
    png_read_info(png, info);
    const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.assign(rowBytes * h, 0);
    rows.resize(h);
    for (size_t y = 0; y < h; ++y)
        rows[y] = pixels.data() + (h - 1 - y) * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return w > 0;
}

void BM_PngBare(benchmark::State& state)
{
    const Files& f = TheFiles();
    std::vector<png_bytep> rows;
    Run(state, f.png.size(), [&](std::vector<uint8_t>& px) { return BarePngDecode(f.png, px, rows); });
}

bool BareJpegDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels, std::vector<JSAMPROW>& rows)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t w = info.output_width, h = info.output_height;
    pixels.assign(w * h * 3, 0);
    rows.resize(h);
    for (size_t y = 0; y < h; ++y)
        rows[y] = pixels.data() + (h - 1 - y) * w * 3;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &rows[info.output_scanline], info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return w > 0;
}

void BM_JpegBare(benchmark::State& state)
{
    const Files& f = TheFiles();
    std::vector<JSAMPROW> rows;
    Run(state, f.jpeg.size(), [&](std::vector<uint8_t>& px) { return BareJpegDecode(f.jpeg, px, rows); });
}

// A window's copy as a screenshot reads it (RGBA, 1536 x 864): flat panels
// in a few colours with rows of small glyph-like marks, as tables and
// charts draw them.
std::vector<uint8_t> WindowLikePixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t noise = 777;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const int panel = (x / 384 + y / 216) % 3;
            uint8_t r = panel == 0 ? 0x1B : panel == 1 ? 0x22 : 0x10, g = 0x1C, b = 0x26;
            noise = noise * 1103515245u + 12345u;
            // Glyph rows 14 pixels high every 24, marks in about a third of their pixels.
            if (y % 24 < 14 && x % 96 < 70 && (noise >> 16) % 3 == 0)
                r = g = b = uint8_t(0xC0 + (noise >> 24) % 64);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 0xFF;
        }
    }
    return pixels;
}

// Writing a window's copy: the smallest packing (0) and the quick one (1)
// that the screenshots use. MB/s counts the pixel bytes written.
void BM_PngWriteWindow(benchmark::State& state)
{
    const int width = 1536, height = 864;
    static const std::vector<uint8_t> pixels = WindowLikePixels(width, height);
    const bool quick = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        ByteSink sink;
        if (!EncodePng(width, height, 4, size_t(width) * 4, pixels.data(), true, sink, quick))
            state.SkipWithError("encode failed");
        bytes = sink.Bytes().size();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
    state.counters["file_KB"] = double(bytes) / 1024.0;
}

} // namespace

BENCHMARK(BM_PngWriteWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOursFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegOursFromFile)->Unit(benchmark::kMillisecond);
