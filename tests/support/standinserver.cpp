/*
 * Runs a Python HTTPS server as a child process and drives it from the test. Start makes a state
 * directory, spawns the child, learns its port from a file, points two environment variables at it
 * and confirms with a health call; Stop undoes these steps. Script, Release, Clear and Requests go
 * through Control, so they need a Start that has succeeded. Requests turns the JSON answer into
 * Record values with the MarkupNode helpers.
 */
#include "support/standinserver.h"

#include "Vexo/base/clock.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "platform/httpexchange.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Absolute, because posix_spawn takes a path and does not search PATH.
const char kPython[] = "/usr/bin/python3";

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Escapes a query value but leaves '/' as it is. The unsigned char keeps bytes above 127 from
// turning negative in isalnum and in the kHex index. '*' is 0x2A, so its halves 2 and 10 give %2A.
std::string QueryEscape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Looks at direct children only and stops at the first match; repeated names, such as array
// elements, need a loop as in Requests.
const MarkupNode* Find(const MarkupNode& node, const char* name)
{
    for (const MarkupNode& child : node.Children())
        if (child.Name() == name)
            return &child;
    return nullptr;
}

std::string Text(const MarkupNode& node, const char* name)
{
    const MarkupNode* child = Find(node, name);
    return child ? child->Value() : std::string();
}

// A missing or empty field gives 0, and so does text that strtoll cannot read.
int64_t Number(const MarkupNode& node, const char* name)
{
    std::string text = Text(node, name);
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

double Real(const MarkupNode& node, const char* name)
{
    std::string text = Text(node, name);
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

// Seconds since 1970 of the Taiwan time in MORV_STANDIN_NOW ("YYYY/MM/DD HH:MM:SS",
// or with '-' or 'T'), or -1 when it is unset or not such a time.
int64_t RunStart()
{
    const char* text = std::getenv("MORV_STANDIN_NOW");
    tm fields{};
    char end = 0;
    // The closing %c catches trailing text: a well-formed time fills exactly six fields, while
    // anything after the seconds fills a seventh and is rejected.
    if (!text || std::sscanf(text, "%d%*1[/-]%d%*1[/-]%d%*1[ T]%d:%d:%d%c", &fields.tm_year, &fields.tm_mon,
                             &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &end) != 6)
        return -1;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // timegm reads the fields as UTC, so Taiwan's eight hours come off: 2024/01/02 09:00:00
    // becomes 01:00:00 UTC that day, whatever the machine's time zone.
    return static_cast<int64_t>(timegm(&fields)) - 8 * 3600;
}

}  // namespace

// The first of several headers with one name wins. A header sent empty also gives "", so HasHeader
// is needed to tell it from an absent one.
std::string StandinServer::Record::Header(const std::string& name) const
{
    std::string wanted = Lower(name);
    for (const auto& header : headers)
        if (Lower(header.first) == wanted)
            return header.second;
    return {};
}

bool StandinServer::Record::HasHeader(const std::string& name) const
{
    std::string wanted = Lower(name);
    for (const auto& header : headers)
        if (Lower(header.first) == wanted)
            return true;
    return false;
}

StandinServer::~StandinServer() { Stop(); }

bool StandinServer::Start(const std::string& filesDir, const std::vector<std::string>& extraArgs, int timeoutMs)
{
    if (IsRunning())
        return true;
    // mkdtemp replaces the six X's in place, so it needs a writable buffer; afterwards pattern
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "morv-standin-XXXXXX").string();
    if (!mkdtemp(&pattern[0]))
        return false;
    stateDir_ = pattern;
    std::string portFile = stateDir_ + "/port";
    caFile_ = stateDir_ + "/ca.pem";
    logFile_ = stateDir_ + "/server.log";

    // Port 0 lets the system pick a free port, so the number has to come back through portFile.
    std::vector<std::string> args = {kPython, std::string(MORV_STANDIN_SERVER), "--port", "0",
                                     "--port-file", portFile, "--ca-out", caFile_, "--watch-parent"};
    if (!filesDir.empty()) {
        args.push_back("--files");
        args.push_back(filesDir);
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // A run whose services start at another hour (MORV_STANDIN_NOW, see the
    // server's help) moves this process's clock there too, as if the run were
    // made at that hour; a test that sets the services' time sets its own.
    const int64_t runStart = RunStart();
    if (runStart >= 0 && std::find(extraArgs.begin(), extraArgs.end(), "--now") == extraArgs.end()) {
        Clock::SetWallOffset(runStart - static_cast<int64_t>(time(nullptr)));
        shiftedClock_ = true;
    }
    // argv points into the strings of args, so args must not change until the spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child applies these in the order added: descriptor 1 must be the log before descriptor 2
    // becomes a copy of it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    pid_ = pid;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The port file shows that the server has its port. Each round also checks whether the child
    // has exited, so an early crash does not use up the whole timeout. Failing here keeps
    // stateDir_, so Log() can still be read.
    while (access(portFile.c_str(), R_OK) != 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            pid_ = -1;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Text that is not a number gives 0, which the check before the health call rejects.
    port_ = std::atoi(ReadFile(portFile).c_str());

    // The old values must be saved before setenv replaces them; the flag tells an unset variable
    // from one set to an empty string.
    for (const char* name : {"MORVANTESKA_HOST", "MORVANTESKA_CA_FILE"}) {
        const char* value = std::getenv(name);
        savedEnv_.push_back({name, {value != nullptr, value ? value : ""}});
    }
    setenv("MORVANTESKA_HOST", Host().c_str(), 1);
    setenv("MORVANTESKA_CA_FILE", caFile_.c_str(), 1);

    std::string reply;
    if (port_ <= 0 || Control("GET", "health", "", reply) != 200) {
        Stop();
        return false;
    }
    return true;
}

void StandinServer::Stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        bool gone = false;
        // 500 polls 10 ms apart give the child about 5 seconds to leave after SIGTERM; then
        // SIGKILL ends it and the blocking waitpid reaps it.
        for (int i = 0; i < 500 && !gone; ++i) {
            gone = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    // Only a shift made by Start is undone; otherwise an offset set by the test stays.
    if (shiftedClock_) {
        Clock::SetWallOffset(0);
        shiftedClock_ = false;
    }
    RestoreEnvironment();
    if (!stateDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(stateDir_, ignored);
        stateDir_.clear();
    }
}

void StandinServer::RestoreEnvironment()
{
    for (const auto& saved : savedEnv_) {
        if (saved.second.first)
            setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
        else
            unsetenv(saved.first.c_str());
    }
    // With the list empty, a second Stop leaves the environment alone.
    savedEnv_.clear();
}

std::string StandinServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string StandinServer::Url(const std::string& path) const { return "https://" + Host() + path; }

std::string StandinServer::Log() const { return logFile_.empty() ? std::string() : ReadFile(logFile_); }

// The query goes into the URL as given, so its values must already be escaped. reply is replaced
// whenever an answer arrives, whatever its status, and keeps its old contents when the call fails.
int StandinServer::Control(const std::string& method, const std::string& name, const std::string& body,
                           std::string& reply, const std::string& query)
{
    HttpExchange::Request request;
    request.url = Url("/_standin/" + name + (query.empty() ? "" : "?" + query));
    request.post = method == "POST";
    request.headerLines.push_back("Content-Type: application/json");
    request.body = body.data();
    request.bodySize = body.size();
    request.timeouts.connectMs = 60000;
    request.timeouts.stallMs = 90000;
    HttpExchange::Reply answer;
    if (!HttpExchange::Perform(request, answer))
        return 0;
    reply.assign(answer.body.begin(), answer.body.end());
    return answer.status;
}

bool StandinServer::Script(const std::string& json)
{
    std::string reply;
    return Control("POST", "script", json, reply) == 200;
}

bool StandinServer::ScriptReply(const std::string& path, const std::string& replyJson)
{
    // Only path is escaped; replyJson goes in as it stands, so it must be valid JSON. "/x" with
    // {"status":404} gives {"path":"/x","reply":{"status":404}}.
    return Script("{\"path\":\"" + JsonEscape(path) + "\",\"reply\":" + replyJson + "}");
}

bool StandinServer::ScriptReplies(const std::string& path, const std::string& repliesJson)
{
    return Script("{\"path\":\"" + JsonEscape(path) + "\",\"replies\":" + repliesJson + "}");
}

bool StandinServer::Release(const std::string& hold)
{
    std::string quoted;
    for (char c : hold) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    std::string reply;
    return Control("POST", "release", "{\"hold\": \"" + quoted + "\"}", reply) == 200;
}

bool StandinServer::Clear()
{
    std::string reply;
    return Control("POST", "clear", "{}", reply) == 200;
}

std::vector<StandinServer::Record> StandinServer::Requests(const std::string& path, double waitSeconds,
                                                           int minimum)
{
    // For "/x*", 5.0 and 1 the query is prefix=/x&wait=5.000000&min=1, without the star. minimum
    // has no effect unless waitSeconds is above 0.
    std::string query;
    if (!path.empty() && path.back() == '*')
        query = "prefix=" + QueryEscape(path.substr(0, path.size() - 1));
    else if (!path.empty())
        query = "path=" + QueryEscape(path);
    if (waitSeconds > 0) {
        query += std::string(query.empty() ? "" : "&") + "wait=" + std::to_string(waitSeconds) +
                 "&min=" + std::to_string(minimum);
    }
    std::string reply;
    std::vector<Record> records;
    if (Control("GET", "requests", "", reply, query) != 200)
        return records;
    MarkupNode root;
    JsonDocument(&root).Parse(reply);
    // Each element of the JSON array is read as a separate child named "requests".
    for (const MarkupNode& node : root.Children()) {
        if (node.Name() != "requests")
            continue;
        Record record;
        record.seq = Number(node, "seq");
        record.connection = Number(node, "connection");
        record.method = Text(node, "method");
        record.target = Text(node, "target");
        record.path = Text(node, "path");
        record.query = Text(node, "query");
        record.status = static_cast<int>(Number(node, "status"));
        record.time = Real(node, "time");
        record.answered = Real(node, "answered");
        // The body comes as Base64, so NULs and bytes that are not valid text survive the JSON.
        record.body = Base64Decode(Text(node, "body_base64"));
        for (const MarkupNode& header : node.Children()) {
            if (header.Name() != "headers" || header.ChildCount() != 2)
                continue;
            record.headers.push_back({header.ChildAt(0).Value(), header.ChildAt(1).Value()});
        }
        records.push_back(std::move(record));
    }
    return records;
}
