#pragma once
#include <string>

class DecodedPicture;
class DxTexture;

// A new device texture (one reference, the caller's) from a PNG, JPEG or
// legacy PVR file, chosen by the first of ".png"/".PNG", ".jpg"/".JPG",
// ".pvr"/".PVR" in the name; null for other names, files that do not read or
// decode, and without a device. The readers open the file from its own folder;
// the current folder is the same afterwards.
DxTexture* LoadImageFile(const std::string& path, int usage);

// The pixels of a PNG or JPEG file as LoadImageFile reads them (rows from
// the top, 3 or 4 bytes per pixel). False for PVR files and failures.
bool DecodeImageFile(const std::string& path, DecodedPicture& picture);
