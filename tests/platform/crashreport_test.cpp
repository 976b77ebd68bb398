#include "platform/crashreport.h"

#include "Vexo/base/clock.h"
#include "platform/childprocess.h"
#include "support/tempfolder.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string Basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Runs the probe in mode against folder and expects it to die of signal.
void RunProbe(const char* mode, const std::string& folder, int signal, const std::vector<std::string>& env = {})
{
    ChildProcess child;
    ASSERT_TRUE(child.Start({PLATFORM_PROBE, mode, folder}, env));
    ASSERT_TRUE(child.Wait(30000));
    ASSERT_TRUE(child.Signalled()) << "exit code " << child.ExitCode();
    EXPECT_EQ(child.Signal(), signal);
}

TEST(CrashReport, FileNameFollowsThePattern)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    EXPECT_EQ(CrashReport::FileName(local, 123, 456), "Morvanteska-20240305-070809-123-456.dmp");
}

TEST(CrashReport, OnlyReportNamesArePickedUp)
{
    struct Case {
        const char* name;
        bool report;
    } cases[] = {
        {"Morvanteska-20240305-070809-123-456.dmp", true},
        {"Morvanteska-20240305-070809-1-1.dmp", true},
        {"Morvanteska-2024035-070809-123-456.dmp", false},
        {"Morvanteska-20240305-07089-123-456.dmp", false},
        {"Morvanteska-20240305-070809-123.dmp", false},
        {"Morvanteska-20240305-070809--456.dmp", false},
        {"Morvanteska-20240305-070809-123-456.dmp.tmp", false},
        {"Morvanteska-20240305-070809-123-456.txt", false},
        {"morvanteska-20240305-070809-123-456.dmp", false},
        {"Morvanteska.lock", false},
        {"../Morvanteska-20240305-070809-123-456.dmp", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReport::IsReportName(c.name), c.report) << c.name;
}

TEST(CrashReport, AFaultWritesAReportNamedByThePattern)
{
    TempFolder folder;
    std::time_t before = static_cast<std::time_t>(Clock::UtcSeconds());
    RunProbe("crash", folder.Path(), SIGSEGV);
    std::time_t after = static_cast<std::time_t>(Clock::UtcSeconds());

    std::vector<std::string> pending = CrashReport::FindPending(folder.Path());
    ASSERT_EQ(pending.size(), 1u);
    std::string name = Basename(pending[0]);
    // Named after the local time of the crash; the main thread's id is the process id.
    bool matched = false;
    for (std::time_t t = before - 1; t <= after + 1 && !matched; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        std::string stem = CrashReport::FileName(local, 0, 0);
        matched = name.compare(0, 28, stem, 0, 28) == 0;
    }
    EXPECT_TRUE(matched) << name;
    size_t pidStart = 28;
    size_t dash = name.find('-', pidStart);
    ASSERT_NE(dash, std::string::npos);
    EXPECT_EQ(name.substr(pidStart, dash - pidStart) + ".dmp", name.substr(dash + 1)) << name;

    std::string report = TempFolder::Read(pending[0]);
    EXPECT_NE(report.find("Morvanteska crash report\nversion probe\n"), std::string::npos) << report;
    EXPECT_NE(report.find("signal: 11 SIGSEGV\n"), std::string::npos) << report;
    EXPECT_NE(report.find("address: 0x10\n"), std::string::npos) << report;
    size_t trace = report.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos);
    EXPECT_GT(report.size(), trace + 20) << "no frames in " << report;
    struct stat info{};
    ASSERT_EQ(stat(pending[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CrashReport, NamesCarryTheLocalDateOnAnyDay)
{
    // Moments around month and year ends, leap and common Februaries, chosen
    // so that UTC and Taipei (UTC + 8) often fall on different days.
    struct Case {
        int64_t utc;
        const char* inUtc;
        const char* inTaipei;
    } cases[] = {
        {1709208000, "20240229-120000", "20240229-200000"},
        {1709152200, "20240228-203000", "20240229-043000"},
        {1709222400, "20240229-160000", "20240301-000000"},
        {1709251199, "20240229-235959", "20240301-075959"},
        {1677553200, "20230228-030000", "20230228-110000"},
        {1677625200, "20230228-230000", "20230301-070000"},
        {1738339199, "20250131-155959", "20250131-235959"},
        {1738339200, "20250131-160000", "20250201-000000"},
        {1709251200, "20240301-000000", "20240301-080000"},
        {1735660799, "20241231-155959", "20241231-235959"},
        {1735660800, "20241231-160000", "20250101-000000"},
        {1704067199, "20231231-235959", "20240101-075959"},
    };
    const char* zone = std::getenv("TZ");
    const std::string tz = zone ? zone : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        TempFolder folder;
        RunProbe("crash", folder.Path(), SIGSEGV, {"MORV_PROBE_UTC_SECONDS=" + std::to_string(c.utc)});
        std::vector<std::string> pending = CrashReport::FindPending(folder.Path());
        ASSERT_EQ(pending.size(), 1u);
        const std::string stamp = Basename(pending[0]).substr(12, 15);
        std::time_t t = static_cast<std::time_t>(c.utc);
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        EXPECT_EQ(stamp, CrashReport::FileName(local, 0, 0).substr(12, 15)) << "the zone's own local time";
        if (tz == "UTC") {
            EXPECT_EQ(stamp, c.inUtc);
        } else if (tz == "Asia/Taipei") {
            EXPECT_EQ(stamp, c.inTaipei);
        }
    }
}

TEST(CrashReport, AnAbortIsReportedToo)
{
    TempFolder folder;
    RunProbe("abort", folder.Path(), SIGABRT);
    std::vector<std::string> pending = CrashReport::FindPending(folder.Path());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NE(TempFolder::Read(pending[0]).find("signal: 6 SIGABRT\n"), std::string::npos);
}

TEST(CrashReport, AnUnwritableFolderStillEndsTheProcessWithItsSignal)
{
    TempFolder folder;
    RunProbe("crash", folder / "missing", SIGSEGV);
    EXPECT_TRUE(CrashReport::FindPending(folder.Path()).empty());
}

TEST(CrashReport, NextStartUploadsPendingReportsAndDeletesOnlyTheSentOnes)
{
    TempFolder folder;
    std::string first = folder.Write("Morvanteska-20240305-070809-11-11.dmp", "one");
    std::string second = folder.Write("Morvanteska-20240306-070809-12-12.dmp", "two");
    std::string other = folder.Write("Morvanteska.lock", "123\n");
    std::string notes = folder.Write("Morvanteska-notes.dmp", "keep");
    ASSERT_EQ(mkdir((folder / "Morvanteska-20240307-070809-13-13.dmp").c_str(), 0700), 0);

    std::vector<std::string> offered;
    auto refuse = [&](const std::string& path) {
        offered.push_back(path);
        return false;
    };
    EXPECT_EQ(CrashReport::UploadPending(folder.Path(), refuse), 0);
    EXPECT_EQ(offered, (std::vector<std::string>{first, second}));
    EXPECT_EQ(CrashReport::FindPending(folder.Path()).size(), 2u);

    auto acceptFirst = [&](const std::string& path) { return path == first; };
    EXPECT_EQ(CrashReport::UploadPending(folder.Path(), acceptFirst), 1);
    EXPECT_EQ(CrashReport::FindPending(folder.Path()), std::vector<std::string>{second});

    auto accept = [](const std::string&) { return true; };
    EXPECT_EQ(CrashReport::UploadPending(folder.Path(), accept), 1);
    EXPECT_TRUE(CrashReport::FindPending(folder.Path()).empty());
    EXPECT_EQ(TempFolder::Read(other), "123\n");
    EXPECT_EQ(TempFolder::Read(notes), "keep");
    EXPECT_EQ(CrashReport::UploadPending(folder / "missing", accept), 0);
    EXPECT_EQ(CrashReport::UploadPending(folder.Path(), nullptr), 0);
}

TEST(CrashReport, AProbeReportIsFoundAndUploadedAtTheNextStart)
{
    TempFolder folder;
    RunProbe("crash", folder.Path(), SIGSEGV);
    std::string uploaded;
    int count = CrashReport::UploadPending(folder.Path(), [&](const std::string& path) {
        uploaded = TempFolder::Read(path);
        return true;
    });
    EXPECT_EQ(count, 1);
    EXPECT_NE(uploaded.find("signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_TRUE(CrashReport::FindPending(folder.Path()).empty());
}

TEST(CrashReport, InstallNeedsAUsableFolder)
{
    EXPECT_FALSE(CrashReport::Install(""));
    EXPECT_FALSE(CrashReport::Install(std::string(5000, 'a')));
    TempFolder folder;
    ASSERT_TRUE(CrashReport::Install(folder.Path()));
    EXPECT_TRUE(CrashReport::IsInstalled());
    EXPECT_FALSE(CrashReport::Install(folder.Path()));  // once per process
    CrashReport::Uninstall();
    EXPECT_FALSE(CrashReport::IsInstalled());
}

}  // namespace
