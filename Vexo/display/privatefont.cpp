/*
 * Keeps one font file on record for the whole process, with a count of the adds that hold it. Add
 * resolves the path, reads the family name through FreeType and stores both; Remove forgets them
 * with the last add. The calls share one State and take its mutex, so they may come from different
 * threads.
 */
#include "Vexo/display/privatefont.h"

#include <climits>
#include <cstdlib>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct State {
    std::mutex mutex;
    int count = 0;
    std::string family;
    std::string path;
};

State& GetState()
{
    static State state;
    return state;
}

// The family name of the first face in the file, or empty when FreeType
// cannot read it.
std::string ReadFamily(const std::string& path)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return {};
    std::string family;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        // The name belongs to the face, so it is copied before FT_Done_Face frees it.
        if (face->family_name)
            family = face->family_name;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

}  // namespace

bool PrivateFont::Add(const std::string& path)
{
    char resolved[PATH_MAX];
    // An absolute path without links lets two spellings of one file compare equal below.
    if (path.empty() || !realpath(path.c_str(), resolved))
        return false;
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.count > 0 && state.path == resolved) {
        ++state.count;
        return true;
    }
    // When no name can be read, the state stays as it was, with the earlier font and its count.
    std::string family = ReadFamily(resolved);
    if (family.empty())
        return false;
    // Another file replaces the one loaded before; its adds carry over.
    state.family = std::move(family);
    state.path = resolved;
    // Two adds of one file and one of another make 3, so three removes are needed.
    ++state.count;
    return true;
}

void PrivateFont::Remove()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.count == 0)
        return;
    if (--state.count > 0)
        return;
    state.family.clear();
    state.path.clear();
}

bool PrivateFont::IsLoaded()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.count > 0;
}

std::string PrivateFont::Family()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.family;
}

std::string PrivateFont::Path()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.path;
}
