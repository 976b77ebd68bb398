#pragma once
#include <ctime>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppEngine;
class CustomUI;
class GameCenter;
class HTTPConnection;
class KezStompClient;
class RTContext;
class SchoolApi;
class TaskScheduler;
class UserProfile;

// The process-wide services and their life: made in one fixed order when the
// main window opens (reference tables, the 3-D engine, the HTTP connection,
// the image cache, the user profile with the downloaded tables it records,
// the download manager, the task scheduler, the data service, the School
// service's client, the feed clients, the first screen), run once per loop
// turn of the main window, and torn down in one fixed order when it closes. It also resets the market
// day's cached data each morning and offers a few small services (second
// window, shell open, quit, data folder).
//
// Main thread only.
class App {
public:
    App() = delete;

    // Start-up: dataFolder is the per-user folder, window the main window's
    // handle (passed on to the engine), currentDirectory the file system's
    // current folder ("" for the archive's root).
    static void Init(int width, int height, const std::string& currentDirectory, const std::string& dataFolder,
                     void* window);
    // The reference tables in their fixed order, then the palette.
    static void LoadPresets();
    // Starts LoadPresets on a thread of its own (with the font
    // configuration), so that they load while the window and its GL driver
    // come up (the longest wait of start-up); Init then waits for it instead
    // of loading the tables again. The HTTP library is not loaded here: the
    // update check's worker opens it on first use, after the window is up,
    // so it neither holds the dynamic loader the GL driver waits for nor
    // keeps the tables from the window. The file system must be mounted
    // first, and nothing may read the tables until FinishPreload or Init.
    static void PreloadPresets();
    // Waits for a preload in flight (Init does; so must an exit without Init).
    static void FinishPreload();
    // Per loop turn of the main window.
    static void Update();
    // The market-day reset: the day's lists emptied, a new data-centre token,
    // feeds disconnected, event 26 to every window.
    static void DailyReset();
    // Runs DailyReset when one of the morning's thresholds is due; answers
    // whether it ran. Update calls it.
    static bool CheckDailyReset();
    static void StopFeeds();
    // The first steps of Shutdown, which need no window: the feeds
    // disconnected, then StopRequests. After it no worker runs the services'
    // code; they still exist.
    static void StopWorkers();
    // Live requests cancelled and the scheduler's threads joined. The one
    // step that any thread may take, while the services exist: the process
    // ends by another thread when the main one cannot come back to do it.
    static void StopRequests();
    static void Resize(int width, int height);
    // Once, from the main window's close, before its context goes.
    static void Shutdown();
    // A second window on its own context with a main frame; answers the
    // context that was current on entry (the new one stays current). A window
    // already showing that title is only raised.
    static RTContext* OpenSecondWindow(int width, int height, const std::string& title);
    static void CloseOtherWindows();
    // Ends the main loop.
    static void Quit();
    // An http(s) address, or one of the program's own files, opened by the
    // desktop; false when it could not be.
    static bool ShellOpen(const std::string& target);
    static std::string DataPath();

    static void RequestRedraw(float seconds, int force);
    static bool RedrawExpired();
    static void Pause();
    static void Resume();

    // The services while they exist (null before Init and after Shutdown).
    static UserProfile* GetProfile();
    static GameCenter* GetGameCenter();
    static SchoolApi* GetSchoolApi();
    static HTTPConnection* GetConnection();
    static TaskScheduler* GetScheduler();
    static const std::vector<std::unique_ptr<KezStompClient>>& GetFeedClients();
    // The moment of start-up, then of the last daily reset (Taiwan time).
    static tm GetResetReference();
    static void SetResetReference(const tm& reference);
    static bool IsInitialised();

    // Seams for what arrives later or differs in tests; set before Init.
    // The 3-D engine (none: no effects).
    static void SetEngine(std::unique_ptr<AppEngine> engine);
    // The screen that takes over the window once a user is signed in (the
    // main frame); null when none is available.
    static void SetMainFrameFactory(std::function<CustomUI*()> factory);
    static CustomUI* CreateMainFrame();
    // The first screen; the update check when not set.
    static void SetFirstScreenFactory(std::function<CustomUI*()> factory);
    // The feed clients (the program's own when not set).
    static void SetFeedClientFactory(std::function<std::vector<std::unique_ptr<KezStompClient>>()> factory);
    // Whether Init starts the scheduler's workers (tests drive requests
    // themselves); on by default.
    static void SetStartWorkers(bool start);
    // How Quit ends the loop (tests record it); WinForm::PostQuit by default.
    static void SetQuitHandler(std::function<void()> quit);
    // How ShellOpen opens a target (tests record it).
    static void SetShellOpenHandler(std::function<bool(const std::string&)> open);
    // Called with the name of each start-up, reset and shut-down step just
    // before it runs ("presets.string", "scheduler.stop", ...).
    static void SetStepObserver(std::function<void(const char* step)> observer);
};
