// The institutional top-list table: asked for at most once per Taiwan day.
#include "source/market/gamecenter.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "source/frame/rtcontext.h"
#include "source/net/httprequest.h"

GameCenter::TopLegalData GameCenter::GetTopLegalData() const
{
    std::lock_guard<std::mutex> guard(resultLock_);
    return *topLegal_;
}

void GameCenter::ClearTopLegalData()
{
    std::lock_guard<std::mutex> guard(resultLock_);
    topLegal_->Clear();
}

bool GameCenter::RequestTopLegalData(bool showBusy)
{
    if (GetToken().empty())
        return false;
    tm now{};
    TimeUtil::NowTaiwan(now);
    std::string updated;
    {
        std::lock_guard<std::mutex> guard(resultLock_);
        updated = topLegal_->updated;
    }
    if (!updated.empty()) {
        tm stamp{};
        ParseValue<tm>(updated, &stamp);
        if (TimeUtil::SameDay(now, stamp)) {
            // Already today's table: answered at once.
            if (RTContext* window = RTContext::Current())
                window->Post(UIEvent(kMsgTopLegal, 0, 0, nullptr));
            return true;
        }
    }
    HTTPRequest* request = NewDataRequest("api/data/BU1-10004b");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgTopLegal, 0, [](GameCenter& self, MarkupNode& reply) {
            // Rows are added to what the cells hold. Placing is quick, so
            // it runs under the lock: a clear on the main thread is never
            // undone by a table copied before it.
            tm now{};
            TimeUtil::NowTaiwan(now);
            std::string stamp;
            AppendValue<tm>(stamp, now);
            std::lock_guard<std::mutex> guard(self.resultLock_);
            for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild())
                self.topLegal_->Place(*row);
            self.topLegal_->updated = stamp;
        });
    });
    return SendOwned(request, showBusy);
}
