// Crash reports of an earlier run, sent at the next start to the media
// service of the local stand-in, and kept while the service does not take them.
#include <gtest/gtest.h>

#include "crashprobe.h"
#include "httptesting.h"
#include "multipartform.h"
#include "platform/crashreport.h"
#include "platform/scopedenv.h"
#include "platform/userdirs.h"
#include "source/frame/appconfig.h"
#include "source/shell/crashupload.h"
#include "standinfixture.h"
#include "support/tempfolder.h"

#include <dirent.h>
#include <fstream>

namespace {

const char kUploadPath[] = "/ZandoApi/api/uploadDumpFile.do";

std::string Basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Bytes a text reader would stumble over: NULs, CR LF, a boundary look-alike.
std::string ReportBytes(int seed)
{
    std::string bytes = "Morvanteska crash report\nsignal: 11 SIGSEGV\n";
    bytes += std::string("\0\r\n--------------0x0x\r\n", 24);
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * 31 + seed) & 0xFF);
    return bytes;
}

class CrashUploadTest : public StandinFixture {
protected:
    static void SetUpTestSuite() { StartServer(); }
    void SetUp() override
    {
        StandinFixture::SetUp();
        env.Set("TEMP", scratch / "temp");
        folder = UserDirs::PerUserFolder();
        ASSERT_FALSE(folder.empty());
    }

    std::string WriteReport(const std::string& name, const std::string& bytes)
    {
        std::string path = UserDirs::Join(folder, name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Files in the per-user folder that are neither reports nor the lock:
    // a body file left behind, say.
    std::vector<std::string> StrayFiles()
    {
        std::vector<std::string> stray;
        DIR* dir = opendir(folder.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && !CrashReport::IsReportName(name))
                stray.push_back(name);
        }
        if (dir)
            closedir(dir);
        return stray;
    }

    // The report as the service received it: the form part "content".
    static void ExpectReportReceived(const StandinServer::Record& record, const std::string& path,
                                     const std::string& bytes)
    {
        EXPECT_EQ(record.method, "POST");
        EXPECT_EQ(record.path, kUploadPath);
        std::string type = record.Header("Content-Type");
        EXPECT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
        std::vector<MultipartPart> parts = ParseMultipart(record.body, type);
        ASSERT_EQ(parts.size(), 1u) << record.body.substr(0, 300);
        EXPECT_EQ(parts[0].name, CrashUpload::kPartName);
        EXPECT_EQ(parts[0].fileName, Basename(path));
        EXPECT_TRUE(parts[0].bytes == bytes) << "the report's bytes changed on the way";
        EXPECT_EQ(record.Header("Content-Length"), std::to_string(record.body.size()));
    }

    TempFolder scratch;
    ScopedEnv env;
    std::string folder;
};

TEST_F(CrashUploadTest, TheReportOfAFaultingProcessGoesToTheMediaServiceAndIsDeleted)
{
    const std::string path = CrashAProbe(folder);
    ASSERT_FALSE(path.empty());
    const std::string report = TempFolder::Read(path);
    ASSERT_NE(report.find("signal: 11 SIGSEGV"), std::string::npos);

    EXPECT_EQ(AppConfig::GetCrashUploadUrl(), server->Url(kUploadPath));
    EXPECT_EQ(CrashUpload::UploadPending(folder), 1);

    std::vector<StandinServer::Record> records = server->Requests(kUploadPath);
    ASSERT_EQ(records.size(), 1u);
    ExpectReportReceived(records[0], path, report);
    EXPECT_TRUE(CrashReport::FindPending(folder).empty());
    EXPECT_TRUE(StrayFiles().empty()) << StrayFiles().front();
}

TEST_F(CrashUploadTest, OnlyAReportTheServiceTookIsDeleted)
{
    const int closedPort = ClosedPort();
    struct Case {
        const char* name;
        std::string reply;     // scripted for the upload path; "" for none
        bool serviceDown;      // the address points at a port nobody listens on
        bool taken;
    } cases[] = {
        {"accepted with the service's receipt", "", false, true},
        {"accepted with no reply body", R"({"status": 200})", false, true},
        {"refused", R"({"status": 500, "body": "broken"})", false, false},
        {"not there", R"({"status": 404})", false, false},
        {"redirected away", R"({"status": 302, "headers": {"Location": "/elsewhere"}})", false, false},
        {"connection reset", R"({"action": "reset"})", false, false},
        {"cut off mid-reply", R"({"status": 200, "body": "okokokok", "cut_after": 2})", false, false},
        {"never answers", R"({"action": "no_answer"})", false, false},
        {"service down", "", true, false},
    };
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->Clear());
        if (!c.reply.empty()) {
            ASSERT_TRUE(server->ScriptReply(kUploadPath, c.reply));
        }
        ScopedEnv down;
        if (c.serviceDown)
            down.Set("MORVANTESKA_HOST", "127.0.0.1:" + std::to_string(closedPort));
        const std::string bytes = ReportBytes(++seed);
        const std::string path = WriteReport("Morvanteska-20240305-070809-4-" + std::to_string(seed) + ".dmp", bytes);

        // The silent service is given up on after ten seconds, long enough
        // for a loaded machine to have sent the report; an answering one has
        // a minute, so its answer always comes first.
        const bool silent = c.reply.find("no_answer") != std::string::npos;
        EXPECT_EQ(CrashUpload::UploadPending(folder, silent ? 10000 : 60000), c.taken ? 1 : 0);
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, !c.taken);
        if (!c.taken) {
            EXPECT_EQ(TempFolder::Read(path), bytes) << "a kept report is kept whole";
        }
        std::vector<StandinServer::Record> records = server->Requests(kUploadPath);
        ASSERT_EQ(records.size(), c.serviceDown ? 0u : 1u);
        if (!c.serviceDown) {
            ExpectReportReceived(records[0], path, bytes);
        }
        EXPECT_TRUE(StrayFiles().empty());
        unlink(path.c_str());
    }
}

TEST_F(CrashUploadTest, AServiceThatDoesNotTakeTheFirstReportIsNotAskedAgainUntilTheNextStart)
{
    std::vector<std::string> paths, bytes;
    for (int i = 0; i < 3; ++i) {
        bytes.push_back(ReportBytes(i));
        paths.push_back(WriteReport("Morvanteska-2024030" + std::to_string(5 + i) + "-070809-4-4.dmp", bytes[i]));
    }
    ASSERT_TRUE(server->ScriptReply(kUploadPath, R"({"status": 503})"));
    EXPECT_EQ(CrashUpload::UploadPending(folder), 0);
    EXPECT_EQ(server->Requests(kUploadPath).size(), 1u);
    EXPECT_EQ(CrashReport::FindPending(folder), paths);

    // The next start: the service is back; all three go, oldest first.
    ASSERT_TRUE(server->Clear());
    EXPECT_EQ(CrashUpload::UploadPending(folder), 3);
    std::vector<StandinServer::Record> records = server->Requests(kUploadPath);
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectReportReceived(records[i], paths[i], bytes[i]);
    EXPECT_TRUE(CrashReport::FindPending(folder).empty());
}

TEST_F(CrashUploadTest, AReportThatCannotBeReadIsNotSent)
{
    EXPECT_FALSE(CrashUpload::Upload(folder + "/Morvanteska-20240305-070809-1-1.dmp"));
    EXPECT_FALSE(CrashUpload::Upload(""));
    EXPECT_EQ(CrashUpload::UploadPending(""), 0);
    EXPECT_EQ(CrashUpload::UploadPending(folder + "/missing"), 0);
    EXPECT_TRUE(server->Requests(kUploadPath).empty());
}

TEST_F(CrashUploadTest, WithTheWorkersRunningTheUploadStillWaitsForTheAnswer)
{
    std::unique_ptr<TaskScheduler> scheduler = StartScheduler();
    const std::string bytes = ReportBytes(7);
    const std::string path = WriteReport("Morvanteska-20240305-070809-7-7.dmp", bytes);

    // A slow service: the answer comes after the send returned on this thread.
    ASSERT_TRUE(server->ScriptReply(kUploadPath, R"({"status": 200, "delay": 0.3})"));
    EXPECT_TRUE(CrashUpload::Upload(path));
    ASSERT_EQ(server->Requests(kUploadPath).size(), 1u);

    // A silent one: given up after the time-out, the report kept.
    ASSERT_TRUE(server->Clear());
    ASSERT_TRUE(server->ScriptReply(kUploadPath, R"({"action": "no_answer"})"));
    EXPECT_EQ(CrashUpload::UploadPending(folder, 500), 0);
    EXPECT_EQ(TempFolder::Read(path), bytes);
    EXPECT_TRUE(StrayFiles().empty());
}

}  // namespace
