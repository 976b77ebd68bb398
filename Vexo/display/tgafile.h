#pragma once

class ByteSource;
class DecodedPicture;

// Truevision TGA true-colour pictures, uncompressed (type 2) or run-length
// encoded (type 10), 24 or 32 bits. The descriptor's bit 5 (top row first)
// and bit 4 (right to left) are honoured; 32-bit pictures keep their alpha.
// Pictures come out bottom row first. A failure answers false with the
// reason in picture.error.
bool DecodeTga(ByteSource& source, DecodedPicture& picture, bool headerOnly);
