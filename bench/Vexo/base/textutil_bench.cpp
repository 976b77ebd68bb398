// UTF-8 <-> UTF-16 conversion speed on mixed Chinese and ASCII text, beside
// glibc's iconv on the same input. Throughput is counted in bytes of the UTF-8
// text in both directions, so the figures compare directly.
#include "Vexo/base/textutil.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>

namespace {

const std::string& SampleText()
{
    static const std::string text = [] {
        const char* pieces[] = {
            "6A01 星河電 成交 612.00 漲 +8.00 (+1.32%) 量 35,218 張\n",
            "K線 日線 MA5 MA20 Volume 成交量 週轉率 0.14%\n",
            "<html><body>盤中 即時 新聞：加權指數 收 17,935.68 點</body></html>\n",
            "settings: width=1920 height=1080 font=Noto Sans CJK TC\n",
            "外資 買超 12.3 億元，投信 賣超 1.2 億元。\n",
        };
        std::string s;
        for (size_t i = 0; s.size() < 4 * 1024 * 1024; ++i) s += pieces[(i * 7 + i / 5) % 5];
        return s;
    }();
    return text;
}

const std::u16string& SampleWide()
{
    static const std::u16string wide = Utf8ToWide(SampleText());
    return wide;
}

// Runs one conversion per iteration; throughput in bytes of the UTF-8 text.
template <class Convert>
void Measure(benchmark::State& state, Convert convert)
{
    for (auto _ : state) {
        auto result = convert();
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SampleText().size()));
}

void Utf8ToWideOwn(benchmark::State& state)
{
    Measure(state, [] { return Utf8ToWide(SampleText()).size(); });
}

void WideToUtf8Own(benchmark::State& state)
{
    Measure(state, [] { return WideToUtf8(SampleWide()).size(); });
}

void DecodeUtf8Own(benchmark::State& state)
{
    std::u16string wide;
    Measure(state, [&wide] { return TextUtil::DecodeUtf8(SampleText(), wide) ? wide.size() : 0; });
}

void EncodeUtf8Own(benchmark::State& state)
{
    std::string text;
    Measure(state, [&text] {
        TextUtil::EncodeUtf8(SampleWide(), text);
        return text.size();
    });
}

// One iconv conversion of the whole input into a freshly sized output, as the
// functions above allocate theirs.
template <class In, class Out>
void IconvConvert(benchmark::State& state, const char* to, const char* from, const In& input, size_t outBytes)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state) {
        Out output;
        output.resize(outBytes / sizeof(typename Out::value_type));
        char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
        size_t inLeft = input.size() * sizeof(typename In::value_type);
        char* out = reinterpret_cast<char*>(&output[0]);
        size_t outLeft = outBytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        output.resize((outBytes - outLeft) / sizeof(typename Out::value_type));
        benchmark::DoNotOptimize(output.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SampleText().size()));
}

void Utf8ToUtf16Iconv(benchmark::State& state)
{
    IconvConvert<std::string, std::u16string>(state, "UTF-16LE", "UTF-8", SampleText(), SampleText().size() * 2 + 2);
}

void Utf16ToUtf8Iconv(benchmark::State& state)
{
    IconvConvert<std::u16string, std::string>(state, "UTF-8", "UTF-16LE", SampleWide(), SampleWide().size() * 3 + 4);
}

}  // namespace

BENCHMARK(Utf8ToWideOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToUtf16Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeUtf8Own)->Unit(benchmark::kMillisecond);
BENCHMARK(WideToUtf8Own)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToUtf8Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeUtf8Own)->Unit(benchmark::kMillisecond);
