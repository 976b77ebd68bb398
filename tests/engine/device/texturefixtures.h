#pragma once
// Picture files for the texture tests, written at test time by the
// program's own PNG and JPEG writers, and a file system that logs opens.
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/files/ifilesystem.h"
#include "support/tempfolder.h"

// Texel (x, y) of the w x h test picture, y from the top: R, G, B, A.
inline std::vector<uint8_t> TestTexel(int x, int y, int w)
{
    const int i = y * w + x;
    return {uint8_t(i * 16 + 5), uint8_t(255 - i * 13), uint8_t((x * 70 + y * 30) & 255), uint8_t(60 + i * 12)};
}

// Rows from the top; channels 3 or 4.
inline std::vector<uint8_t> TestPixels(int w, int h, int channels)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::vector<uint8_t> t = TestTexel(x, y, w);
            pixels.insert(pixels.end(), t.begin(), t.begin() + channels);
        }
    return pixels;
}

// Writes a PNG (RGB or RGBA) of the test picture under the folder; returns its path.
inline std::string WriteTestPng(const TempFolder& folder, const std::string& relative, int w = 4, int h = 4,
                                int channels = 3)
{
    const std::string path = folder.Write(relative, "");
    const std::vector<uint8_t> pixels = TestPixels(w, h, channels);
    WritePngFile(path, w, h, channels, size_t(w) * size_t(channels), pixels.data(), false);
    return path;
}

inline std::string WriteTestJpeg(const TempFolder& folder, const std::string& relative, int w = 8, int h = 8)
{
    const std::string path = folder.Write(relative, "");
    const std::vector<uint8_t> pixels = TestPixels(w, h, 3);
    WriteJpegFile(path, w, h, 3, size_t(w) * 3, pixels.data(), 90, false);
    return path;
}

// The disk file system, logging the folder and name of every open.
class OpenLogFs : public IFileSystem {
public:
    FileHandle* Open(const char* path, const char* mode) override
    {
        char directory[1024] = {};
        GetCurrentDirectory(directory, sizeof directory - 1);
        opens.push_back(std::string(directory) + "/" + path);
        return IFileSystem::Open(path, mode);
    }
    std::vector<std::string> opens;
};
