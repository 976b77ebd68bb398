// Start-up cost of the largest reference table and the cost of the most
// called text operation.
#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The archive mounted as the current file system for one benchmark.
class MountedArchive {
public:
    // Mounts the archive and makes it the global file system. On failure the benchmark is marked
    // as skipped and Ok() stays false, so callers must test it before loading anything.
    explicit MountedArchive(benchmark::State& state)
    {
        if (!fs_.MountArchive(MEDIA_ARCHIVE, "media", nullptr)) {
            state.SkipWithError("media.zip not found; build the media_archive target");
            return;
        }
        FileSystem::Set(&fs_);
        ok_ = true;
    }
    // Runs before fs_ is destroyed, so the global pointer never refers to a dead file system.
    ~MountedArchive() { FileSystem::Set(nullptr); }
    bool Ok() const { return ok_; }

private:
    ZipFileSystem fs_;
    bool ok_ = false;
};

void BM_LoadStockTableFromArchive(benchmark::State& state)
{
    MountedArchive archive(state);
    if (!archive.Ok())
        return;
    StockPresetDB& table = StockPreset::Table();
    for (auto _ : state) {
        // Emptying the table inside the loop makes each pass load from scratch; the clearing is
        // part of the measured time.
        table.Clear();
        benchmark::DoNotOptimize(LoadStockPresets());
    }
    // Must be read before the final Clear, which would leave a count of 0.
    state.counters["rows"] = table.Count();
    table.Clear();
}
BENCHMARK(BM_LoadStockTableFromArchive)->Unit(benchmark::kMillisecond);

void BM_LoadAllTablesFromArchive(benchmark::State& state)
{
    MountedArchive archive(state);
    if (!archive.Ok())
        return;
    for (auto _ : state) {
        // As with the single table, each pass starts empty, so the time includes dropping the
        // tables of the pass before.
        ClearPresetTables();
        LoadPresetTables();
    }
    ClearPresetTables();
}
BENCHMARK(BM_LoadAllTablesFromArchive)->Unit(benchmark::kMillisecond);

// GetString against the shipped string table, with 0 to 3 typed arguments.
class StringTable {
public:
    // The archive member is built first, so it is already the current file system when the strings
    // are loaded.
    explicit StringTable(benchmark::State& state) : archive_(state)
    {
        if (archive_.Ok())
            LoadStringPresets();
    }
    // The strings are cleared first and the archive is unmounted after that, when the member is
    // destroyed.
    ~StringTable() { StringPreset::Table().Clear(); }
    // Also false when the archive opened but gave no strings, so that lookups are not timed
    // against an empty table.
    bool Ok() const { return archive_.Ok() && StringPreset::Table().Count() > 0; }

private:
    MountedArchive archive_;
};

void BM_GetString(benchmark::State& state)
{
    StringTable strings(state);
    if (!strings.Ok())
        return;
    // The benchmark argument, 0 to 3, picks how many values are passed to GetString; 3 takes the
    // default branch.
    const int args = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        switch (args) {
        case 0: text = StringPreset::GetString(1013); break;                        // a plain text
        case 1: text = StringPreset::GetString(16, 9038); break;                    // "%d"
        case 2: text = StringPreset::GetString(115, "#ff3e27", "123.45 +1.25"); break; // two texts
        default: text = StringPreset::GetString(99, "1101", "嵐昕水泥", "1101"); break;  // three texts
        }
        // Adds up the length of every result, so the reported throughput is in bytes of finished
        // text, not of format strings.
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GetString)->DenseRange(0, 3);

// Passes an int, a double and a text along with the id, so that the cost of handing over mixed
// argument types is included in the lookup time.
void BM_GetStringUnknownId(benchmark::State& state)
{
    StringTable strings(state);
    if (!strings.Ok())
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(StringPreset::GetString(5000, 1, 2.5, "x"));
}
BENCHMARK(BM_GetStringUnknownId);

} // namespace
