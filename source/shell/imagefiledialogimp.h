#pragma once
#include "source/shell/imagefiledialog.h"

#include <functional>
#include <string>
#include <vector>

// The picker's platform half. This platform has no file dialog of its own and
// no video decoder, so both come in as seams: a FileChooser that asks the user
// (none by default: PickMedia, PickFile and SaveCopy then answer false, as
// for a cancelled dialog) and a ThumbnailWriter that saves a video's first
// frame (none by default: videos are left out, as for one that cannot be
// decoded). Main thread only.
class ImageFileDialogImp : public ImageFileDialog {
public:
    static constexpr const char* kOpenTitle = "選擇檔案";
    static constexpr const char* kSaveTitle = "儲存檔案";

    // What the user is asked. filter: "description|patterns" pairs joined
    // by '|'.
    struct Request {
        std::string title;
        std::string filter;
        std::string folder;
        // The proposed file name (saving).
        std::string name;
        bool multiSelect = false;
    };
    struct FileChooser {
        // The chosen files in order; false when cancelled.
        std::function<bool(const Request&, std::vector<std::string>& chosen)> open;
        // The chosen place; false when cancelled.
        std::function<bool(const Request&, std::string& chosen)> save;
    };
    // Writes the first frame of video as a JPEG at thumbnail.
    using ThumbnailWriter = std::function<bool(const std::string& video, const std::string& thumbnail)>;

    // The picker of the program (no screen opens it yet).
    static ImageFileDialogImp& Instance();

    bool PickMedia() override;
    bool PickFile() override;
    bool SaveCopy(const std::string& source) override;

    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void SetThumbnailWriter(ThumbnailWriter writer) { thumbnailWriter_ = std::move(writer); }

    // The open filter of pictures, with videos when allowVideo.
    static std::string MediaFilter(bool allowVideo);
    static std::string AnyFileFilter();
    // The save filter for a file of extension (".png", or empty).
    static std::string SaveFilter(const std::string& extension);
    // The user's Pictures folder: XDG_PICTURES_DIR of the user's
    // "user-dirs.dirs" (in the configuration folder), else "Pictures" in the
    // home folder; empty without a home folder.
    static std::string PicturesFolder();
    // XDG_PICTURES_DIR of a "user-dirs.dirs" text: the last well-formed
    // line wins; "$HOME/..." is taken under home, other values must be
    // absolute. Empty when there is none.
    static std::string PicturesFolderFrom(const std::string& userDirs, const std::string& home);
    // Copies source over destination (written aside, then renamed, so a
    // failed copy leaves destination as it was).
    static bool CopyFile(const std::string& source, const std::string& destination);

private:
    FileChooser chooser_;
    ThumbnailWriter thumbnailWriter_;
};
