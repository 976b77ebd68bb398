// What another program puts on the clipboard, pasted: the text must come out
// as valid UTF-8 without a NUL, and picture bytes must either be refused or
// land in the temporary bitmap as a picture the program reads back.
#include "Vexo/base/textutil.h"
#include "Vexo/display/image.h"
#include "Vexo/ui/clipboard.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The temporary bitmap goes to a scratch folder of this run.
    static const std::string folder = MakeScratchFolder("morv-fuzz-clipboard");
    if (folder.empty())
        return 0;
    setenv("TEMP", folder.c_str(), 1);
    std::atexit([] {
        std::remove(Clipboard::TempPicturePath().c_str());
        rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = Clipboard::CleanText(bytes);
    Check(text.find('\0') == std::string::npos);
    std::u16string wide;
    Check(TextUtil::DecodeUtf8(text, wide));
    Check(Clipboard::CleanText(text) == text);

    std::string path;
    if (Clipboard::WritePictureFile(std::vector<uint8_t>(data, data + size), path)) {
        Image image;
        Check(image.Load(path, Image::kLoadPixels));
        Check(image.GetWidth() > 0 && image.GetHeight() > 0);
    }
    return 0;
}
