#include "source/net/httpconnectionimp.h"

#include "Vexo/base/asynctask.h"
#include "source/net/httprequesttask.h"

HTTPConnectionImp::~HTTPConnectionImp()
{
    CancelAll();
    // The abandoned transfers notice within a second; their tasks still
    // point here until they are gone.
    std::unique_lock<std::mutex> lock(tasksMutex_);
    tasksGone_.wait(lock, [this] { return tasks_ == 0; });
}

bool HTTPConnectionImp::Send(HTTPRequest* request)
{
    if (!HTTPConnection::Send(request))
        return false;
    RefPtr<HTTPRequestTask> task = RefPtr<HTTPRequestTask>::Adopt(new HTTPRequestTask(this, request));
    TaskScheduler* scheduler = TaskScheduler::Get();
    if (!scheduler)
        return task->Run();
    if (scheduler->Add(task.Get())) {
        // The scheduler drops this reference after the run.
        task.Detach();
        return true;
    }
    // Refused (the scheduler has stopped): nothing will ever run it, so it
    // must not stay listed; the creator keeps its reference.
    RefPtr<HTTPRequest> keep(request);
    task.Reset();
    Unlist(request, false);
    request->state.store(HTTPRequest::kFailed);
    return false;
}

void HTTPConnectionImp::TaskBegins()
{
    std::lock_guard<std::mutex> lock(tasksMutex_);
    ++tasks_;
}

void HTTPConnectionImp::TaskEnds()
{
    std::lock_guard<std::mutex> lock(tasksMutex_);
    if (--tasks_ == 0)
        tasksGone_.notify_all();
}
