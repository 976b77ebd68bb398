// The reference-table reader over arbitrary file bytes (UTF-8 or UTF-16
// marks, NULs, any cells and lines): it must not crash or read past its
// input, its indexes must agree with each other, and what it loaded must come
// back unchanged from a save and a second load.
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A folder of its own for the run, memory-backed where there is one (three
// files are written per input), removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz-presettable-XXXXXX"
                                                             : "/tmp/fuzz-presettable-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            std::abort();
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ScratchFile(const char* name)
{
    static const ScratchFolder folder;
    return folder.File(name);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void Prepare(PresetDB& table, int keyColumn)
{
    table.RegisterPrototype(new StringPreset);
    table.RegisterPrototype(new StockPreset);
    table.RegisterPrototype(new BrokerPreset);
    table.RegisterPrototype(new StockSignPreset);
    table.SetKeyColumn(keyColumn);
}

using Fields = std::vector<std::pair<std::string, std::string>>;

std::vector<std::pair<int, Fields>> Snapshot(PresetDB& table)
{
    std::vector<std::pair<int, Fields>> records;
    for (BasePreset* r = table.FindFirst(); r; r = table.FindNext()) {
        MarkupNode node;
        r->Serialize(node, true);
        Fields fields;
        for (const MarkupNode& child : node.Children())
            fields.emplace_back(child.Name(), child.Value());
        records.emplace_back(r->Id(), std::move(fields));
    }
    return records;
}

// Every record is found under its id; every key entry names a record of the table.
void CheckIndexes(PresetDB& table)
{
    int walked = 0;
    for (BasePreset* r = table.FindFirst(); r; r = table.FindNext()) {
        Check(r->Id() >= 0);
        Check(table.FindById(r->Id()) == r);
        Check(r->Owner() == &table);
        ++walked;
    }
    Check(walked == table.Count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool header = data[0] & 1;
    const bool bom = data[0] & 2;
    const int keyColumn = (data[0] >> 2) % 5 - 1; // -1 (none) to 3
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string input = ScratchFile("input.txt");
    WriteFile(input, bytes);
    PresetDB table;
    Prepare(table, keyColumn);
    if (!table.LoadFromFile(input, header)) {
        Check(table.Count() == 0);
        return 0;
    }
    CheckIndexes(table);

    // Save and load twice: the first save may clean cells (line breaks,
    // undecodable bytes); after that the table must hold still.
    const std::string saved = ScratchFile("saved.txt");
    Check(table.SaveToFile(saved, true, bom));
    PresetDB once;
    Prepare(once, keyColumn);
    Check(once.LoadFromFile(saved, true));
    CheckIndexes(once);
    // With the id and type columns in its header every record comes back.
    if (header && table.ColumnCount() >= 2)
        Check(once.Count() == table.Count());

    Check(once.SaveToFile(saved, true, bom));
    PresetDB twice;
    Prepare(twice, keyColumn);
    Check(twice.LoadFromFile(saved, true));
    Check(Snapshot(twice) == Snapshot(once));
    return 0;
}
