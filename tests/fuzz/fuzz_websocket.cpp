// The WebSocket client's frame reader over arbitrary server bytes, cut into
// segments by the input: it must not crash, hang, or hand out more than its
// message limit, and whatever it queues in answer must be well-formed.
#include "fuzzcheck.h"
#include "fuzzscript.h"
#include "source/net/websocket.h"
#include "tests/support/memorysocket.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void OnFrame(WsClient::WebSocket*, const std::string& message, void* user)
{
    Check(message.size() <= WsClient::WebSocket::kMaxMessageBytes);
    ++*static_cast<int*>(user);
}

void OnError(WsClient::WebSocket*, const WsClient::Error& error)
{
    Check(error.code >= 2 && error.code <= 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzScript script(data, size);
    auto shared = std::make_shared<MemorySocket::Shared>();
    shared->answerUpgrade = true;
    bool masking = (script.Byte() & 1) != 0;
    auto ws = WsClient::WebSocket::FromUrl("ws://h/x", masking, "", 0, [&](bool) {
        return std::make_unique<MemorySocket>(shared);
    });
    Check(ws != nullptr);
    size_t handshake = shared->written.size();
    int messages = 0;
    // Byte: segment length (0 ends the stream), then that many bytes.
    while (script.More()) {
        size_t length = script.Byte();
        if (length == 0) {
            shared->peerClosed = true;
        } else {
            std::string piece = script.Bytes(length);
            shared->incoming.push_back(piece);
        }
        ws->Poll(OnError);
        ws->Dispatch(OnFrame, &messages);
        if (length % 7 == 3)
            ws->SendText("SUBSCRIBE\nid:1\n\n");
    }
    ws->Poll(OnError);
    ws->Dispatch(OnFrame, &messages);

    // Everything written after the handshake is a sequence of whole client frames.
    const std::string& out = shared->written;
    size_t at = handshake;
    while (at < out.size()) {
        Check(out.size() - at >= 2);
        uint8_t code = static_cast<uint8_t>(out[at + 1]) & 0x7f;
        bool masked = (static_cast<uint8_t>(out[at + 1]) & 0x80) != 0;
        size_t header = 2 + (code == 126 ? 2 : 0) + (code == 127 ? 8 : 0) + (masked ? 4 : 0);
        Check(out.size() - at >= header);
        uint64_t length = code;
        if (code == 126)
            length = (uint64_t(uint8_t(out[at + 2])) << 8) | uint8_t(out[at + 3]);
        if (code == 127) {
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | uint8_t(out[at + 2 + i]);
        }
        Check(out.size() - at - header >= length);
        at += header + static_cast<size_t>(length);
    }
    return 0;
}
