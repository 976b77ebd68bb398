/*
 * Cuts paths into directory and file name, and rewrites a directory as steps from another one.
 * RelativeToCurrentDirectory joins the two: it splits, rebases only the directory part and puts
 * the untouched file name back.
 */
#include "Vexo/files/path.h"

#include "Vexo/base/asciicase.h"
#include "Vexo/files/filesystem.h"

namespace {

// Lower case, '/' separators, and a '/' at the end unless empty.
std::string FoldDirectory(const std::string& text)
{
    std::string folded(text);
    for (char& c : folded) {
        c = AsciiLower(c);
        if (c == '\\')
            c = '/';
    }
    if (!folded.empty() && folded.back() != '/')
        folded += '/';
    return folded;
}

} // namespace

void Path::Split(const std::string& path, std::string& directory, std::string& file)
{
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        directory.clear();
        file = path;
        return;
    }
    directory = path.substr(0, separator);
    file = path.substr(separator + 1);
}

std::string Path::MakeRelative(const std::string& path, const std::string& base)
{
    // Both sides get the same form, so the comparison below can go character by character.
    const std::string to = FoldDirectory(path);
    const std::string from = FoldDirectory(base);

    size_t common = from.size();
    for (size_t i = 0; i < from.size(); ++i) {
        if (i < to.size() && to[i] == from[i])
            continue;
        // Falls back to the last whole directory both share. For /a/bxy/ against /a/bcd/ the
        // mismatch is at 4, the slash before it at 2, so common is 3 and the result is ../bxy/.
        size_t slash = i == 0 ? std::string::npos : from.rfind('/', i - 1);
        common = slash == std::string::npos ? 0 : slash + 1;
        break;
    }

    std::string result;
    for (size_t i = common; i < from.size(); ++i) {
        if (from[i] == '/')
            result += "../";
    }
    size_t start = common;
    while (start < to.size()) {
        size_t end = to.find('/', start);
        if (end == std::string::npos)
            end = to.size();
        // Empty segments are skipped, so doubled separators here leave none in the result.
        if (end > start)
            result.append(to, start, end - start).append("/");
        start = end + 1;
    }
    return result;
}

std::string Path::RelativeToCurrentDirectory(const std::string& path)
{
    std::string directory;
    std::string file;
    Split(path, directory, file);
    // An empty directory must not reach MakeRelative: against /a/ it would give ../../ in front of
    // the name.
    if (directory.empty())
        return path;
    return MakeRelative(directory, FileSystem::GetCurrentDirectory()) + file;
}
