// 200 small HTTPS GETs against the local stand-in services: through the ten
// scheduler workers (HTTPConnection), and through a plain libcurl multi loop
// with at most ten connections, side by side in the same run.
#include <benchmark/benchmark.h>

#include "Vexo/base/asynctask.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "support/standinserver.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Fetches the same small reply 200 times per iteration in two ways and waits for the whole set
// before the next iteration starts. Both ways use one server, started on first use, and the same
// limit of ten, as worker count or as connection limit. Failures do not stop a run but add up in a
// counter beside the timing.
const int kRequests = 200;
const int kWorkers = 10;

// The static initialiser runs once, and each benchmark calls this before its timed loop, so
// startup is not measured. The server is never deleted and serves all later runs.
StandinServer* Server()
{
    static StandinServer* server = [] {
        auto* s = new StandinServer;
        if (!s->Start() ||
            !s->ScriptReply("/bench/small", R"({"body": "a small reply of a few dozen bytes, like a quote row",
                                               "headers": {"Content-Type": "text/plain"}})")) {
            std::fprintf(stderr, "the stand-in did not start:\n%s\n", s->Log().c_str());
            std::abort();
        }
        return s;
    }();
    return server;
}

void BM_Workers(benchmark::State& state)
{
    StandinServer* server = Server();
    TaskScheduler scheduler;
    scheduler.Start(kWorkers);
    std::unique_ptr<HTTPConnection> connection(HTTPConnection::Create());
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0, failed = 0;
    const std::string url = server->Url("/bench/small");
    for (auto _ : state) {
        {
            // Completion callbacks change this count under the same mutex, so the reset takes it
            // too.
            std::lock_guard<std::mutex> guard(mutex);
            done = 0;
        }
        for (int i = 0; i < kRequests; ++i) {
            auto* request = new HTTPRequest(url, 1, false, false);
            request->SetCompletionCallback([&](HTTPRequest* r) {
                std::lock_guard<std::mutex> guard(mutex);
                // Failures accumulate over the whole run, while done restarts each iteration and
                // counts failed requests as well.
                failed += r->state.load() == HTTPRequest::kDone ? 0 : 1;
                if (++done == kRequests)
                    allDone.notify_all();
            });
            if (!connection->Send(request))
                request->Release();
        }
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers completions that all arrive before the wait begins, as well as
        // spurious wakeups.
        allDone.wait(lock, [&] { return done == kRequests; });
    }
    state.counters["failed"] = failed;
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_CurlMulti(benchmark::State& state)
{
    StandinServer* server = Server();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    // The option is passed through variable arguments, where libcurl reads a long; a plain int
    // would have the wrong type.
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(kWorkers));
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(kWorkers));
    const std::string url = server->Url("/bench/small");
    const std::string ca = server->CaFile();
    std::vector<std::string> bodies(kRequests);
    std::vector<CURL*> handles(kRequests);
    // The plus turns the lambda into a plain function pointer, which variable arguments need.
    // Returning less than the size received would make libcurl abort the transfer.
    auto onBytes = +[](char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    };
    for (int i = 0; i < kRequests; ++i) {
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBytes);
        // The handle keeps this address for all iterations, so bodies must not be resized.
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &bodies[size_t(i)]);
        handles[size_t(i)] = h;
    }
    int failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            bodies[size_t(i)].clear();
            curl_multi_add_handle(multi, handles[size_t(i)]);
        }
        int running = 1;
        // Perform does not block. Poll then sleeps until a socket is active or 100 ms pass, which
        // avoids a busy loop.
        while (running) {
            curl_multi_perform(multi, &running);
            if (running)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        int left = 0;
        // Results are read before the handles are removed, because removal discards their pending
        // messages.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
                ++failed;
        }
        // A handle must leave the multi before it can be added again, which is how the next
        // iteration restarts it.
        for (CURL* h : handles)
            curl_multi_remove_handle(multi, h);
    }
    for (CURL* h : handles)
        curl_easy_cleanup(h);
    curl_multi_cleanup(multi);
    state.counters["failed"] = failed;
    state.SetItemsProcessed(state.iterations() * kRequests);
}

// Wall time is used because the transfers run on other threads, whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();
// Again, so the order of the two does not favour either.
BENCHMARK(BM_Workers)->Name("BM_Workers_again")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
