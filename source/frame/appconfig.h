#pragma once
#include <string>

// The constants that identify this build to its services and say where the
// services are. Every address keeps its path; MORVANTESKA_HOST (see
// ServerEnvironment) puts one "host[:port]" in place of the host of all of
// them, so that one local server can stand in for every service.
class AppConfig {
public:
    // "2.0.3"; ".dev" is appended in a test-server build.
    static std::string GetVersion();
    // The window title: text StringId::kAppTitle of the string table. The
    // program's name stands in until the string table is part of the program.
    static std::string GetAppTitle();
    // "A01", sent as "productId".
    static std::string GetProductId();
    // The data-centre account's credentials (17 digits, 32 hexadecimal digits).
    static std::string GetAppId();
    static std::string GetAppSecret();

    // https: the management service's request address.
    static std::string GetManagementApiUrl();
    // https: the data-centre base address, ending in '/'; operation paths are appended.
    static std::string GetDataCenterApiUrl();
    // wss: the futures, quote and warrant feeds.
    static std::string GetFuturesFeedUrl();
    static std::string GetRealtimeFeedUrl();
    static std::string GetWarrantFeedUrl();
    // https: the School request address.
    static std::string GetSchoolApiUrl();
    // wss: the School feed.
    static std::string GetSchoolFeedUrl();
    // https: the School feed's plain endpoints; a name and ".do" are appended.
    static std::string GetSchoolFeedHttpBase();
    // https: the file server's base, ending in '/'; a file's relative path is appended.
    static std::string GetFileServerUrl();
    // https: the media service's host, without a trailing '/'.
    static std::string GetMediaServiceUrl();
    // https: where crash reports are posted.
    static std::string GetCrashUploadUrl();

    // A PEM file of extra trusted certificates (MORVANTESKA_CA_FILE), or "".
    static std::string GetExtraCaFile();
    // Whether this build talks to the test servers.
    static bool UsesTestServers();
};
