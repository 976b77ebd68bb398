// The picker's previews, names and results: what reaches the screens after
// the user chose files or a place to save.
#include "../frame/platformdialogsfixture.h"

#include "Vexo/display/image.h"
#include "source/net/imagecache.h"
#include "source/shell/imagefiledialogimp.h"

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

namespace {

// Runs the file picker with scripted choosers in place of real dialogs and looks at the events it
// posts. A choice goes in through OnFilesChosen, PickMedia, PickFile or SaveCopy, and comes out as
// one event carrying a file list or a message text. Previews and thumbnails are written under
// numbered names in the image cache folder, which the fixture moves into its temporary folder
// together with the user's folder settings. The cache, the string table and the preview counter
// are shared by the whole process, so the cache and the table are reset after each test and no
// test may count on a particular preview number.
class PickerTest : public PlatformDialogsTest {
protected:
    void SetUp() override
    {
        PlatformDialogsTest::SetUp();
        LoadStrings();
        // Preview names point into this folder, so it has to exist before MakePreview writes a
        // file there.
        std::filesystem::create_directories(folder / "cache");
        ImageCache::Init(nullptr, folder / "cache");
        // Makes the picker read the settings file written below instead of the one of the user who
        // runs the tests.
        env.Set("XDG_CONFIG_HOME", folder / "config");
        // The pictures line holds a full path into the temporary folder, so the save tests can
        // expect that folder whatever $HOME is. The comment and the desktop line are there to be
        // passed over.
        folder.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"" + (folder / "Pictures") + "\"\n");
    }
    void TearDown() override
    {
        // Done before the base class tears down, so the cache no longer points into the test's
        // folder when that goes.
        ImageCache::Init(nullptr, "");
        StringPreset::Table().Clear();
        PlatformDialogsTest::TearDown();
    }

    // A picture written by our own encoder: red on the left half, blue on
    // the right.
    std::string Picture(const std::string& name, int width, int height)
    {
        // Three bytes a pixel, rows without padding. The sizes are widened before they are
        // multiplied, so the product is not worked out in int.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
                // Integer half: at a width of 1025 the columns 0 to 511 are red and the other 513
                // blue.
                bool left = x < width / 2;
                p[0] = left ? 220 : 10;
                p[1] = 20;
                p[2] = left ? 10 : 230;
            }
        Image image;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(image.SetPixels(pixels.data(), width, height, 0, false));
        std::string path = folder / name;
        EXPECT_TRUE(image.SaveToFile(path, false)) << path;
        return path;
    }

    // The preview name that follows one.
    std::string NameAfter(const std::string& previewPath)
    {
        // The two digits stand just before ".jpg", so they start six characters from the end:
        // "preview_tmp07.jpg" gives 7 and leads to 08. After 99 comes 00.
        int number = std::stoi(previewPath.substr(previewPath.size() - 6, 2));
        char name[32];
        std::snprintf(name, sizeof name, "preview_tmp%02d.jpg", (number + 1) % 100);
        return folder / (std::string("cache/") + name);
    }

    // Returns a copy, which stays valid after the event is gone. An event without a list gives the
    // same empty result as one with an empty list, so tests also look at the event's data.
    static std::vector<ImageFileDialog::ChosenFile> Files(const UIEvent& event)
    {
        auto* list = dynamic_cast<ImageFileDialog::ChosenFileList*>(event.object.Get());
        return list ? list->files : std::vector<ImageFileDialog::ChosenFile>();
    }
};

TEST_F(PickerTest, LargePicturesGetAScaledJpegPreviewAndTheRestShowThemselves)
{
    // A side above 1024 is brought down to 1024 and the other follows in proportion, rounded to
    // nearest: 600 by 3000 gives 600 * 1024 / 3000 = 204.8, so 205. At exactly 1024 nothing is
    // scaled. For the strip, 2 * 1024 / 16000 is about 0.13, which is where the one-pixel minimum
    // counts.
    struct Case {
        const char* name;
        int width, height;
        int previewWidth, previewHeight;    // 0: the picture is its own preview
    } cases[] = {
        {"wide.png", 2048, 1024, 1024, 512},
        {"tall.jpg", 600, 3000, 205, 1024},
        {"square.png", 1000, 1000, 0, 0},
        {"edge.png", 1024, 1024, 0, 0},
        {"oneover.png", 1025, 10, 1024, 10},
        // The short side would round to nothing: it keeps one pixel.
        {"strip.png", 16000, 2, 1024, 1},
    };
    ImageFileDialogImp picker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Picture(c.name, c.width, c.height);
        // Asking for a name uses it up, so the peek itself moves the counter on by one. It is done
        // only where a scaled preview is expected.
        std::string expectedName = c.previewWidth ? ImageFileDialog::NextPreviewPath() : path;
        std::string preview = picker.MakePreview(path);
        if (!c.previewWidth) {
            EXPECT_EQ(preview, path);
            continue;
        }
        // The preview takes the name after the one just peeked at.
        EXPECT_EQ(preview, NameAfter(expectedName));
        Image scaled;
        ASSERT_TRUE(scaled.Load(preview, Image::kLoadPixels)) << preview;
        EXPECT_EQ(scaled.GetFileType(), Image::kJpeg);
        EXPECT_EQ(scaled.GetWidth(), c.previewWidth);
        EXPECT_EQ(scaled.GetHeight(), c.previewHeight);
        if (c.previewWidth >= 8) {
            // Left red, right blue, as in the picture.
            const auto& px = scaled.GetPixels();
            const int bpp = scaled.BytesPerPixel();
            // Index of the first pixel of the middle row. For the strip, one pixel high, 1 / 2 is
            // 0 and its only row is taken.
            size_t row = size_t(scaled.GetHeight() / 2) * size_t(scaled.GetWidth());
            // Samples a quarter and three quarters of the way across, columns 256 and 768 at a
            // width of 1024, well away from the edge where scaling and JPEG mix the two colours.
            const uint8_t* left = &px[(row + size_t(scaled.GetWidth() / 4)) * bpp];
            const uint8_t* right = &px[(row + size_t(scaled.GetWidth() * 3 / 4)) * bpp];
            // JPEG does not keep exact values, so the bounds leave room around the 220, 10 and 230
            // that were painted.
            EXPECT_GT(left[0], 180);
            EXPECT_LT(left[2], 60);
            EXPECT_LT(right[0], 60);
            EXPECT_GT(right[2], 180);
        }
    }
}

TEST_F(PickerTest, PicturesThatDoNotLoadHaveNoPreview)
{
    ImageFileDialogImp picker;
    // Begins with a valid PNG signature and has no image after it, so a look at the first bytes
    // alone would take it for a picture.
    std::string broken = folder.Write("broken.png", "\x89PNG\r\n\x1a\n not really");
    std::string empty = folder.Write("empty.jpg", "");
    std::string capitals = folder.Write("CLIP.MP4", std::string(100, '\0'));
    for (const std::string& path : {broken, empty, capitals, folder / "missing.png", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(picker.MakePreview(path), "");
    }
}

TEST_F(PickerTest, PreviewAndThumbnailNamesWrapAroundTheirCounters)
{
    // One more than the hundred names two digits allow, so the last has to repeat the first. The
    // first may be any number, since earlier tests moved the same counter.
    std::vector<std::string> previews;
    for (int i = 0; i < 101; ++i)
        previews.push_back(ImageFileDialog::NextPreviewPath());
    EXPECT_EQ(previews[100], previews[0]);
    std::vector<std::string> hundred(previews.begin(), previews.begin() + 100);
    std::sort(hundred.begin(), hundred.end());
    // In a sorted list equal names stand side by side; unique returns the end only when there were
    // none.
    EXPECT_EQ(std::unique(hundred.begin(), hundred.end()), hundred.end());
    for (const std::string& p : previews)
        EXPECT_TRUE(std::regex_match(p, std::regex(".*/cache/preview_tmp[0-9][0-9]\\.jpg"))) << p;

    ImageFileDialogImp picker;
    std::vector<std::string> thumbnails;
    // With maxFiles left at its default the names come round after ten, so the eleventh equals the
    // first.
    for (int i = 0; i < 11; ++i)
        thumbnails.push_back(picker.NextThumbnailPath());
    EXPECT_EQ(thumbnails[10], thumbnails[0]);
    EXPECT_TRUE(std::regex_match(thumbnails[0], std::regex(".*/cache/myvideo_tmp0[0-9]\\.jpg"))) << thumbnails[0];
    // A limit of no files keeps one name instead of dividing by zero.
    for (int limit : {0, -3}) {
        picker.maxFiles = limit;
        EXPECT_EQ(picker.NextThumbnailPath(), picker.NextThumbnailPath());
    }
}

TEST_F(PickerTest, ChosenFilesArePostedAsEvent33WithTheirPreviews)
{
    ImageFileDialogImp picker;
    std::string big = Picture("big.png", 2048, 1024);
    std::string small = Picture("small.png", 64, 64);
    // One entry for each way a preview is settled: scaled, the picture itself, the thumbnail that
    // came with the video, none for another kind of file, and none for a picture that cannot be
    // loaded. The last one still stays in the list.
    std::vector<ImageFileDialog::ChosenFile> chosen = {
        {ImageFileDialog::kPicture, big, "", 0},
        {ImageFileDialog::kPicture, small, "", 0},
        {ImageFileDialog::kVideo, "/v/clip.mp4", "/thumb.jpg", 0},
        {ImageFileDialog::kOtherFile, "/doc/report.pdf", "", 0},
        {ImageFileDialog::kPicture, "/nowhere.png", "", 0},
    };
    picker.OnFilesChosen(chosen);
    EXPECT_EQ(chosen[0].preview, "");    // the caller's list is not touched

    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, ImageFileDialog::kFilesChosenEvent);
    // The event's data is the number of files, the same as the length of the list it carries.
    EXPECT_EQ(events[0].data, 5);
    std::vector<ImageFileDialog::ChosenFile> files = Files(events[0]);
    ASSERT_EQ(files.size(), 5u);
    EXPECT_NE(files[0].preview, "");
    EXPECT_NE(files[0].preview, big);
    EXPECT_EQ(files[1].preview, small);
    EXPECT_EQ(files[2].preview, "/thumb.jpg");
    EXPECT_EQ(files[3].preview, "");
    EXPECT_EQ(files[4].preview, "");
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].kind, chosen[i].kind);
        EXPECT_EQ(files[i].path, chosen[i].path);
        EXPECT_EQ(files[i].extra, 0);
    }

    // The list outlives the event for a receiver that keeps it.
    RefPtr<RefCountable> kept = events[0].object;
    // Drops the event's own reference, which leaves kept as the one the test holds on the list.
    events.clear();
    EXPECT_EQ(dynamic_cast<ImageFileDialog::ChosenFileList*>(kept.Get())->files.size(), 5u);

    // An empty choice is still posted, with a count of 0, so a receiver has to cope with an empty
    // list.
    picker.OnFilesChosen({});
    events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 0);
    EXPECT_TRUE(Files(events[0]).empty());
}

TEST_F(PickerTest, SavedAndFailedMessagesArePostedAsEvent6)
{
    ImageFileDialogImp picker;
    picker.OnSaved(true);
    picker.OnSaved(false);
    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, ImageFileDialog::kSavedEvent);
    EXPECT_EQ(events[0].text, StringPreset::GetString(1207));
    EXPECT_EQ(events[1].text, StringPreset::GetString(1208));
    // If the string table had not been loaded, both texts could be empty and the comparisons above
    // would hold all the same.
    EXPECT_FALSE(events[0].text.empty());
    EXPECT_NE(events[0].text, events[1].text);
}

TEST_F(PickerTest, WithoutAFileDialogNothingIsPickedOrSaved)
{
    ImageFileDialogImp picker;
    // A real picture, so the refusal of SaveCopy comes from the lack of a chooser and not from its
    // source.
    std::string picture = Picture("p.png", 8, 8);
    EXPECT_FALSE(picker.PickMedia());
    EXPECT_FALSE(picker.PickFile());
    EXPECT_FALSE(picker.SaveCopy(picture));
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(PickerTest, PickMediaSortsPicturesFromVideosAndDropsVideosWithoutAFrame)
{
    ImageFileDialogImp picker;
    picker.allowVideo = true;
    picker.multiSelect = true;
    std::vector<ImageFileDialogImp::Request> requests;
    std::vector<std::string> answer;
    bool accept = true;
    // The first function of the pair answers requests to open, the second, empty here, those to
    // save. The lambda holds answer and accept by reference, so the test can change the user's
    // reply between two picks.
    picker.SetFileChooser({[&](const ImageFileDialogImp::Request& r, std::vector<std::string>& chosen) {
                               requests.push_back(r);
                               chosen = answer;
                               return accept;
                           },
                           nullptr});
    std::vector<std::pair<std::string, std::string>> written;
    // A writer that returns false stands for a video no frame could be taken from; PickMedia then
    // leaves that video out of the list.
    picker.SetThumbnailWriter([&](const std::string& video, const std::string& thumbnail) {
        if (video.find("broken") != std::string::npos)
            return false;
        written.emplace_back(video, thumbnail);
        return true;
    });

    std::string picture = Picture("photo.jpg", 32, 16);
    // Six paths go in and five come out. The check for a video looks for ".mp4" or ".mov" in lower
    // case: CLIP.MP4 falls to the pictures and has no preview, while name.mp4.png counts as a
    // video. broken.mp4 is the one dropped, its thumbnail having failed.
    answer = {picture, "/v/clip.mp4", "/v/clip.mov", "/v/CLIP.MP4", "/v/broken.mp4", "/v/name.mp4.png"};
    ASSERT_TRUE(picker.PickMedia());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "選擇檔案");
    // Labels and pattern lists alternate between the bars; the entry that takes in pictures and
    // videos together comes first.
    EXPECT_EQ(requests[0].filter, "All files (*.png,*.jpg,*.mp4)|*.png;*.jpg;*.mp4|Image files (*.png,*.jpg)|"
                                  "*.png;*.jpg|Video files (*.mp4)|*.mp4");
    EXPECT_TRUE(requests[0].multiSelect);

    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    std::vector<ImageFileDialog::ChosenFile> files = Files(events[0]);
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(events[0].data, 5);
    ASSERT_EQ(written.size(), 3u);    // clip.mp4, clip.mov and the name that merely contains ".mp4"
    EXPECT_EQ(files[0].kind, ImageFileDialog::kPicture);
    EXPECT_EQ(files[0].preview, picture);
    EXPECT_EQ(files[1].kind, ImageFileDialog::kVideo);
    EXPECT_EQ(files[1].path, "/v/clip.mp4");
    EXPECT_EQ(files[1].preview, written[0].second);
    EXPECT_EQ(files[2].kind, ImageFileDialog::kVideo);
    EXPECT_EQ(files[2].preview, written[1].second);
    // Each video of one choice needs a thumbnail name of its own, or a later frame would overwrite
    // an earlier one.
    EXPECT_NE(written[0].second, written[1].second);
    EXPECT_EQ(files[3].kind, ImageFileDialog::kPicture);    // ".MP4" in capitals is not a video
    EXPECT_EQ(files[3].path, "/v/CLIP.MP4");
    EXPECT_EQ(files[3].preview, "");
    EXPECT_EQ(files[4].kind, ImageFileDialog::kVideo);
    // The dropped video left no entry in written, so the fifth file goes with the third thumbnail.
    EXPECT_EQ(files[4].preview, written[2].second);

    // Pictures only, one at a time.
    picker.allowVideo = false;
    picker.multiSelect = false;
    picker.SetThumbnailWriter(nullptr);
    // The filter asks for pictures only, but the chooser may hand back another path, and the
    // picker still sorts what it gets. Without a thumbnail writer the video has no frame.
    answer = {"/v/clip.mp4"};
    // Returns true though nothing is left to show: the user did choose, so an event with an empty
    // list goes out.
    ASSERT_TRUE(picker.PickMedia());
    EXPECT_EQ(requests.back().filter, "Image files (*.png,*.jpg)|*.png;*.jpg");
    EXPECT_FALSE(requests.back().multiSelect);
    events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 0);    // a video without a frame is left out

    // A chooser that returns false means the user cancelled. Unlike the empty list above, this
    // posts no event at all.
    accept = false;
    EXPECT_FALSE(picker.PickMedia());
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(PickerTest, PickFileHandsBackOneFileOfAnyType)
{
    ImageFileDialogImp picker;
    ImageFileDialogImp::Request seen;
    picker.SetFileChooser({[&](const ImageFileDialogImp::Request& r, std::vector<std::string>& chosen) {
                               seen = r;
                               // Two paths are handed back although the request was for one; only
                               // the first may reach the event.
                               chosen = {"/doc/a.pdf", "/doc/b.pdf"};
                               return true;
                           },
                           nullptr});
    ASSERT_TRUE(picker.PickFile());
    EXPECT_EQ(seen.filter, "所有檔案 (*.*)|*.*");
    EXPECT_FALSE(seen.multiSelect);
    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    std::vector<ImageFileDialog::ChosenFile> files = Files(events[0]);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, ImageFileDialog::kOtherFile);
    EXPECT_EQ(files[0].path, "/doc/a.pdf");
    EXPECT_EQ(files[0].preview, "");
}

TEST(PicturesFolderTest, ReadsThePicturesLineOfUserDirs)
{
    // The value has to stand in double quotes, both of them, and be an absolute path or start with
    // $HOME as a whole word, so $HOMEWORK does not count. Spaces around the name and the equals
    // sign, a carriage return at the end and a closing slash are tolerated, and a backslash before
    // a quote is taken off. A result of "" means that no line was usable.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/圖片\"\r\n", "/home/u/圖片"},
        {"XDG_PICTURES_DIR=\"/data/photos/\"", "/data/photos"},
        {"  XDG_PICTURES_DIR = \"$HOME\"", "/home/u"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"", "/home/u/My \"Pics\""},
        // The last good line wins; bad ones are passed over.
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"relative\"\nXDG_PICTURES_DIR=\"/b", "/a"},
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"", "/b"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"", ""},
        {"XDG_PICTURES_DIRS=\"/x\"", ""},
        {"#XDG_PICTURES_DIR=\"/x\"", ""},
        {"XDG_PICTURES_DIR=/x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImageFileDialogImp::PicturesFolderFrom(c.text, "/home/u"), c.expected);
    }
    // The length is passed because the zero byte would otherwise end the text after 20 of its 23
    // characters. The line would then lack its closing quote and be refused for that reason, not
    // for the zero byte inside the path.
    EXPECT_EQ(ImageFileDialogImp::PicturesFolderFrom(std::string("XDG_PICTURES_DIR=\"/a\0b\"", 23), "/h"), "");
    // Without a home, "$HOME" means nothing.
    EXPECT_EQ(ImageFileDialogImp::PicturesFolderFrom("XDG_PICTURES_DIR=\"$HOME/P\"", ""), "");
}

TEST(PicturesFolderTest, FallsBackToPicturesInTheHomeFolder)
{
    TempFolder folder;
    ScopedEnv env;
    env.Set("HOME", folder.Path());
    env.Set("XDG_CONFIG_HOME", folder / "config");
    // No settings file has been written yet, so the name falls back to Pictures under HOME.
    EXPECT_EQ(ImageFileDialogImp::PicturesFolder(), folder / "Pictures");
    folder.Write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The same call now gives another folder, so the settings are read anew each time and not kept
    // from the first call.
    EXPECT_EQ(ImageFileDialogImp::PicturesFolder(), folder / "Bilder");
}

// Adds a picker whose save dialog answers with destination and accept. A test sets these two
// before it calls SaveCopy, and finds in requests what the dialog was asked to show.
class SaveCopyTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        // Only the save half of the pair is given. It captures this, so it reads the members as
        // they are at the time of the call.
        picker.SetFileChooser({nullptr, [this](const ImageFileDialogImp::Request& r, std::string& chosen) {
                                   requests.push_back(r);
                                   chosen = destination;
                                   return accept;
                               }});
    }
    ImageFileDialogImp picker;
    std::vector<ImageFileDialogImp::Request> requests;
    std::string destination;
    bool accept = true;
};

TEST_F(SaveCopyTest, OverwritesAnExistingFileAndPostsTheSavedMessage)
{
    std::string source = folder.Write("shots/chart.png", "new picture bytes");
    // The old content is 37 bytes and the new 17, so a copy that wrote over the start without
    // shortening the file would leave 20 old bytes at the end.
    destination = folder.Write("Pictures/chart.png", "an older, longer picture that must go");
    ASSERT_TRUE(picker.SaveCopy(source));
    EXPECT_EQ(TempFolder::Read(destination), "new picture bytes");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "儲存檔案");
    // The folder comes from the settings file the fixture wrote, and the suggested name below is
    // the last part of the source path.
    EXPECT_EQ(requests[0].folder, folder / "Pictures");
    EXPECT_EQ(requests[0].name, "chart.png");
    EXPECT_EQ(requests[0].filter, "影像檔|*.png");
    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, ImageFileDialog::kSavedEvent);
    EXPECT_EQ(events[0].text, StringPreset::GetString(1207));
    // Only the copy is left in the folder.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Pictures")) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1u);
}

TEST_F(SaveCopyTest, AFailedCopyLeavesTheDestinationAsItWasAndSaysSo)
{
    destination = folder.Write("Pictures/keep.png", "the user's own picture");
    // The first two cases aim at the user's existing picture with a source that cannot be copied;
    // the third has a good source and a folder that does not exist.
    struct Case {
        std::string source;
        std::string destination;
    } cases[] = {
        {folder / "missing.png", destination},
        {folder.Path(), destination},                                  // a folder is not a file
        {folder.Write("a.png", "bytes"), folder / "no/such/dir/a.png"},  // nowhere to write
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        this->destination = c.destination;
        EXPECT_FALSE(picker.SaveCopy(c.source));
        std::vector<UIEvent> events = Delivered();
        // A failed copy returns false and still posts its event, so the user is told. A cancelled
        // save posts none.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].text, StringPreset::GetString(1208));
    }
    // Had the destination been opened for writing before the source was known to be readable, this
    // file would now be empty.
    EXPECT_EQ(TempFolder::Read(folder / "Pictures/keep.png"), "the user's own picture");
}

TEST_F(SaveCopyTest, SavingAFileOntoItselfKeepsItWhole)
{
    std::string source = folder.Write("Pictures/same.png", "same bytes");
    // Source and destination are one file: emptying the destination before the source has been
    // read would lose the content. The save counts as a success.
    destination = source;
    ASSERT_TRUE(picker.SaveCopy(source));
    EXPECT_EQ(TempFolder::Read(source), "same bytes");
}

TEST_F(SaveCopyTest, CancelledOrNamelessSavesPostNothing)
{
    std::string source = folder.Write("a.png", "bytes");
    accept = false;
    EXPECT_FALSE(picker.SaveCopy(source));
    accept = true;
    // The path is refused before the dialog opens, which is why requests still holds only the one
    // from the cancelled save.
    EXPECT_FALSE(picker.SaveCopy(folder.Path() + "/"));    // no file name part
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(Delivered().empty());
}

} // namespace
