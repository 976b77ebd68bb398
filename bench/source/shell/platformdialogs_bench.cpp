// What the web view and the picker cost on the main thread:
//   YouTubePage          the generated player page for an id.
//   PlayerPageUrl        the player page address for a video (HLS or not).
//   ShellOpenCheck/0|1   the acceptance rule for a web address (0) and for one
//                        of our own files (1, two realpath calls).
//   PreviewFits          a 1000 x 1000 PNG that is its own preview: only its
//                        header is read.
//   PreviewScaled        a 2048 x 1024 PNG made into a 1024 x 512 JPEG
//                        preview: decode, box filter, encode and write.
#include <benchmark/benchmark.h>

#include "Vexo/display/image.h"
#include "platform/shellopen.h"
#include "source/frame/videoplaydialogimp.h"
#include "source/frame/webviewdialogimp.h"
#include "source/net/imagecache.h"
#include "source/shell/imagefiledialogimp.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A scratch folder for the pictures and previews, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morv-bench-XXXXXX").string();
        path_ = mkdtemp(&pattern[0]) ? pattern : std::string();
        std::filesystem::create_directories(path_ + "/cache");
        ImageCache::Init(nullptr, path_ + "/cache");
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Picture(const std::string& name, int width, int height) const
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 7) ^ (i >> 11));
        Image image;
        image.SetPixels(pixels.data(), width, height, 0, false);
        std::string path = path_ + "/" + name;
        image.SaveToFile(path, false);
        return path;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void YouTubePage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WebViewDialogImp::YouTubePage("dQw4w9WgXcQ"));
}
BENCHMARK(YouTubePage);

void PlayerPageUrl(benchmark::State& state)
{
    const std::string host = "https://media.example";
    const std::string url = "https://cdn.example/school/lesson/2026/12/live-stream-0001.m3u8?token=abcdef";
    for (auto _ : state)
        benchmark::DoNotOptimize(VideoPlayDialogImp::PlayerPageUrl(host, url));
}
BENCHMARK(PlayerPageUrl);

void ShellOpenCheck(benchmark::State& state)
{
    Scratch scratch;
    std::string file = scratch.Picture("page.png", 4, 4);
    std::string target = state.range(0) ? file : "https://news.example/article?id=42";
    for (auto _ : state)
        benchmark::DoNotOptimize(ShellOpen::IsAllowed(target, scratch.Path()));
}
BENCHMARK(ShellOpenCheck)->Arg(0)->Arg(1);

void PreviewFits(benchmark::State& state)
{
    Scratch scratch;
    std::string picture = scratch.Picture("fits.png", 1000, 1000);
    ImageFileDialogImp picker;
    for (auto _ : state)
        benchmark::DoNotOptimize(picker.MakePreview(picture));
}
BENCHMARK(PreviewFits)->Unit(benchmark::kMicrosecond);

void PreviewScaled(benchmark::State& state)
{
    Scratch scratch;
    std::string picture = scratch.Picture("wide.png", 2048, 1024);
    ImageFileDialogImp picker;
    for (auto _ : state)
        benchmark::DoNotOptimize(picker.MakePreview(picture));
    state.SetItemsProcessed(state.iterations() * 2048 * 1024);
}
BENCHMARK(PreviewScaled)->Unit(benchmark::kMillisecond);

} // namespace
