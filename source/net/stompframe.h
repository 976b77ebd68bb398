#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One STOMP frame (1.0 to 1.2), both ways: the feed client builds CONNECT and
// SUBSCRIBE frames and serialises them, and parses every received message.
//
// The reading follows the STOMP 1.2 grammar: end-of-line is LF or CR LF,
// EOLs between frames (heart-beats) are skipped, a header line splits at its
// first colon, header escapes (\r \n \c \\) are resolved except in CONNECT and
// CONNECTED frames, a content-length header gives the body's exact size (zero
// bytes included), and otherwise the body ends at the first zero byte or at
// the end of the text.
class StompFrame {
public:
    // Reads one frame from text at *position (0 when null); *position moves
    // past the frame, its zero byte and any EOLs after it. A text holding
    // only EOLs (a heart-beat) gives an empty command. False, with the
    // position at the end of the text, for a frame whose content-length runs
    // past the text or whose header block never ends.
    bool Parse(std::string_view text, size_t* position = nullptr);
    // The frame as text, without the terminating zero byte (the WebSocket
    // layer ends every message with one).
    std::string Serialize() const;

    // The value of the first header of that name (the one STOMP 1.2 says
    // counts), or "" when absent; found tells whether it was present.
    std::string Header(std::string_view key, bool* found = nullptr) const;
    void AddHeader(std::string key, std::string value);

    std::string command;
    // key, value, key, value ... in the frame's order.
    std::vector<std::string> headers;
    std::string body;
};
