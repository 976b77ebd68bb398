#pragma once
#include <string>

// Sends the crash reports a crashed run left in the per-user folder to the
// media service (AppConfig::GetCrashUploadUrl, the report as the multipart
// file part "content") through a connection of its own. Runs at start-up,
// never from the crash handler.
class CrashUpload {
public:
    // The form part that carries the report.
    static constexpr const char* kPartName = "content";
    // The longest one upload may hold the start-up: connecting, silence and
    // the whole exchange are each held to it.
    static constexpr int kTimeoutMs = 5000;

    // Uploads one report; true only when the service took it (status 200).
    // A refusal, an unreachable service or a time-out answer false, so the
    // report waits for a later start.
    static bool Upload(const std::string& path, int timeoutMs = kTimeoutMs);
    // Uploads the reports pending in folder, oldest first, deleting each one
    // the service took. The first that does not go ends the round: a service
    // that is down holds the start-up for one time-out, not one per report.
    // Answers how many went.
    static int UploadPending(const std::string& folder, int timeoutMs = kTimeoutMs);
};
