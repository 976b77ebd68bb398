// Reading every file of a 50 MB media archive through the zip file system,
// against reading the same files from the disk through the stdio file system.
// The archive (half compressible text, deflated; half random bytes, stored)
// is built with zip(1) in a temporary folder when the benchmark starts.
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/zipfilesystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 256 * 1024;
constexpr int kFilesPerKind = 100; // 2 kinds x 100 x 256 KB = 50 MB

enum Kind { kAll = 0, kText = 1, kRandom = 2 };

struct MediaArchive {
    std::string root;
    std::string archive;
    std::vector<std::string> names[3]; // "media/..." per kind
    ZipFileSystem zip;

    MediaArchive()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morv-zipbench-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            std::abort();
        root = pattern;
        std::filesystem::create_directories(root + "/media/text");
        std::filesystem::create_directories(root + "/media/noise");
        std::mt19937 random(42);
        const char* words[] = {"<Object>", "</Object>", "Name", "Button", "Label", "Left", "Top", "1920",
                               "Visible", "true", "Caption", "\r\n", "  ", "ff0000ff"};
        for (int i = 0; i < kFilesPerKind; ++i) {
            std::string text;
            while (text.size() < kFileSize)
                text += std::string(words[random() % 14]) + (random() % 3 ? " " : std::to_string(random() % 1000));
            text.resize(kFileSize);
            Write("media/text/t" + std::to_string(i) + ".txt", text, kText);

            std::string noise(kFileSize, '\0');
            for (char& c : noise)
                c = static_cast<char>(random());
            Write("media/noise/n" + std::to_string(i) + ".bin", noise, kRandom);
        }
        archive = root + "/media.zip";
        std::string command = "cd '" + root + "' && zip -q -r -X -n .bin media.zip media";
        if (std::system(command.c_str()) != 0 || !zip.MountArchive(archive.c_str(), "media", nullptr))
            std::abort();
    }
    ~MediaArchive()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void Write(const std::string& name, const std::string& bytes, Kind kind)
    {
        FILE* file = std::fopen((root + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        names[kind].push_back(name);
        names[kAll].push_back(name);
    }

    static MediaArchive& Get()
    {
        static MediaArchive archive;
        return archive;
    }
};

// Opens, reads in 64 KB chunks and closes every file; returns the bytes read.
int64_t ReadEvery(IFileSystem& fs, const std::vector<std::string>& paths)
{
    static std::vector<char> buffer(64 * 1024);
    int64_t total = 0;
    for (const std::string& path : paths) {
        FileHandle* file = fs.Open(path.c_str(), "rb");
        if (!file)
            std::abort();
        size_t got;
        while ((got = fs.Read(buffer.data(), 1, buffer.size(), file)) > 0)
            total += static_cast<int64_t>(got);
        fs.Close(file);
    }
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

void BM_ZipReadAll(benchmark::State& state)
{
    MediaArchive& media = MediaArchive::Get();
    std::vector<std::string> paths;
    for (const std::string& name : media.names[state.range(0)])
        paths.push_back(name.substr(6)); // relative to /media/
    int64_t bytes = 0;
    for (auto _ : state)
        bytes += ReadEvery(media.zip, paths);
    state.SetBytesProcessed(bytes);
}

void BM_DiskReadAll(benchmark::State& state)
{
    MediaArchive& media = MediaArchive::Get();
    std::vector<std::string> paths;
    for (const std::string& name : media.names[state.range(0)])
        paths.push_back(media.root + "/" + name);
    IFileSystem& disk = *FileSystem::Stdio();
    int64_t bytes = 0;
    for (auto _ : state)
        bytes += ReadEvery(disk, paths);
    state.SetBytesProcessed(bytes);
}

// Arguments: 0 every file, 1 the compressible (deflated) half, 2 the random (stored) half.
BENCHMARK(BM_ZipReadAll)->Arg(kAll)->Arg(kText)->Arg(kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskReadAll)->Arg(kAll)->Arg(kText)->Arg(kRandom)->Unit(benchmark::kMillisecond);

} // namespace
