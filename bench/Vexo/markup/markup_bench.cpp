// Document tree throughput: a data-centre JSON reply read into the tree, next
// to RapidJSON's DOM parse of the same text, and XML layout documents of two
// sizes to show the reader stays linear.
//
// BM_JsonPaired/shape/blanks reads one text by both readers in turn within
// each iteration (the same core, the same machine state), shapes 0-3 as
// below and 4 the text-heavy reply, blanks 1 with ", " and ": " and a line
// break after every row; vs_rapidjson is RapidJSON's median time over ours
// (1.0 or more: ours is as fast or faster), by the thread's CPU time and,
// as vs_rapidjson_wall, by the wall clock.
#include "Vexo/markup/jsoncount.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodearena.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A seedable generator so every run reads the same text.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return state_ >> 8;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t state_;
};

const char* const kNames[] = {"星河電", "北辰", "雲帆科", "遠岫電", "青嵐金", "澄江金", "曜石電", "禾豐"};
const char* const kWords[] = {"本公司", "營收", "成長", "獲利", "dividend", "capacity", "訂單", "expansion",
                              "margin", "季報", "outlook", "半導體", "晶圓代工", "2024", "12.5%", "，",
                              "of", "the", "and", "先進製程", "產能", "客戶", "revenue", "Q3"};
// What a server escapes now and then: quotes, line breaks, slashes, a few
// characters as \u groups.
const char* const kEscaped[] = {"\\\"N3\\\"", "line\\nbreak", "https:\\/\\/ir.example.com.tw",
                                "\\u4e2d\\u6587", "\\ud83d\\ude00"};

std::string Number(Lcg& rng)
{
    switch (rng.Below(4)) {
    case 0: return std::to_string(rng.Below(100000));
    case 1: return std::to_string(rng.Below(10000)) + "." + std::to_string(rng.Below(100));
    case 2: return "-" + std::to_string(rng.Below(1000)) + "." + std::to_string(rng.Below(1000));
    default: return std::to_string(rng.Next()) + std::to_string(rng.Below(1000));
    }
}

std::string Text(Lcg& rng, size_t words)
{
    std::string out;
    for (size_t i = 0; i < words; ++i) {
        if (i) out += ' ';
        if (rng.Below(30) == 0)
            out += kEscaped[rng.Below(sizeof kEscaped / sizeof kEscaped[0])];
        else
            out += kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
    }
    return out;
}

// {"Status":0,"Message":"","Data":[[53 columns] x 999]}: numbers, short
// strings (symbols, names, dates) and a few long texts, about 5 MB.
std::string DataCentreReply()
{
    Lcg rng(20250512);
    std::string json = R"({"Status":0,"Message":"","Count":999,"Data":[)";
    for (int row = 0; row < 999; ++row) {
        if (row) json += ',';
        json += '[';
        for (int col = 0; col < 53; ++col) {
            if (col) json += ',';
            if (col == 0) {
                json += '"' + std::to_string(1101 + row) + '"';
            } else if (col == 1) {
                json += '"' + std::string(kNames[rng.Below(8)]) + '"';
            } else if (col == 2) {
                json += "\"2025-05-" + std::to_string(10 + rng.Below(20)) + "\"";
            } else if (col % 10 == 5) {
                json += '"' + Text(rng, 120) + '"';
            } else if (col % 13 == 7) {
                json += rng.Below(5) == 0 ? "null" : "\"" + Text(rng, 3) + "\"";
            } else {
                json += Number(rng);
            }
        }
        json += ']';
    }
    json += "]}";
    return json;
}

const std::string& Reply()
{
    static const std::string reply = DataCentreReply();
    return reply;
}

// Bytes a parsed tree holds: its nodes (children's vectors as allocated)
// and the text too long to live inside its node (a value of more than seven
// bytes, read without making a string of it). The block each node with
// children keeps and the names are not seen from here.
size_t TreeBytes(const MarkupNode& node)
{
    size_t bytes = node.Children().capacity() * sizeof(MarkupNode);
    if (node.ValueView().size() > 7) bytes += node.ValueView().size();
    for (const std::string* s : {&node.Name(), &node.Comment()})
        if (s->capacity() > 15) bytes += s->capacity() + 1;
    if (!node.Comment().empty()) bytes += sizeof(std::string);
    for (const MarkupNode& child : node.Children()) bytes += TreeBytes(child);
    return bytes;
}

size_t NodeCount(const MarkupNode& node)
{
    size_t count = 1;
    for (const MarkupNode& child : node.Children()) count += NodeCount(child);
    return count;
}

void BM_JsonParse_MarkupNode(benchmark::State& state)
{
    const std::string& text = Reply();
    for (auto _ : state) {
        MarkupNode root;
        const bool ok = JsonDocument(&root).Parse(text);
        benchmark::DoNotOptimize(ok);
        if (!ok || root.ChildCount() != 1002) state.SkipWithError("reply did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    MarkupNode tree;
    JsonDocument(&tree).Parse(text);
    state.counters["tree_MB"] = static_cast<double>(TreeBytes(tree)) / 1e6;
}
BENCHMARK(BM_JsonParse_MarkupNode)->Unit(benchmark::kMillisecond);

void BM_JsonParse_RapidJson(benchmark::State& state)
{
    const std::string& text = Reply();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
        if (doc.HasParseError()) state.SkipWithError("reply did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse_RapidJson)->Unit(benchmark::kMillisecond);

// Replies made of many short values, as candle, match and ranking replies
// are. Each shape is read by both readers from the same text.
enum Shape { kFlatNumbers, kShortRows, kManyKeys, kCandles };

std::string ShapeText(int shape)
{
    Lcg rng(7);
    std::string json;
    switch (shape) {
    case kFlatNumbers:
        // 800,000 numbers in one array, about 8.8 MB.
        json = "[";
        for (int i = 0; i < 800000; ++i) {
            if (i) json += ',';
            json += std::to_string(1000000 + rng.Below(9000000)) + "." + std::to_string(rng.Below(10));
        }
        json += "]";
        break;
    case kShortRows:
        // 266,000 rows of a time, a price and a volume.
        json = R"({"Status":0,"Data":[)";
        for (int i = 0; i < 266000; ++i) {
            if (i) json += ',';
            json += "[\"" + std::to_string(90000 + i % 43200) + "\"," + std::to_string(rng.Below(1000)) + "." +
                    std::to_string(rng.Below(100)) + "," + std::to_string(rng.Below(5000)) + "]";
        }
        json += "]}";
        break;
    case kManyKeys:
        // One object of 400,000 members.
        json = "{";
        for (int i = 0; i < 400000; ++i) {
            if (i) json += ',';
            json += "\"k" + std::to_string(i) + "\":" + std::to_string(rng.Below(100000));
        }
        json += "}";
        break;
    default:
        // 999 candles of 53 short numbers, as the data centre sends them.
        json = R"({"Status":0,"Message":"","Count":999,"Data":[)";
        for (int row = 0; row < 999; ++row) {
            if (row) json += ',';
            json += '[';
            for (int col = 0; col < 53; ++col) {
                if (col) json += ',';
                json += std::to_string(rng.Below(1000)) + (col % 3 ? "" : "." + std::to_string(rng.Below(100)));
            }
            json += ']';
        }
        json += "]}";
        break;
    }
    return json;
}

const std::string& ShapeReply(int shape)
{
    static std::string texts[4];
    if (texts[shape].empty()) texts[shape] = ShapeText(shape);
    return texts[shape];
}

const char* ShapeName(int shape)
{
    static const char* const names[] = {"flat_numbers", "short_rows", "many_keys", "candles"};
    return names[shape];
}

void BM_JsonShape_MarkupNode(benchmark::State& state)
{
    const std::string& text = ShapeReply(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        MarkupNode root;
        const bool ok = JsonDocument(&root).Parse(text);
        benchmark::DoNotOptimize(ok);
        if (!ok || root.ChildCount() == 0) state.SkipWithError("reply did not parse");
    }
    // Measured outside the timed loop, so the walk does not count.
    MarkupNode tree;
    JsonDocument(&tree).Parse(text);
    const size_t bytes = TreeBytes(tree), nodes = NodeCount(tree);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["tree_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["node_bytes"] = static_cast<double>(sizeof(MarkupNode));
}
BENCHMARK(BM_JsonShape_MarkupNode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_JsonShape_RapidJson(benchmark::State& state)
{
    const std::string& text = ShapeReply(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
        if (doc.HasParseError()) state.SkipWithError("reply did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonShape_RapidJson)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The text with a blank after each comma and colon outside strings, and a
// line break after a comma that ends a row or member object.
std::string WithBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c;
        if (inString) {
            if (c == '\\') out += text[++i];
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            out += ' ';
        } else if (c == ',') {
            out += i > 0 && (text[i - 1] == ']' || text[i - 1] == '}') ? "\n  " : " ";
        }
    }
    return out;
}

// CPU time of the calling thread, system time (page faults) included: on a
// shared, busy machine the wall clock also counts other programs' turns on
// the core, which falls on either reader at random.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_JsonPaired(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::string plain = shape == 4 ? Reply() : ShapeReply(shape);
    const std::string text = state.range(1) ? WithBlanks(plain) : plain;
    state.SetLabel(std::string(shape == 4 ? "text" : ShapeName(shape)) + (state.range(1) ? "_blanks" : ""));
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, theirs, oursWall, theirsWall;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double startCpu = ThreadSeconds();
        {
            MarkupNode root;
            const bool ok = JsonDocument(&root).Parse(text);
            benchmark::DoNotOptimize(ok);
            if (!ok || root.ChildCount() == 0) state.SkipWithError("ours did not parse");
        }
        const auto middle = Clock::now();
        const double middleCpu = ThreadSeconds();
        {
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(doc.HasParseError());
            if (doc.HasParseError()) state.SkipWithError("RapidJSON did not parse");
        }
        const auto end = Clock::now();
        const double endCpu = ThreadSeconds();
        ours.push_back(middleCpu - startCpu);
        theirs.push_back(endCpu - middleCpu);
        oursWall.push_back(std::chrono::duration<double>(middle - start).count());
        theirsWall.push_back(std::chrono::duration<double>(end - middle).count());
        state.SetIterationTime(oursWall.back());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (ours.empty()) return;
    const double oursMs = median(ours) * 1e3, theirsMs = median(theirs) * 1e3;
    const double oursWallMs = median(oursWall) * 1e3, theirsWallMs = median(theirsWall) * 1e3;
    state.counters["ours_ms"] = oursMs;
    state.counters["rapidjson_ms"] = theirsMs;
    state.counters["vs_rapidjson"] = theirsMs / oursMs;
    state.counters["vs_rapidjson_wall"] = theirsWallMs / oursWallMs;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_JsonPaired)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident bytes of the process: what a tree held in memory costs, arena
// chunks and the heap alike.
size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Memory and text let go of, so that the next tree is built in memory the
// system hands out afresh and counts as it is touched.
size_t SettledResidentBytes()
{
    NodeArena::ReleaseKept(0);
    malloc_trim(0);
    return ResidentBytes();
}

// Bytes per row (an element of the reply's main array, a member of the
// object of many keys) that a read tree keeps resident while it is held, by
// our reader and by RapidJSON's DOM: the growth of the process's resident
// memory over a read of the shape.
void BM_JsonMemory(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    static const double rows[] = {800000, 266000, 400000, 999};
    const std::string& text = ShapeReply(shape);
    state.SetLabel(ShapeName(shape));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        {
            const size_t before = SettledResidentBytes();
            MarkupNode root;
            if (!JsonDocument(&root).Parse(text)) state.SkipWithError("ours did not parse");
            ours = static_cast<double>(ResidentBytes() - before);
        }
        {
            const size_t before = SettledResidentBytes();
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            if (doc.HasParseError()) state.SkipWithError("RapidJSON did not parse");
            theirs = static_cast<double>(ResidentBytes() - before);
        }
    }
    state.counters["bytes_per_row"] = ours / rows[shape];
    state.counters["rapidjson_bytes_per_row"] = theirs / rows[shape];
}
BENCHMARK(BM_JsonMemory)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

// The counting pass alone (the first of the reader's two passes), by blocks
// of bytes and byte by byte.
void BM_JsonShape_Counts(benchmark::State& state)
{
    const std::string& text = ShapeReply(static_cast<int>(state.range(0)));
    const bool byteByByte = state.range(1) != 0;
    state.SetLabel(std::string(ShapeName(static_cast<int>(state.range(0)))) + (byteByByte ? " by byte" : " by block"));
    for (auto _ : state) {
        JsonCounts counts;
        counts.CountFrom(text.c_str(), text.size(), 0, byteByByte);
        benchmark::DoNotOptimize(counts.Elements());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonShape_Counts)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state)
{
    MarkupNode root;
    JsonDocument(&root).Parse(Reply());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        JsonDocument(&root).Write(out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

// A layout project: objects with their property elements, some comments,
// escaped captions, until the document reaches the given size.
std::string LayoutXml(size_t size)
{
    Lcg rng(7);
    std::string xml = "<?xml version='1.0'?>\r\n<!--layout-->\r\n<YRProject>\r\n";
    for (int id = 0; xml.size() < size; ++id) {
        xml += "  <Object>\r\n";
        xml += "    <Name>Widget" + std::to_string(id) + "</Name>\r\n";
        xml += "    <Type>" + std::to_string(rng.Below(20)) + "</Type>\r\n";
        xml += "    <Position>" + std::to_string(rng.Below(1920)) + " " + std::to_string(rng.Below(1080)) +
               "</Position>\r\n";
        xml += "    <ClientSize>" + std::to_string(rng.Below(400)) + " " + std::to_string(rng.Below(300)) +
               "</ClientSize>\r\n";
        xml += "    <!--caption shown to the user-->\r\n";
        xml += "    <Caption>" + std::string(kNames[rng.Below(8)]) + " &lt;" + std::to_string(id) +
               "&gt; &amp; more</Caption>\r\n";
        xml += "    <Font>Noto Sans CJK TC 12</Font>\r\n";
        xml += "    <Color>255 255 255 1.000000</Color>\r\n";
        xml += "    <IsVisible>1</IsVisible>\r\n";
        xml += "    <Hint></Hint>\r\n";
        xml += "  </Object>\r\n";
    }
    xml += "</YRProject>\r\n";
    return xml;
}

void BM_XmlParse(benchmark::State& state)
{
    const std::string xml = LayoutXml(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        MarkupNode root;
        const bool ok = root.ParseXml(xml);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("layout did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_XmlParse)->Arg(100 * 1000)->Arg(1000 * 1000)->Unit(benchmark::kMicrosecond);

void BM_BinaryParse(benchmark::State& state)
{
    MarkupNode tree;
    tree.ParseXml(LayoutXml(static_cast<size_t>(state.range(0))));
    std::string data;
    tree.WriteBinary(data, true);
    for (auto _ : state) {
        MarkupNode root;
        const bool ok = root.ParseBinary(data);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("binary did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_BinaryParse)->Arg(100 * 1000)->Arg(1000 * 1000)->Unit(benchmark::kMicrosecond);

}  // namespace
