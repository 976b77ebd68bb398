#pragma once
#include <string>

// The program's private font file ("bsf.dat" beside the program), made
// available to the rasterisers while a display's fonts are initialised.
// Adds are counted; the font stays until every add is removed. Its face is
// used only when a caller names its family.
class PrivateFont {
public:
    // True when the file exists and FreeType reads a face from it.
    static bool Add(const std::string& path);
    static void Remove();
    static bool IsLoaded();
    // Family name and absolute path of the loaded file; empty when none.
    static std::string Family();
    static std::string Path();
};
