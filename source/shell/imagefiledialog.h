#pragma once
#include "Vexo/base/refcountable.h"

#include <string>
#include <vector>

// The portable half of the picture and video picker: it makes preview copies
// of pictures too large to show as they are and hands the chosen files to the
// screens as a posted event. The platform half (ImageFileDialogImp) asks the
// user for the files.
class ImageFileDialog {
public:
    // Event 33: object = the ChosenFileList, data = its count (the receiver
    // keeps the list by holding the reference).
    static constexpr int kFilesChosenEvent = 33;
    // Event 6: text = the message to show after a save.
    static constexpr int kSavedEvent = 6;

    enum Kind { kPicture = 0, kVideo = 1, kOtherFile = 2 };

    struct ChosenFile {
        int kind = kPicture;
        std::string path;
        // What to show for it: a video's thumbnail, a picture or its scaled
        // copy; empty for other files and for pictures that do not load.
        std::string preview;
        int extra = 0;
    };

    class ChosenFileList : public RefCountable {
    public:
        std::vector<ChosenFile> files;
    };

    virtual ~ImageFileDialog() = default;

    // Pictures (and videos when allowVideo is set); false when the user
    // cancelled or no dialog could be shown, and then nothing is posted.
    virtual bool PickMedia() = 0;
    // One file of any type.
    virtual bool PickFile() = 0;
    // A copy of source at a place the user chooses.
    virtual bool SaveCopy(const std::string& source) = 0;

    // Adds previews to the pictures that have none and posts event 33.
    virtual void OnFilesChosen(const std::vector<ChosenFile>& files);
    // Posts event 6 with the saved or failed message.
    virtual void OnSaved(bool ok);

    // The preview of a picture: itself when it fits maxWidth x maxHeight, a
    // scaled JPEG copy under the next preview name when it is larger, empty
    // when it does not load or the copy cannot be written.
    std::string MakePreview(const std::string& picture) const;

    // Videos are told by name: ".mp4" or ".mov", as written (".MP4" is not).
    static bool IsVideoName(const std::string& path);
    // The next "preview_tmpNN.jpg" in the image cache folder (NN counts
    // modulo 100, process-wide).
    static std::string NextPreviewPath();
    // The next "myvideo_tmpNN.jpg" in the image cache folder (NN counts
    // modulo maxFiles, process-wide).
    std::string NextThumbnailPath() const;

    int maxWidth = 1024;
    int maxHeight = 1024;
    int maxFiles = 10;
    bool multiSelect = false;
    bool allowVideo = false;
};
