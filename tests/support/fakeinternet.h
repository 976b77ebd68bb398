#pragma once
// A network state the test switches: online until told otherwise. Read on
// the workers, so the flag is atomic.
#include "platform/internetstate.h"

#include <atomic>

class FakeInternet : public InternetState {
public:
    bool IsConnected() override { return online.load(); }
    bool IsWifiConnected() override { return online.load(); }

    std::atomic<bool> online{true};
};
