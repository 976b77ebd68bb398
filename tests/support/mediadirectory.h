#pragma once
// Makes the program's media folder the current directory of both the process
// and the file system (which keeps a directory of its own per thread once any
// code has pushed and popped one), and puts both back when it goes. Layouts
// and tables are then found by their bare names, as the program finds them,
// whatever an earlier test in the same process left behind.
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <string>
#include <unistd.h>

class MediaDirectory {
public:
    MediaDirectory()
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            process_ = buffer;
        files_ = FileSystem::GetCurrentDirectory();
        entered_ = chdir(kMedia) == 0 && FileSystem::Get()->SetCurrentDirectory(kMedia) == 0;
    }
    ~MediaDirectory()
    {
        if (!process_.empty())
            (void)chdir(process_.c_str());
        if (!files_.empty())
            (void)FileSystem::Get()->SetCurrentDirectory(files_.c_str());
    }
    MediaDirectory(const MediaDirectory&) = delete;
    MediaDirectory& operator=(const MediaDirectory&) = delete;

    bool Entered() const { return entered_; }

private:
    static constexpr const char* kMedia = MORV_SOURCE_DIR "/media";
    std::string process_;
    std::string files_;
    bool entered_ = false;
};
