#pragma once
#include "source/net/httpconnection.h"

#include <condition_variable>
#include <mutex>

// The connection on the platform's HTTP client: each sent request becomes an
// HTTPRequestTask on a worker of the global TaskScheduler, or runs at once on
// the sending thread when there is no scheduler.
class HTTPConnectionImp : public HTTPConnection {
public:
    HTTPConnectionImp() = default;
    // Abandons the live requests and waits for the tasks still holding this
    // connection; never delete a connection from one of its own callbacks.
    ~HTTPConnectionImp() override;

    // False when the request is listed already, or when a stopped scheduler
    // refuses its task; the request is then unlisted again (state 3, no
    // callback) and the creator keeps its reference.
    bool Send(HTTPRequest* request) override;

    // Kept by each task of this connection for its lifetime.
    void TaskBegins();
    void TaskEnds();

private:
    std::mutex tasksMutex_;
    std::condition_variable tasksGone_;
    int tasks_ = 0;
};
