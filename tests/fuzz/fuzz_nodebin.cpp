// The binary node reader over arbitrary bytes: sizes and counts are untrusted,
// so it must stay within its input and its memory, and a tree it accepts must
// write back to bytes that read as the same tree.
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "tests/support/markupdump.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Seeds may carry the file marker.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFF') bytes.remove_prefix(2);

    MarkupNode node;
    size_t pos = 0;
    const bool ok = node.ParseBinary(bytes, &pos);
    Check(pos <= bytes.size());

    // Whatever was read writes out whole; an accepted tree reads back the same.
    std::string written;
    Check(node.WriteBinary(written, false));
    if (!ok) return 0;
    MarkupNode again;
    size_t end = 0;
    Check(again.ParseBinary(written, &end));
    Check(end == written.size());
    Check(SameTree(node, again));
    return 0;
}
