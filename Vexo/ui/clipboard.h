#pragma once
#include <memory>
#include <string>
#include <vector>

class Control;
class Image;

// The process-wide clipboard service. Text goes in and comes out as UTF-8
// (what comes out is always valid UTF-8, up to its first NUL); pictures pass
// through the temporary bitmap file "textclipboard_tmp.bmp" in the TEMP
// folder, read and written as the picture code's Image.
//
// Constructing a clipboard makes it the global one (a later one replaces an
// earlier one); destroying the global one resets the global to null. Only the
// main thread uses it.
class Clipboard {
public:
    using MenuCallback = void (*)(Control* textControl);
    using Factory = std::unique_ptr<Clipboard> (*)();

    Clipboard();
    virtual ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // The global instance or null.
    static Clipboard* Get();
    // A new clipboard of the installed kind (the platform installs the
    // window system's; without one, an in-process clipboard). It becomes the
    // global one; the caller owns it.
    static std::unique_ptr<Clipboard> Create();
    static void SetFactory(Factory factory);

    // The text control's copy-and-paste menu, installed by the application.
    MenuCallback GetMenuCallback() const { return menu_; }
    void SetMenuCallback(MenuCallback callback) { menu_ = callback; }

    // The folder of the temporary picture file: the program's private
    // per-user folder, set at start-up. Until it is set there is no
    // temporary picture file (never one in a shared folder).
    static void SetTempFolder(const std::string& folder);
    // Temporary picture file: the folder + "/" + "textclipboard_tmp.bmp", or
    // "" while no folder is set.
    static std::string TempPicturePath();
    // A bitmap file of the picture at path: 24-bit, bottom row first; false
    // when it cannot be read.
    static bool EncodePictureFile(const std::string& path, std::vector<uint8_t>& bmp);
    // Checks that bytes are a bitmap the picture code reads (whatever format
    // the bytes are in: BMP, PNG, JPEG, GIF, TGA is accepted and re-encoded)
    // and writes it as the temporary picture file; its path goes to path.
    static bool WritePictureFile(const std::vector<uint8_t>& bytes, std::string& path);
    // The text as pasted text: valid UTF-8 up to the first NUL, invalid
    // sequences replaced by U+FFFD.
    static std::string CleanText(const std::string& text);

    // Overridable slots.

    // True and the clipboard's text, or false when it holds no text.
    virtual bool GetText(std::string& text) = 0;
    // Replaces the clipboard's content with the text; true on success.
    virtual bool SetText(const std::string& text) = 0;
    // Writes the clipboard's picture to the temporary picture file.
    virtual bool GetImage(std::string& path);
    // Places the picture file at path on the clipboard.
    virtual bool SetImage(const std::string& path);

private:
    MenuCallback menu_ = nullptr;
};
