// STOMP frames read from arbitrary text: each read moves forward and stays
// inside the text, and a frame read back from its own serialisation is the
// same frame.
#include "fuzzcheck.h"
#include "source/net/stompframe.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    StompFrame frame;
    int frames = 0;
    while (position < text.size() && frames < 1000) {
        size_t before = position;
        bool ok = frame.Parse(text, &position);
        Check(position <= text.size());
        Check(position > before || position == text.size());
        ++frames;
        // Commands are not escaped: one ending in CR cannot be written back.
        if (!ok || frame.command.empty() || frame.command.back() == '\r' || frame.command == "CONNECT" ||
            frame.command == "CONNECTED")
            continue;
        StompFrame again;
        size_t end = 0;
        std::string serialized = frame.Serialize();
        Check(again.Parse(serialized, &end));
        Check(again.command == frame.command);
        Check(again.headers == frame.headers);
        Check(again.body == frame.body);
    }
    return 0;
}
