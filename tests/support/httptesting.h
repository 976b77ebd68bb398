#pragma once
// Shared pieces of the HTTP tests: a collector of completions, a started
// scheduler, a one-shot raw TCP server for replies the stand-in cannot send,
// and a screen that records the events it receives.
#include <gtest/gtest.h>

#include "Vexo/base/asynctask.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "loopbackport.h"
#include "rawserver.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// What a completion callback saw, copied on the worker.
struct Completion {
    int32_t state = -1;
    int32_t status = -1;
    int32_t kind = -1;
    std::string bytes;       // resultSize bytes
    bool nulAfter = false;   // a NUL right after them
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelType = 0;
    std::thread::id thread;
};

class CompletionLog {
public:
    // A callback that records into this log.
    HTTPRequest::CompletionCallback Callback()
    {
        return [this](HTTPRequest* r) { Add(r); };
    }
    void Add(HTTPRequest* r)
    {
        Completion c;
        c.state = r->state.load();
        c.status = r->status.load();
        c.kind = r->resultKind;
        c.bytes.assign(reinterpret_cast<const char*>(r->result.data()), size_t(std::max(r->resultSize, 0)));
        c.nulAfter = r->result.size() > size_t(r->resultSize) && r->result[size_t(r->resultSize)] == 0;
        c.width = r->resultWidth;
        c.height = r->resultHeight;
        c.pixelType = r->pixelType;
        c.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> guard(mutex_);
        done_.push_back(c);
        changed_.notify_all();
    }
    // Waits (up to 30 s) for n completions.
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done_.size() >= n; });
    }
    std::vector<Completion> All()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return done_;
    }
    Completion First()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return done_.empty() ? Completion() : done_.front();
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return done_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Completion> done_;
};

// Polls until the condition holds (up to 10 s); what a worker does after a
// completion callback (deleting the body file, unlisting) comes a moment later.
template <class Condition>
bool WaitUntil(Condition condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The ten workers of the application.
inline std::unique_ptr<TaskScheduler> StartScheduler(int workers = 10)
{
    auto scheduler = std::make_unique<TaskScheduler>();
    scheduler->Start(workers);
    return scheduler;
}

// A screen of an empty layout that records the events it receives.
class EventScreen : public UI {
public:
    explicit EventScreen(const std::string& layoutPath) : UI("EventScreen") { Load(layoutPath); }
    const char* GetClassName() const override { return "EventScreen"; }
    std::unique_ptr<UI> CreateInstance() const override { return nullptr; }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        events.push_back(event);
        if (handled)
            *handled = true;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const UIEvent& e : events)
            ids.push_back(e.id);
        return ids;
    }
    std::vector<UIEvent> events;
};

inline std::string EmptyLayoutXml()
{
    return "<?xml version='1.0'?>\r\n<YRProject>\r\n  <Objects>\r\n  </Objects>\r\n</YRProject>\r\n";
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileThere(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
