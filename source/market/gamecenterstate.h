#pragma once
#include "source/market/memberinfo.h"

#include <mutex>
#include <string>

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
    int loginState = 0;
    MemberInfo member;
    bool tradingDay = false;
};
