#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/image.h"
#include "Vexo/ui/localclipboard.h"
#include "platform/clipboardx11.h"
#include "platform/scopedenv.h"
#include "platform/xvfbserver.h"
#include "support/tempfolder.h"

extern char** environ;

namespace {

// xclip(1) as the other program on the X server: its stdin and stdout are
// pipes, stderr is dropped.
class Xclip {
public:
    Xclip() = default;
    ~Xclip() { Stop(); }
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;

    bool Start(const std::vector<std::string>& args)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0)
            return false;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        std::vector<char*> argv;
        std::string program = "xclip";
        argv.push_back(&program[0]);
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (spawned != 0) {
            pid_ = -1;
            return false;
        }
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Writes everything to its stdin and closes it.
    bool Feed(const std::string& input)
    {
        size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(in_, input.data() + done, input.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        close(in_);
        in_ = -1;
        return true;
    }

    // Reads its output until it exits, letting the clipboard answer its
    // requests meanwhile. False when it does not finish within 10 s.
    bool Finish(ClipboardX11* clipboard, std::string& output)
    {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        const uint32_t start = Clock::TickMs();
        for (;;) {
            if (clipboard)
                clipboard->ProcessEvents();
            char buffer[65536];
            ssize_t n = 0;
            while ((n = read(out_, buffer, sizeof buffer)) > 0)
                output.append(buffer, static_cast<size_t>(n));
            if (n == 0) {
                int status = 0;
                waitpid(pid_, &status, 0);
                pid_ = -1;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            if (Clock::TickMs() - start > 10000)
                return false;
            pollfd fds[2] = {{out_, POLLIN, 0}, {clipboard ? clipboard->ConnectionFd() : -1, POLLIN, 0}};
            poll(fds, 2, 20);
        }
    }

    void Stop()
    {
        if (in_ >= 0)
            close(in_);
        if (out_ >= 0)
            close(out_);
        in_ = out_ = -1;
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    int ExitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int exitCode_ = -1;
};

// A private Xvfb with DISPLAY pointing at it, a scratch private folder and the
// program's clipboard on it.
class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!server.Start(error))
            GTEST_SKIP() << error;
        env.Set("DISPLAY", server.DisplayName());
        Clipboard::SetTempFolder(folder.Path());
        ASSERT_TRUE(clipboard.Open());
    }

    // What `xclip -o` reads from the clipboard for the target.
    std::string ReadWithXclip(const std::string& target = "UTF8_STRING")
    {
        Xclip xclip;
        EXPECT_TRUE(xclip.Start({"-o", "-selection", "clipboard", "-target", target}));
        std::string out;
        EXPECT_TRUE(xclip.Finish(&clipboard, out));
        return out;
    }

    // Lets xclip own the clipboard with bytes of the target; it keeps
    // serving until it is stopped or loses the selection.
    void OfferWithXclip(Xclip& xclip, const std::string& bytes, const std::string& target = "UTF8_STRING")
    {
        ASSERT_TRUE(xclip.Start({"-i", "-quiet", "-selection", "clipboard", "-target", target}));
        ASSERT_TRUE(xclip.Feed(bytes));
    }

    // Pastes until the text is what xclip offers (it takes the selection a
    // moment after reading its input).
    std::string PasteWhenReady(const std::string& expected)
    {
        std::string text;
        const uint32_t start = Clock::TickMs();
        while (Clock::TickMs() - start < 10000) {
            text.clear();
            if (clipboard.GetText(text) && text == expected)
                break;
            usleep(20000);
        }
        return text;
    }

    // Waits until `xclip -o` sees the target offered.
    bool WaitForOffer(const std::string& target)
    {
        const uint32_t start = Clock::TickMs();
        while (Clock::TickMs() - start < 10000) {
            if (ReadWithXclip("TARGETS").find(target) != std::string::npos)
                return true;
            usleep(20000);
        }
        return false;
    }

    // A 4 x 3 RGB picture file; seed tells pictures apart.
    std::string WritePicture(const std::string& name, int seed = 3)
    {
        pixels.clear();
        for (int i = 0; i < 4 * 3 * 3; ++i)
            pixels.push_back(static_cast<uint8_t>(i * 7 + seed));
        Image image;
        EXPECT_TRUE(image.SetPixels(pixels.data(), 4, 3, 0, false));
        const std::string path = folder / name;
        EXPECT_TRUE(image.SaveToFile(path, false));
        return path;
    }

    XvfbServer server;
    ScopedEnv env;
    TempFolder folder;
    ClipboardX11 clipboard;
    std::vector<uint8_t> pixels;
};

std::string BigText()
{
    std::string text;
    while (text.size() < (1u << 20))
        text += "\xE8\x82\xA1\xE7\xA5\xA8 quote line " + std::to_string(text.size()) + "\n";
    return text;
}

TEST_F(ClipboardX11Test, TextCopiedByTheProgramIsReadByOthers)
{
    const std::string texts[] = {"plain", "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xBC \xF0\x9F\x98\x80", BigText()};
    for (const std::string& text : texts) {
        ASSERT_TRUE(clipboard.SetText(text));
        EXPECT_TRUE(ReadWithXclip() == text) << text.size();
    }
    // Older programs ask for Latin-1.
    ASSERT_TRUE(clipboard.SetText("caf\xC3\xA9 \xE4\xB8\xAD"));
    EXPECT_EQ(ReadWithXclip("STRING"), "caf\xE9 ?");
    const std::string targets = ReadWithXclip("TARGETS");
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
    // The program's own paste answers without a round trip.
    std::string text;
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "caf\xC3\xA9 \xE4\xB8\xAD");
}

TEST_F(ClipboardX11Test, TextSetByOthersIsPasted)
{
    const std::string texts[] = {"from xclip", "\xE5\x8F\xB0\xE5\x8C\x97 101", BigText()};
    for (const std::string& text : texts) {
        Xclip xclip;
        OfferWithXclip(xclip, text);
        const std::string got = PasteWhenReady(text);
        EXPECT_TRUE(got == text) << text.size() << " got " << got.size() << " " << got.substr(0, 40);
    }
}

TEST_F(ClipboardX11Test, PastedTextIsAlwaysValidUtf8)
{
    struct Case {
        std::string offered;
        const char* target;
        std::string pasted;
    } cases[] = {
        {"\xFF\xFE ok \xC3", "UTF8_STRING", "\xEF\xBF\xBD\xEF\xBF\xBD ok \xEF\xBF\xBD"},
        {std::string("before\0after", 12), "UTF8_STRING", "before"},
        {"caf\xE9", "STRING", "caf\xC3\xA9"},  // Latin-1 only: converted
    };
    for (const Case& c : cases) {
        Xclip xclip;
        OfferWithXclip(xclip, c.offered, c.target);
        EXPECT_EQ(PasteWhenReady(c.pasted), c.pasted) << c.target;
    }
}

TEST_F(ClipboardX11Test, AnotherProgramTakingTheClipboardReplacesOurCopy)
{
    ASSERT_TRUE(clipboard.SetText("ours"));
    Xclip xclip;
    OfferWithXclip(xclip, "theirs");
    EXPECT_EQ(PasteWhenReady("theirs"), "theirs");
    xclip.Stop();
    // Our copy is gone too: nothing is offered now.
    clipboard.ProcessEvents();
    std::string text = "unchanged";
    const uint32_t start = Clock::TickMs();
    while (clipboard.GetText(text) && Clock::TickMs() - start < 5000)
        usleep(20000);
    EXPECT_FALSE(clipboard.GetText(text));
    // A picture on the clipboard is no text.
    ASSERT_TRUE(clipboard.SetImage(WritePicture("p.png")));
    EXPECT_FALSE(clipboard.GetText(text));
}

TEST_F(ClipboardX11Test, PicturesTravelAsBitmaps)
{
    const std::string png = WritePicture("picture.png");
    ASSERT_TRUE(clipboard.SetImage(png));
    const std::string bmp = ReadWithXclip("image/bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    Image read;
    ASSERT_TRUE(read.Decode(bmp.data(), bmp.size(), Image::kBmp));
    EXPECT_EQ(read.GetPixels(), pixels);

    // Our own picture comes back through the temporary file.
    std::string path;
    ASSERT_TRUE(clipboard.GetImage(path));
    EXPECT_EQ(path, folder / "textclipboard_tmp.bmp");

    // Another program's PNG is pasted as the temporary bitmap.
    const std::string other = WritePicture("other.png", 100);
    Xclip xclip;
    OfferWithXclip(xclip, TempFolder::Read(other), "image/png");
    ASSERT_TRUE(WaitForOffer("image/png"));
    ASSERT_TRUE(clipboard.GetImage(path));
    Image pasted;
    ASSERT_TRUE(pasted.Load(path, Image::kLoadPixels));
    EXPECT_EQ(pasted.GetWidth(), 4);
    EXPECT_EQ(pasted.GetHeight(), 3);
    EXPECT_EQ(pasted.GetPixels(), pixels);
}

TEST_F(ClipboardX11Test, APictureThatDoesNotDecodeIsRefused)
{
    Xclip xclip;
    OfferWithXclip(xclip, "\x89PNG\r\n\x1A\n not really", "image/png");
    ASSERT_TRUE(WaitForOffer("image/png"));
    std::string path = "untouched";
    EXPECT_FALSE(clipboard.GetImage(path));
    EXPECT_EQ(path, "untouched");
    EXPECT_FALSE(clipboard.SetImage(folder / "missing.png"));
}

TEST(ClipboardX11NoDisplay, FallsBackToTheInProcessClipboard)
{
    ScopedEnv env;
    env.Unset("DISPLAY");
    ClipboardX11 x11;
    EXPECT_FALSE(x11.Open());
    std::string text;
    EXPECT_FALSE(x11.SetText("x"));
    EXPECT_FALSE(x11.GetText(text));
    EXPECT_EQ(x11.ConnectionFd(), -1);
    x11.ProcessEvents();

    ClipboardX11::Install();
    std::unique_ptr<Clipboard> made = Clipboard::Create();
    Clipboard::SetFactory(nullptr);
    ASSERT_NE(dynamic_cast<LocalClipboard*>(made.get()), nullptr);
    EXPECT_EQ(Clipboard::Get(), made.get());
    EXPECT_EQ(ClipboardX11::GetX11(), nullptr);
    ASSERT_TRUE(made->SetText("kept here"));
    ASSERT_TRUE(made->GetText(text));
    EXPECT_EQ(text, "kept here");
}

TEST_F(ClipboardX11Test, InstalledItIsTheKindCreateMakes)
{
    ClipboardX11::Install();
    std::unique_ptr<Clipboard> made = Clipboard::Create();
    Clipboard::SetFactory(nullptr);
    ASSERT_NE(dynamic_cast<ClipboardX11*>(made.get()), nullptr);
    EXPECT_EQ(ClipboardX11::GetX11(), made.get());
}

} // namespace
