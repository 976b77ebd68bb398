#pragma once
#include <string>

// Splitting paths and making them relative. Both '\' and '/' separate.
class Path {
public:
    Path() = delete;

    // Splits at the last separator: a/b\c.txt gives a/b and c.txt; a path
    // without one gives "" and the path; dir/ gives dir and "".
    static void Split(const std::string& path, std::string& directory, std::string& file);
    // path relative to base, both directories, compared without case. The
    // result is lower case with '/' separators and, unless empty, ends in '/'.
    static std::string MakeRelative(const std::string& path, const std::string& base);
    // The path made relative to the current directory of the current file
    // system; its file name keeps its case.
    static std::string RelativeToCurrentDirectory(const std::string& path);
};
