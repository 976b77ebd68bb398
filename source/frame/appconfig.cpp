/*
 * Builds the service addresses and hands out the fixed values that identify the program. Each
 * address getter passes one Service row to Address, which joins scheme, host and path; the host
 * comes from the ServerEnvironment override when there is one, else from the row's test or
 * production column. No address is cached here, so the override is asked for again on each call.
 * Callers must be ready for an empty string, which every address getter returns when the override
 * was refused.
 */
#include "source/frame/appconfig.h"

#include "platform/serverenvironment.h"

#ifndef MORV_TEST_SERVERS
// Stays 0 unless the build defines it beforehand; a non-zero value selects the test hosts and the
// ".dev" version together.
#define MORV_TEST_SERVERS 0
#endif

namespace {

const bool kTestServers = MORV_TEST_SERVERS != 0;

// One service: its production and test hosts and its fixed path. The test
// hosts differ from production only in the host.
struct Service {
    const char* scheme;
    const char* productionHost;
    const char* testHost;
    const char* path;
};

const Service kManagement = {"https", "vorlex.quintavelorix.example", "test-vorlex.quintavelorix.example",
                             "/VorlexApi/dataTrans.do"};
const Service kDataCenter = {"https", "kez2.quintavelorix.example", "test-kez2.quintavelorix.example",
                             "/kez2-api/"};
const Service kFuturesFeed = {"wss", "taifex-feed.quintavelorix.example", "test-taifex-feed.quintavelorix.example",
                              "/kez2-taifex/portfolio/websocket"};
const Service kRealtimeFeed = {"wss", "realtime-feed.quintavelorix.example",
                               "test-realtime-feed.quintavelorix.example", "/kez2-realtime/portfolio/websocket"};
const Service kWarrantFeed = {"wss", "warrant-feed.quintavelorix.example", "test-warrant-feed.quintavelorix.example",
                              "/warrant-realtime/portfolio/websocket"};
const Service kSchoolApi = {"https", "school.quintavelorix.example", "test-school.quintavelorix.example",
                            "/schoolApi/dataTrans.do"};
const Service kSchoolFeed = {"wss", "school-feed.quintavelorix.example", "test-school-feed.quintavelorix.example",
                             "/schoolWebSocket/chat/websocket"};
// Shares its hosts with kSchoolFeed and differs in scheme and path, so a host that moves has to be
// changed in both rows.
const Service kSchoolFeedHttp = {"https", "school-feed.quintavelorix.example",
                                 "test-school-feed.quintavelorix.example", "/schoolWebSocket/"};
const Service kFileServer = {"https", "files.quintavelorix.example", "test-files.quintavelorix.example", "/files/"};
// The empty path makes the address end at the host, so a path appended to it has to begin with
// '/'.
const Service kMediaService = {"https", "media.quintavelorix.example", "test-media.quintavelorix.example", ""};
const Service kCrashUpload = {"https", "media.quintavelorix.example", "test-media.quintavelorix.example",
                              "/ZandoApi/api/uploadDumpFile.do"};

std::string Address(const Service& service)
{
    // A server the user named but that cannot be used is never swapped for
    // the built-in one: no address, so nothing is asked of any server.
    if (ServerEnvironment::HostOverrideRefused())
        return {};
    std::string host = ServerEnvironment::HostOverride();
    // Empty means no override was given; a refused one has already returned above, so the two
    // cases are not confused.
    if (host.empty())
        host = kTestServers ? service.testHost : service.productionHost;
    // The row's scheme survives an override, so a local server named as host:8443 has to speak TLS
    // for the https and wss rows alike.
    return std::string(service.scheme) + "://" + host + service.path;
}

}  // namespace

std::string AppConfig::GetVersion() { return kTestServers ? "2.0.3.dev" : "2.0.3"; }

std::string AppConfig::GetProductId() { return "A01"; }

std::string AppConfig::GetAppId() { return "41586617925846271"; }

std::string AppConfig::GetAppSecret() { return "0a519c8f2c42885c212d150ba5af36b7"; }

std::string AppConfig::GetManagementApiUrl() { return Address(kManagement); }

std::string AppConfig::GetDataCenterApiUrl() { return Address(kDataCenter); }

std::string AppConfig::GetFuturesFeedUrl() { return Address(kFuturesFeed); }

std::string AppConfig::GetRealtimeFeedUrl() { return Address(kRealtimeFeed); }

std::string AppConfig::GetWarrantFeedUrl() { return Address(kWarrantFeed); }

std::string AppConfig::GetSchoolApiUrl() { return Address(kSchoolApi); }

std::string AppConfig::GetSchoolFeedUrl() { return Address(kSchoolFeed); }

std::string AppConfig::GetSchoolFeedHttpBase() { return Address(kSchoolFeedHttp); }

std::string AppConfig::GetFileServerUrl() { return Address(kFileServer); }

std::string AppConfig::GetMediaServiceUrl() { return Address(kMediaService); }

std::string AppConfig::GetAppTitle() { return "Morvanteska"; }

std::string AppConfig::GetCrashUploadUrl() { return Address(kCrashUpload); }

std::string AppConfig::GetExtraCaFile() { return ServerEnvironment::ExtraCaFile(); }

// Tells the build switch only: a production build pointed at another host by the override still
// answers false.
bool AppConfig::UsesTestServers() { return kTestServers; }
