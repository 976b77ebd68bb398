// The JSON reader over arbitrary text: it may refuse anything but must not
// crash, hang or read outside its input. What it reads must also survive the
// writer and a second read, strings must be accepted exactly when stepping
// through their characters succeeds, and the escapes must undo each other and
// survive the reader for any bytes. Whatever the reader made, even from a
// document it refused, is written as strict JSON that reads back to the same
// tree. The counts of elements the reader
// allocates by must come out the same whether bytes are sorted by blocks or
// walked one by one.
#include "Vexo/markup/jsoncount.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "tests/support/jsonvalid.h"
#include "tests/support/markupdump.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(JsonUnescape(JsonEscape(text)) == text);
    Check(StrictJson::Valid("\"" + JsonEscape(text) + "\""));
    // Whatever the bytes, an escaped text is read back whole as a value.
    {
        MarkupNode member;
        JsonDocument(&member).Parse("{\"a\":\"" + JsonEscape(text) + "\"}");
        Check(member.ChildCount() == 1 && member.ChildAt(0).Value() == text);
    }
    // Strings are checked by word; the result must be the one of stepping
    // character by character.
    if (text.find_first_of("\"\\") == std::string::npos) Check(ReadsAsJsonString(text) == StepsThrough(text));

    {
        JsonCounts blocks, bytes;
        blocks.CountFrom(text.c_str(), text.size(), 0, false);
        bytes.CountFrom(text.c_str(), text.size(), 0, true);
        Check(blocks.size() == bytes.size() && blocks.Elements() == bytes.Elements());
        for (size_t i = 0; i < blocks.size(); ++i)
            Check(blocks[i].at == bytes[i].at && blocks[i].elements == bytes[i].elements);
    }

    MarkupNode node;
    JsonDocument doc(&node);
    size_t pos = 0;
    doc.Parse(text, &pos);
    Check(pos <= size);

    std::string written;
    doc.Write(written);
    Check(StrictJson::Valid(written));
    MarkupNode again;
    Check(JsonDocument(&again).Parse(written));
    Check(SameTreeAsWritten(node, again));
    return 0;
}
