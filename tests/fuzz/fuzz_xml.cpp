// The XML reader over arbitrary text: it may refuse anything but must not
// crash, hang or read outside its input, and what it accepts must come back
// the same after writing it out and reading it again.
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "tests/support/markupdump.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A name that reads as a declaration when written out cannot come back.
bool NamesWriteBack(const MarkupNode& node)
{
    if (node.Name().size() > 4 && node.Name().compare(0, 4, "?xml") == 0) return false;
    for (const MarkupNode& child : node.Children())
        if (!NamesWriteBack(child)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(XmlUnescape(XmlEscape(text)) == text);

    MarkupNode node;
    size_t pos = 0;
    const bool ok = node.ParseXml(text, &pos);
    Check(pos <= size);
    Check(ok || pos == 0);
    if (!ok || !NamesWriteBack(node)) return 0;

    const std::string written = node.ToXmlDocument();
    MarkupNode again;
    Check(again.ParseXml(written));
    Check(SameTree(node, again));
    return 0;
}
