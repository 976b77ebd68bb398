/*
 * Carries out the picker's three actions through two replaceable functions, one that asks the user
 * and one that writes a video's thumbnail. Picking turns the chosen paths into file records and
 * hands them to OnFilesChosen of the base class; saving works out the user's pictures folder, asks
 * for a destination, copies the file there and reports through OnSaved. The functions have to be
 * set before the first pick, or the actions answer false. The settings for videos and multiple
 * choice are read from the base class on each call.
 */
#include "source/shell/imagefiledialogimp.h"
#include "source/frame/stringids.h"

#include "platform/userdirs.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FileNamePart(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& name)
{
    // Only the last dot counts, and it is kept: "a.tar.gz" gives ".gz". A name without a dot gives
    // an empty string.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer))
        return std::string();
    return UserDirs::Join(buffer, path);
}

// Copies from the current position of one descriptor to the other until the end of the input. Both
// stay open; closing them is the caller's task. A false result may leave part of the data written.
bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // One write may take fewer bytes than asked, so it is repeated from where it stopped. If
        // 65536 bytes were read and 40000 taken, the next call offers the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

ImageFileDialogImp& ImageFileDialogImp::Instance()
{
    static ImageFileDialogImp instance;
    return instance;
}

bool ImageFileDialogImp::PickMedia()
{
    if (!chooser_.open)
        return false;
    Request request;
    request.title = kOpenTitle;
    request.filter = MediaFilter(allowVideo);
    request.multiSelect = multiSelect;
    std::vector<std::string> chosen;
    if (!chooser_.open(request, chosen))
        return false;

    // The order of the user's choice is kept. When every chosen video is left out, the list is
    // empty, yet it is still posted and the result is true.
    std::vector<ChosenFile> files;
    for (const std::string& path : chosen) {
        if (!IsVideoName(path)) {
            files.push_back({kPicture, path, std::string(), 0});
            continue;
        }
        // A video is shown by its first frame; one without it is left out.
        std::string thumbnail = NextThumbnailPath();
        if (thumbnailWriter_ && thumbnailWriter_(path, thumbnail))
            files.push_back({kVideo, path, thumbnail, 0});
    }
    OnFilesChosen(files);
    return true;
}

bool ImageFileDialogImp::PickFile()
{
    if (!chooser_.open)
        return false;
    Request request;
    request.title = kOpenTitle;
    request.filter = AnyFileFilter();
    std::vector<std::string> chosen;
    if (!chooser_.open(request, chosen))
        return false;
    std::vector<ChosenFile> files;
    // Only the first path counts, even if the chooser gives several.
    if (!chosen.empty())
        files.push_back({kOtherFile, chosen.front(), std::string(), 0});
    OnFilesChosen(files);
    return true;
}

bool ImageFileDialogImp::SaveCopy(const std::string& source)
{
    std::string pictures = PicturesFolder();
    if (pictures.empty())
        return false;
    std::string full = AbsolutePath(source);
    std::string name = FileNamePart(full);
    // The name is empty when the path ends in a slash, so a folder is turned away before the user
    // is asked.
    if (full.empty() || name.empty())
        return false;
    if (!chooser_.save)
        return false;
    Request request;
    request.title = kSaveTitle;
    request.filter = SaveFilter(Extension(name));
    request.folder = pictures;
    request.name = name;
    std::string destination;
    if (!chooser_.save(request, destination))
        return false;
    // From here on the user gets a message in either case; the earlier exits stay silent.
    bool ok = CopyFile(full, destination);
    OnSaved(ok);
    return ok;
}

std::string ImageFileDialogImp::MediaFilter(bool allowVideo)
{
    if (allowVideo)
        return "All files (*.png,*.jpg,*.mp4)|*.png;*.jpg;*.mp4|Image files (*.png,*.jpg)|*.png;*.jpg|"
               "Video files (*.mp4)|*.mp4";
    return "Image files (*.png,*.jpg)|*.png;*.jpg";
}

std::string ImageFileDialogImp::AnyFileFilter() { return "所有檔案 (*.*)|*.*"; }

std::string ImageFileDialogImp::SaveFilter(const std::string& extension) { return "影像檔|*" + extension; }

std::string ImageFileDialogImp::PicturesFolder()
{
    std::string home = UserDirs::Home();
    if (home.empty())
        return std::string();
    std::string config = UserDirs::ConfigHome();
    if (!config.empty()) {
        std::ifstream in(UserDirs::Join(config, "user-dirs.dirs"), std::ios::binary);
        std::string text;
        // A real file is a few hundred bytes; never read more than this.
        char buffer[65536];
        in.read(buffer, sizeof buffer);
        // A file shorter than the buffer puts the stream in a failed state, but gcount still tells
        // how much arrived. A missing file gives 0, thus an empty text, and the default folder
        // below is used.
        text.assign(buffer, size_t(in.gcount()));
        std::string folder = PicturesFolderFrom(text, home);
        if (!folder.empty())
            return folder;
    }
    return UserDirs::Join(home, "Pictures");
}

// Reads the text line by line and skips a line at the first thing that does not fit, so a
// malformed line never undoes an earlier good one. With home "/home/u", the line
// XDG_PICTURES_DIR="$HOME/Pics/" gives "/home/u/Pics".
std::string ImageFileDialogImp::PicturesFolderFrom(const std::string& userDirs, const std::string& home)
{
    static const std::string kKey = "XDG_PICTURES_DIR";
    std::string found;
    size_t start = 0;
    while (start < userDirs.size()) {
        size_t end = userDirs.find('\n', start);
        if (end == std::string::npos)
            end = userDirs.size();
        const std::string line = userDirs.substr(start, end - start);
        start = end + 1;

        size_t at = line.find_first_not_of(" \t");
        // Comment lines fall out here, since '#' does not match the key. A longer key with the
        // same beginning passes, but fails the test for '=' below.
        if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0)
            continue;
        at = line.find_first_not_of(" \t", at + kKey.size());
        if (at == std::string::npos || line[at] != '=')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line[at] != '"')
            continue;
        ++at;
        std::string value;
        bool closed = false;
        for (; at < line.size(); ++at) {
            char c = line[at];
            if (c == '"') {
                closed = true;
                break;
            }
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (c == '\\' && at + 1 < line.size())
                c = line[++at];
            value += c;
        }
        // A value without its closing quote is not used, nor one with a zero byte, which would cut
        // the path short in system calls.
        if (!closed || value.find('\0') != std::string::npos)
            continue;
        std::string folder;
        // "$HOME" must be the whole value or be followed by a slash; "$HOMEPAGE/x" is not taken
        // for the home folder.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty() || home[0] != '/')
                continue;
            folder = home + value.substr(5);
        }
        else if (!value.empty() && value[0] == '/')
            folder = value;
        else
            continue;
        // Trailing slashes go, but a lone "/" stays, as it names the root.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        found = folder;
    }
    return found;
}

bool ImageFileDialogImp::CopyFile(const std::string& source, const std::string& destination)
{
    if (destination.empty())
        return false;
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info {};
    if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(from);
        return false;
    }
    // A new file made with the user's usual permissions (0666 less umask).
    static std::atomic<unsigned> counter{0};
    // The process id separates running programs and the counter separates copies within one. The
    // name is built on the destination, so both lie in one folder and the rename does not cross
    // file systems.
    std::string temporary =
        destination + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // O_EXCL fails if the name already exists, so a file or link left there is never written
    // through.
    int to = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (to < 0) {
        close(from);
        return false;
    }
    bool ok = CopyBytes(from, to);
    close(from);
    // A late write error may show up only on closing, so it counts too. The close comes first in
    // the test to run even when copying failed.
    ok = close(to) == 0 && ok;
    if (!ok || rename(temporary.c_str(), destination.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
