// The Pictures line of "user-dirs.dirs" read from arbitrary text: the answer
// is empty or an absolute folder without a trailing '/', NUL or line break.
#include "fuzzcheck.h"
#include "source/shell/imagefiledialogimp.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* home : {"/home/u", ""}) {
        const std::string folder = ImageFileDialogImp::PicturesFolderFrom(text, home);
        if (folder.empty())
            continue;
        Check(folder[0] == '/');
        Check(folder.size() == 1 || folder.back() != '/');
        Check(folder.find('\0') == std::string::npos);
        Check(folder.find('\n') == std::string::npos);
        Check(folder.size() <= text.size() + 7);
    }
    return 0;
}
