#pragma once
#include <cstddef>
#include <cstdint>

class ByteSource;
class DecodedPicture;

// GIF87a and GIF89a: the first image of the file, through the global or its
// local colour table, interlaced or not, as RGB bottom row first. A file
// without any image answers true with a picture of size 0. A stream that
// ends early gives the part decoded so far; the rest takes colour 0.
// A failure answers false with the reason in picture.error.
bool DecodeGif(ByteSource& source, DecodedPicture& picture, bool headerOnly);

// Decodes one image's LZW data (code size byte and sub-blocks) into size
// index bytes, which the caller has zeroed. 0 when done (also when the data
// ends early); negative on failure: -20 for a code size outside 2..9, -21
// for a code past the next free table entry, -1 when the code size byte is
// missing. Each call keeps its own state.
int GifLzwDecode(ByteSource& source, uint8_t* indices, size_t size);
