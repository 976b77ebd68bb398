#include "source/shell/crashupload.h"

#include "platform/crashreport.h"
#include "source/frame/appconfig.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// What the completion callback leaves for the waiting start-up. Shared, since
// a request given up on may still finish on a worker afterwards.
struct Outcome {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool accepted = false;
};

// Past the exchange's own time-outs: enough for a worker to report a transfer
// that ran into them.
const int kReportGraceMs = 2000;

}  // namespace

bool CrashUpload::Upload(const std::string& path, int timeoutMs)
{
    if (path.empty())
        return false;
    RefPtr<HTTPRequest> request =
        RefPtr<HTTPRequest>::Adopt(new HTTPRequest(AppConfig::GetCrashUploadUrl(), 0, false, true));
    // An unreadable report would go out as an empty form: keep it instead.
    if (!request->AddFile(kPartName, path, false))
        return false;
    auto outcome = std::make_shared<Outcome>();
    request->SetCompletionCallback([outcome](HTTPRequest* finished) {
        std::lock_guard<std::mutex> guard(outcome->mutex);
        outcome->done = true;
        outcome->accepted = finished->state.load() == HTTPRequest::kDone;
        outcome->finished.notify_all();
    });

    // A connection of its own, so nothing else the program sends waits behind it.
    std::unique_ptr<HTTPConnection> connection(HTTPConnection::Create());
    connection->SetTimeouts(timeoutMs, timeoutMs, timeoutMs);
    // Send takes over one reference; this function keeps its own.
    request->AddRef();
    if (!connection->Send(request.Get())) {
        request->Release();
        return false;
    }
    // Without a scheduler the exchange ran inside Send; with one, a worker runs it.
    std::unique_lock<std::mutex> lock(outcome->mutex);
    outcome->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs + kReportGraceMs),
                               [&outcome] { return outcome->done; });
    bool accepted = outcome->done && outcome->accepted;
    lock.unlock();
    // Abandons an exchange still running and waits for its task to let go.
    connection.reset();
    return accepted;
}

int CrashUpload::UploadPending(const std::string& folder, int timeoutMs)
{
    if (folder.empty())
        return 0;
    bool gaveUp = false;
    return CrashReport::UploadPending(folder, [&gaveUp, timeoutMs](const std::string& path) {
        if (gaveUp)
            return false;
        if (Upload(path, timeoutMs))
            return true;
        gaveUp = true;
        return false;
    });
}
