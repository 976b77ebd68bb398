#pragma once
// The local stand-in services (tools/standin/server.py) for tests: started on
// an ephemeral loopback port with a fresh test CA, scripted and read through
// its control API, stopped at the end. While it runs, MORVANTESKA_HOST and
// MORVANTESKA_CA_FILE point at it (the old values come back on Stop).
//
//   static StandinServer* server;                // in a fixture's SetUpTestSuite:
//   server = new StandinServer; ASSERT_TRUE(server->Start(filesDir));
//   server->ScriptReply("/x", R"({"status": 404, "body": "gone"})");
//   ... requests to server->Url("/x") ...
//   auto records = server->Requests("/x", 5.0, 1);   // wait up to 5 s for one
//
// The control calls go through the program's own HTTPS client (HttpExchange),
// verifying the server against the generated CA.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class StandinServer {
public:
    // One recorded request.
    struct Record {
        int64_t seq = 0;
        int64_t connection = 0;
        std::string method;
        std::string target;   // path and query as sent
        std::string path;
        std::string query;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;     // the exact bytes
        int status = 0;       // what was answered; 0 while unanswered
        // When the request arrived and when its answer went out, in seconds
        // since the epoch (the system clock); answered is 0 while unanswered.
        double time = 0;
        double answered = 0;

        // The first header of that name (case-insensitive), or "" when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    StandinServer() = default;
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Starts the server (files served from filesDir under /files/ when given)
    // and waits until it answers; false, with the server's log in Log(), when
    // it does not come up within the timeout.
    bool Start(const std::string& filesDir = std::string(), const std::vector<std::string>& extraArgs = {},
               int timeoutMs = 60000);
    // SIGTERM and wait; restores the environment. Safe to call twice.
    void Stop();
    bool IsRunning() const { return pid_ > 0; }

    int Port() const { return port_; }
    // "127.0.0.1:<port>", the value of MORVANTESKA_HOST.
    std::string Host() const;
    // The generated CA certificate (PEM), the value of MORVANTESKA_CA_FILE.
    const std::string& CaFile() const { return caFile_; }
    // "https://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;
    // The server's output so far.
    std::string Log() const;

    // POST /_standin/script with a JSON document (see tools/standin/scripts.py).
    bool Script(const std::string& json);
    // One reply kept for path until replaced: replyJson is a reply object.
    bool ScriptReply(const std::string& path, const std::string& replyJson);
    // Replies used in turn (a JSON array of reply objects).
    bool ScriptReplies(const std::string& path, const std::string& repliesJson);
    // Lets the replies scripted with "hold": name go (and those that come
    // later); until then the server keeps them, however long the test takes.
    bool Release(const std::string& hold);
    // Forgets recorded requests and scripts; held replies go.
    bool Clear();
    // Recorded requests (oldest first); path "" for all of them, or a prefix
    // ending in '*'. Waits up to waitSeconds for at least minimum records.
    std::vector<Record> Requests(const std::string& path = std::string(), double waitSeconds = 0,
                                 int minimum = 0);

    // A raw control call: answers the HTTP status (0 when the call failed)
    // and the reply body.
    int Control(const std::string& method, const std::string& name, const std::string& body, std::string& reply,
                const std::string& query = std::string());

private:
    void RestoreEnvironment();

    int pid_ = -1;
    int port_ = 0;
    bool shiftedClock_ = false;   // Start moved Clock's wall time to MORV_STANDIN_NOW
    std::string stateDir_;
    std::string caFile_;
    std::string logFile_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> savedEnv_;
};
