// The program itself, run as a user would run it, on a private Xvfb with its
// own per-user folder.
#include "platform/xsession.h"

#include "crashprobe.h"
#include "loopbackport.h"
#include "multipartform.h"
#include "platform/childprocess.h"
#include "platform/crashreport.h"
#include "platform/x11connection.h"
#include "source/frame/userprofile.h"
#include "support/notafile.h"
#include "support/standinserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MORVANTESKA_EXE
#error "MORVANTESKA_EXE names the program under test"
#endif

namespace {

// The sign-in background's colour (media/bgui.xml), as R G B.
constexpr uint32_t kSignInBackground = 0x26344Au;

// How long a copy of the program may take to start, draw or end: only a
// deadline, so a machine loaded many times over (and the sanitizer builds)
// never fails a test that the program passes.
constexpr int kProgramDeadlineMs = 120000;

// The program's command line run through the shell (which execs it, so its
// process id stays the child's) with its standard error sent to file.
std::vector<std::string> CapturingErrors(const std::string& file, const std::string& arguments = std::string())
{
    return {"/bin/sh", "-c", std::string("exec '") + MORVANTESKA_EXE + "' " + arguments + " 2>'" + file + "'"};
}

class ProgramTest : public XSession {
protected:
    void SetUp() override
    {
        XSession::SetUp();
        // Nothing leaves the machine: without a test's own services every
        // service address points at a closed loopback port.
        env.Set("MORVANTESKA_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    }

    // Waits until a window of the program's class is shown; its id, or 0.
    unsigned long WaitForWindow(ChildProcess& program)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProgramDeadlineMs);
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(driver, False);
            unsigned long window = X11Connection::FindWindowByClass(driver, "Morvanteska");
            XWindowAttributes attributes{};
            if (window && XGetWindowAttributes(driver, window, &attributes) && attributes.map_state == IsViewable)
                return window;
            if (program.Wait(0))
                return 0;  // ended early
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // The window's pixel at (x, y) once frames have reached it: R G B.
    uint32_t WaitForPixel(unsigned long window, int x, int y, uint32_t wanted)
    {
        uint32_t pixel = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProgramDeadlineMs);
        while (std::chrono::steady_clock::now() < deadline) {
            XImage* image = XGetImage(driver, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
                XDestroyImage(image);
            }
            if (pixel == wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return pixel;
    }

    // The sign-in screen's account field has the focus: types the demo
    // account, Tab, its password and Enter, as a person at the keyboard.
    void TypeDemoAccount(unsigned long window, unsigned long& time)
    {
        auto type = [&](unsigned long keysym) {
            SendKey(window, true, keysym, 0, ++time);
            SendKey(window, false, keysym, 0, ++time);
        };
        for (char c : std::string("demo01"))
            type(static_cast<unsigned long>(c));
        type(XK_Tab);
        for (char c : std::string("secret88"))
            type(static_cast<unsigned long>(c));
        type(XK_Return);
        XSync(driver, False);
    }

    // Starts the program with options, its standard error kept in a file
    // whose path errors receives.
    bool StartNotingErrors(ChildProcess& program, const std::string& options, const std::vector<std::string>& env,
                           std::string& errors)
    {
        errors = folder / "stderr.txt";
        return program.Start(CapturingErrors(errors, options), env);
    }

    // The program ends by itself with status 1, having said message and
    // shown no window.
    void ExpectClearFailure(ChildProcess& program, const std::string& errors, const std::string& message)
    {
        ASSERT_TRUE(program.Wait(kProgramDeadlineMs));
        ASSERT_TRUE(program.Exited()) << "crashed with signal " << program.Signal();
        EXPECT_EQ(program.ExitCode(), 1);
        std::string said = TempFolder::Read(errors);
        EXPECT_NE(said.find(message), std::string::npos) << said.substr(0, 300);
        XSync(driver, False);
        EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 0);
    }

    std::string Title(unsigned long window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(driver, window, XInternAtom(driver, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(driver, "UTF8_STRING", False), &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title;
    }
};

TEST_F(ProgramTest, ShowsItsWindowAndEndsCleanlyWhenItCloses)
{
    // A lock file left by a copy that crashed blocks nothing.
    folder.Write("temp/Morvanteska/Morvanteska.lock", "12345\n");
    StandinServer services;
    ASSERT_TRUE(services.Start()) << services.Log();
    ChildProcess program;
    ASSERT_TRUE(program.Start({MORVANTESKA_EXE}));
    unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << "no window appeared";
    // The title is string 10000 of the string table.
    EXPECT_EQ(Title(window), "Morvanteska \xE8\x82\xA1\xE5\xB8\x82\xE5\xAD\xB8\xE5\xA0\x82");
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(driver, window, &attributes));
    // 800 x 4 / 5 = 640 high, 640 x 16 / 9 = 1137 wide on this 1280 x 800 screen.
    EXPECT_EQ(attributes.width, 1137);
    EXPECT_EQ(attributes.height, 640);
    // The update check finds nothing newer and the sign-in screen's
    // background fills the window.
    EXPECT_EQ(WaitForPixel(window, 0, 0, kSignInBackground), kSignInBackground);
    EXPECT_EQ(WaitForPixel(window, attributes.width - 1, attributes.height - 1, kSignInBackground),
              kSignInBackground);

    SendClose(window);
    ASSERT_TRUE(program.Wait(kProgramDeadlineMs)) << "the program did not end after its window closed";
    ASSERT_TRUE(program.Exited()) << "ended by signal " << program.Signal();
    // Under the sanitizers a leak would make this non-zero.
    EXPECT_EQ(program.ExitCode(), 0);
    XSync(driver, False);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 0);
}

TEST_F(ProgramTest, ASecondStartRaisesTheFirstAndEndsAtOnce)
{
    ChildProcess first;
    ASSERT_TRUE(first.Start({MORVANTESKA_EXE}));
    unsigned long window = WaitForWindow(first);
    ASSERT_NE(window, 0u);

    // Another window covers ours and has the focus.
    Window cover = XCreateSimpleWindow(driver, DefaultRootWindow(driver), 0, 0, 300, 300, 0, 0, 0);
    XMapRaised(driver, cover);
    XSync(driver, False);
    XSetInputFocus(driver, cover, RevertToParent, CurrentTime);
    XSync(driver, False);

    const std::string errors = folder / "second-stderr.txt";
    ChildProcess second;
    ASSERT_TRUE(second.Start(CapturingErrors(errors)));
    ASSERT_TRUE(second.Wait(kProgramDeadlineMs)) << "the second copy did not end by itself";
    ASSERT_TRUE(second.Exited());
    EXPECT_EQ(second.ExitCode(), 0);
    // One line says why it ended (and nothing else: a sanitizer's report would
    // show here too).
    EXPECT_EQ(TempFolder::Read(errors),
              "morvanteska: another copy is already running; its window was brought to the front\n");
    EXPECT_FALSE(first.Wait(0)) << "the first copy ended with the second";
    XSync(driver, False);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 1);

    // Raised above the cover and focused (no window manager here: directly).
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(driver, DefaultRootWindow(driver), &root, &parent, &children, &count);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(children[count - 1], window);
    XFree(children);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(driver, &focus, &revert);
    EXPECT_EQ(focus, window);

    kill(first.Pid(), SIGTERM);  // a polite stop closes the window like the user
    ASSERT_TRUE(first.Wait(kProgramDeadlineMs));
    ASSERT_TRUE(first.Exited());
    EXPECT_EQ(first.ExitCode(), 128 + SIGTERM);
}

TEST_F(ProgramTest, EndsByItselfAfterTheFramesItWasAskedFor)
{
    ChildProcess program;
    ASSERT_TRUE(program.Start({MORVANTESKA_EXE, "--frames", "5"}));
    ASSERT_TRUE(program.Wait(kProgramDeadlineMs));
    ASSERT_TRUE(program.Exited());
    EXPECT_EQ(program.ExitCode(), 0);
}

// The first frame is drawn with nothing beside it: the update check's request
// (and the HTTP library its worker loads) waits until that picture is on the
// screen. A copy asked for one frame ends without having asked; one left
// running asks.
TEST_F(ProgramTest, TheUpdateCheckGoesOutOnlyOnceTheFirstPictureIsShown)
{
    const std::string checkPath = "/VorlexApi/dataTrans.do";
    StandinServer services;
    ASSERT_TRUE(services.Start()) << services.Log();

    ChildProcess once;
    ASSERT_TRUE(once.Start({MORVANTESKA_EXE, "--frames", "1"}));
    ASSERT_TRUE(once.Wait(kProgramDeadlineMs));
    ASSERT_TRUE(once.Exited()) << "ended by signal " << once.Signal();
    EXPECT_EQ(once.ExitCode(), 0);
    EXPECT_TRUE(services.Requests(checkPath).empty());

    ChildProcess running;
    ASSERT_TRUE(running.Start({MORVANTESKA_EXE}));
    std::vector<StandinServer::Record> asked = services.Requests(checkPath, 60.0, 1);
    ASSERT_FALSE(asked.empty()) << services.Log();
    EXPECT_NE(asked[0].body.find("txid=ZRT_O_10"), std::string::npos) << asked[0].body.substr(0, 200);
    kill(running.Pid(), SIGTERM);
    ASSERT_TRUE(running.Wait(kProgramDeadlineMs));
    EXPECT_TRUE(running.Exited());
}

TEST_F(ProgramTest, ACrashedRunsReportIsSentAtTheNextStartAndKeptUntilTheServiceTakesIt)
{
    const std::string uploadPath = "/ZandoApi/api/uploadDumpFile.do";
    // A copy that faults leaves its report in the per-user folder.
    const std::string path = CrashAProbe(perUserFolder);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> pending = {path};
    const std::string report = TempFolder::Read(path);

    StandinServer services;
    ASSERT_TRUE(services.Start()) << services.Log();
    auto startAndEnd = [](const std::vector<std::string>& env) {
        ChildProcess program;
        ASSERT_TRUE(program.Start({MORVANTESKA_EXE, "--frames", "2"}, env));
        ASSERT_TRUE(program.Wait(kProgramDeadlineMs));
        ASSERT_TRUE(program.Exited()) << "ended by signal " << program.Signal();
        EXPECT_EQ(program.ExitCode(), 0);
    };

    // The service is down, then refuses: the report stays for a later start.
    startAndEnd({"MORVANTESKA_HOST=127.0.0.1:" + std::to_string(ClosedPort())});
    EXPECT_EQ(CrashReport::FindPending(perUserFolder), pending);
    ASSERT_TRUE(services.ScriptReply(uploadPath, R"({"status": 500})"));
    startAndEnd({});
    EXPECT_EQ(CrashReport::FindPending(perUserFolder), pending);
    EXPECT_EQ(services.Requests(uploadPath).size(), 1u);

    // The service takes it: sent whole as the form part "content", then deleted.
    ASSERT_TRUE(services.Clear());
    startAndEnd({});
    std::vector<StandinServer::Record> records = services.Requests(uploadPath);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].status, 200);
    std::vector<MultipartPart> parts = ParseMultipart(records[0].body, records[0].Header("Content-Type"));
    const MultipartPart* content = FindMultipartPart(parts, "content");
    ASSERT_NE(content, nullptr) << records[0].body.substr(0, 300);
    EXPECT_EQ(content->fileName, path.substr(path.rfind('/') + 1));
    EXPECT_TRUE(content->bytes == report);
    EXPECT_TRUE(CrashReport::FindPending(perUserFolder).empty());
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

// The first picture in the folder whose name ends with suffix (or, with
// anywhere, holds it), waiting up to 20 s; "" when none came.
std::string WaitForPicture(const std::string& shots, const std::string& suffix, bool anywhere = false)
{
    for (int i = 0; i < 6000; ++i) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
            const std::string name = entry.path().filename().string();
            if (anywhere && name.find(suffix) != std::string::npos)
                return name;
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

TEST_F(ProgramTest, TheDemoAccountSignsInFromTheKeyboardAndEveryScreenIsPictured)
{
    StandinServer services;
    ASSERT_TRUE(services.Start()) << services.Log();
    const std::string shots = folder / "shots";
    std::filesystem::create_directories(shots);
    ChildProcess program;
    ASSERT_TRUE(program.Start({MORVANTESKA_EXE, "--screenshots", shots}));
    unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WaitForPicture(shots, "-UpdateUI.png"), "01-UpdateUI.png");
    EXPECT_EQ(WaitForPicture(shots, "-LoginUI.png"), "02-BgUI-LoginUI.png");

    // A right click in the account field brings up the clipboard menu.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(driver, window, &attributes));
    const double scale = attributes.width / 1920.0;
    const int fieldX = static_cast<int>(960 * scale);
    const int fieldY = static_cast<int>(327 * scale + (attributes.height - attributes.width / 1.875) / 2);
    unsigned long time = 1000;
    SendMotion(window, fieldX, fieldY);
    SendButton(window, true, 3, fieldX, fieldY, ++time);
    SendButton(window, false, 3, fieldX, fieldY, ++time);
    EXPECT_NE(WaitForPicture(shots, "ClipboardMenuUI", true), "");
    // Escape closes nothing here; a press elsewhere hides the menu.
    SendButton(window, true, 1, 5, 5, ++time);
    SendButton(window, false, 1, 5, 5, ++time);

    TypeDemoAccount(window, time);
    EXPECT_NE(WaitForPicture(shots, "-SignedIn.png"), "");
    std::string log;
    ASSERT_EQ(services.Control("GET", "management/log", "", log), 200);
    const size_t login = log.find("\"ZRT_O_01\"");
    const size_t member = log.find("\"ZRT_O_06\"");
    EXPECT_NE(login, std::string::npos) << log.substr(0, 400);
    EXPECT_NE(member, std::string::npos);
    EXPECT_LT(login, member);
    // Nothing was kept that the user did not ask to keep.
    EXPECT_EQ(TempFolder::Read(perUserFolder + "/user_profile.xml").find("secret88"), std::string::npos);

    // Signed in, the data service gets its token and the reference data is
    // brought up to date: the thirteenth list arrives and the tables are saved.
    EXPECT_FALSE(services.Requests("/kez2-api/api/data/BU1-10037b", 60.0, 1).empty());
    // The program still reads and applies it, then saves: up to a minute on
    // a loaded machine.
    for (int i = 0; i < 6000 && access((perUserFolder + "/broker.txt").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(access((perUserFolder + "/stock.txt").c_str(), F_OK), 0);
    EXPECT_EQ(access((perUserFolder + "/broker.txt").c_str(), F_OK), 0);

    SendClose(window);
    ASSERT_TRUE(program.Wait(kProgramDeadlineMs));
    ASSERT_TRUE(program.Exited()) << "ended by signal " << program.Signal();
    EXPECT_EQ(program.ExitCode(), 0);
}

// A way the program is made to end from outside while it runs.
struct OutsideEnd {
    const char* id;  // the case's name in the list of tests
    const char* name;
    int signal;           // 0: its X server ends instead (a session ends, a remote display drops)
    int status;           // the exit status it ends with
    const char* message;  // what standard error says
};

void PrintTo(const OutsideEnd& end, std::ostream* out) { *out << end.name; }

// The end is meant to take under 2 s; the limit only tells an end from a
// hang, with room for a loaded machine and the sanitizer builds. The time
// taken is printed for the record.
constexpr int kOrderlyEndLimitMs = 10000;

class ProgramEndTest : public ProgramTest, public ::testing::WithParamInterface<OutsideEnd> {};

// Signed in, with the data service's requests and the feeds under way: the
// program stops its workers, leaves the profile and the window size as they
// were, says why it ends and ends with the status of the cause, with no
// crash and no sanitizer report.
TEST_P(ProgramEndTest, EndsInOrderWhenItsDisplayGoesOrASignalComes)
{
    const OutsideEnd& end = GetParam();
    StandinServer services;
    ASSERT_TRUE(services.Start()) << services.Log();
    const std::string shots = folder / "shots";
    std::filesystem::create_directories(shots);
    const std::string errors = folder / "stderr.txt";
    ChildProcess program;
    ASSERT_TRUE(program.Start(CapturingErrors(errors, "--screenshots '" + shots + "'")));
    unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << TempFolder::Read(errors);
    ASSERT_NE(WaitForPicture(shots, "-LoginUI.png"), "");
    unsigned long time = 1000;
    TypeDemoAccount(window, time);
    ASSERT_NE(WaitForPicture(shots, "-SignedIn.png"), "");
    // The data service has its token and fetches the reference lists on the workers.
    EXPECT_FALSE(services.Requests("/kez2-api/api/data/BU1-10037b", 60.0, 1).empty());
    const std::string profilePath = perUserFolder + "/user_profile.xml";
    const std::string profile = TempFolder::Read(profilePath);
    ASSERT_FALSE(profile.empty()) << "signing in writes the profile";
    const std::string size = StoredSettings();
    ASSERT_FALSE(size.empty()) << "the first size of the window is kept";

    const auto asked = std::chrono::steady_clock::now();
    if (end.signal != 0) {
        kill(program.Pid(), end.signal);
    } else {
        // This process's own connection goes first, or the loss would end the test.
        XCloseDisplay(driver);
        driver = nullptr;
        server.Stop();
    }
    const bool ended = program.Wait(kOrderlyEndLimitMs);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    if (!ended)
        kill(program.Pid(), SIGKILL);
    ASSERT_TRUE(ended) << "still running " << kOrderlyEndLimitMs << " ms after " << end.name;
    std::printf("[ measured ] ended %lld ms after %s\n", static_cast<long long>(took.count()), end.name);
    RecordProperty("end_ms", static_cast<int>(took.count()));

    const std::string said = TempFolder::Read(errors);
    ASSERT_TRUE(program.Exited()) << "ended by signal " << program.Signal() << "\n" << said;
    EXPECT_EQ(program.ExitCode(), end.status) << said;
    EXPECT_NE(said.find(end.message), std::string::npos) << said;
    for (const char* report : {"Sanitizer", "runtime error", "double free", "corruption", "XIO:"})
        EXPECT_EQ(said.find(report), std::string::npos) << said;
    // Nothing half written: the files are as they were, and the profile reads.
    EXPECT_EQ(TempFolder::Read(profilePath), profile);
    UserProfile read{std::string()};
    EXPECT_TRUE(read.Parse(TempFolder::Read(profilePath)));
    EXPECT_EQ(StoredSettings(), size);
    EXPECT_TRUE(CrashReport::FindPending(perUserFolder).empty()) << "a crash report was written";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ProgramEndTest,
    ::testing::Values(
        OutsideEnd{"DisplayLost", "the X server's end", 0, 1, "lost the connection to the X display"},
        OutsideEnd{"Sigterm", "SIGTERM", SIGTERM, 128 + SIGTERM, "morvanteska: stopping on SIGTERM"},
        OutsideEnd{"Sigint", "SIGINT", SIGINT, 128 + SIGINT, "morvanteska: stopping on SIGINT"},
        OutsideEnd{"Sighup", "SIGHUP", SIGHUP, 128 + SIGHUP, "morvanteska: stopping on SIGHUP"}),
    [](const ::testing::TestParamInfo<OutsideEnd>& info) { return std::string(info.param.id); });

TEST_F(ProgramTest, WhatIsNoFileOfThisUserInPlaceOfItsFilesNeitherHoldsTheStartNorIsUsed)
{
    const std::string files[] = {
        perUserFolder + "/user_profile.xml",
        perUserFolder + "/Morvanteska-20260101-101010-1-1.dmp",
        folder / "config/Quintavelorix/Morvantes",
    };
    std::filesystem::create_directories(folder / "config/Quintavelorix");
    chmod((folder / "config/Quintavelorix").c_str(), 0700);
    for (const NotAFileCase& c : NotAFileCases()) {
        if (!CanPlace(c.kind))
            continue;
        SCOPED_TRACE(c.name);
        for (const std::string& file : files)
            ASSERT_TRUE(PlaceNotAFile(file, c.kind, "x"));
        std::string errors;
        ChildProcess program;
        ASSERT_TRUE(StartNotingErrors(program, "--frames 5", {}, errors));
        bool ended = program.Wait(kProgramDeadlineMs);
        if (!ended) {
            // Let a reader that waits on a FIFO go, so the program can end.
            for (const std::string& file : files) {
                int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
            }
            program.Wait(kProgramDeadlineMs);
        }
        EXPECT_TRUE(ended) << "the start waited on what stands in place of a file";
        EXPECT_TRUE(program.Exited()) << "crashed with signal " << program.Signal();
        EXPECT_EQ(program.ExitCode(), 0);
        std::string said = TempFolder::Read(errors);
        for (const std::string& file : files)
            EXPECT_NE(said.find(file), std::string::npos) << file << "\n" << said;
    }
}

TEST_F(ProgramTest, ARefusedServerNameIsToldAndNothingStarts)
{
    // A server named in MORVANTESKA_HOST that cannot be used: the program
    // says why and does not start, rather than talk to the built-in host.
    struct RefusedHost {
        const char* name;
        std::string value;
        const char* message;
    } hosts[] = {
        {"100 KB long", std::string(100 * 1024, 'h'), "longer than"},
        {"CR/LF", "127.0.0.1:8443\r\nHost: evil.example", "control character"},
        {"user information", "user@127.0.0.1:8443", "user information"},
        {"empty port", "127.0.0.1:", "no port"},
        {"port out of range", "127.0.0.1:70000", "port"},
    };
    for (const RefusedHost& h : hosts) {
        SCOPED_TRACE(h.name);
        std::string errors;
        ChildProcess program;
        // Asked to end after a few frames, so a program that starts anyway fails at once.
        ASSERT_TRUE(StartNotingErrors(program, "--frames 5", {"MORVANTESKA_HOST=" + h.value}, errors));
        ExpectClearFailure(program, errors, h.message);
        EXPECT_NE(TempFolder::Read(errors).find("MORVANTESKA_HOST"), std::string::npos);
    }
}

TEST_F(ProgramTest, NoDisplayOrNoGlIsAClearFailure)
{
    struct Case {
        const char* name;
        std::string environment;
        const char* message;
    } cases[] = {
        {"no X display", "DISPLAY=", "cannot open a window: no X display"},
        {"no EGL library", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json", "cannot draw in the window"},
        {"no GL driver", "LIBGL_DRIVERS_PATH=/nonexistent", "cannot draw in the window: eglInitialize failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string errors;
        ChildProcess program;
        ASSERT_TRUE(StartNotingErrors(program, "", {c.environment}, errors));
        ExpectClearFailure(program, errors, c.message);
    }
    // A bad command line.
    ChildProcess program;
    ASSERT_TRUE(program.Start({MORVANTESKA_EXE, "--frames", "zero"}));
    ASSERT_TRUE(program.Wait(kProgramDeadlineMs));
    EXPECT_EQ(program.ExitCode(), 2);
}

}  // namespace
