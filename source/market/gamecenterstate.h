#pragma once
#include "Vexo/base/refcountable.h"
#include "source/market/memberinfo.h"
#include "source/net/httprequest.h"

#include <mutex>
#include <string>
#include <vector>

class AppNotification;
class InternetState;

// The values GameCenter shares across the process. Handlers write them on
// the HTTP workers and screens read them on the main thread, so every access
// goes through `lock`. Private to GameCenter's own sources.
struct GameCenterShared {
    static GameCenterShared& Get();
    static InternetState& Internet();
    static AppNotification& Notification();

    // A copy of one of the values below, taken under the lock.
    template <class T>
    T Read(T GameCenterShared::*field)
    {
        std::lock_guard<std::mutex> guard(lock);
        return this->*field;
    }

    std::mutex lock;
    std::string token;
    bool tokenInFlight = false;
    // Token requests that failed in a row; the update spaces its retries by it.
    int tokenFailures = 0;
    // Data-centre requests refused with 401, each with its own completion
    // handler, until the token reply: sent again with the new token, or
    // handed their refusal when no token came.
    struct RefusedRequest {
        RefPtr<HTTPRequest> request;
        HTTPRequest::CompletionCallback handler;
    };
    std::vector<RefusedRequest> waitingForToken;
    int loginState = 0;
    MemberInfo member;
    bool tradingDay = false;
};
