/*
 * Makes a uniquely named directory at construction and keeps its path, on which Write and the
 * slash operator build, until the destructor deletes the tree. Copying is deleted because two
 * owners would remove the same directory.
 */
#pragma once
// A scratch folder for file tests, removed with everything in it at the end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morv-files-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("mkdtemp failed");
        // Resolves symbolic links in the temporary path, so Path() matches paths that code under
        // test has made canonical.
        path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempFolder()
    {
        // Taking an error code keeps remove_all from throwing filesystem errors out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes bytes to a file under the folder, making its folders.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        std::string full = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The unnamed stream closes when this statement ends, so the bytes are flushed before the
        // path is returned.
        std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    static std::string Read(const std::string& full)
    {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};
