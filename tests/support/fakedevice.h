#pragma once
// The device facts the services put in their requests (platform "PC",
// system "6.1", a fixed device id); notifications and push do nothing.
#include "platform/appnotification.h"

#include <string>
#include <utility>

class FakeDevice : public AppNotification {
public:
    explicit FakeDevice(std::string deviceId) : deviceId_(std::move(deviceId)) {}

    bool ShowNotification(const std::string&, const std::string&) override { return false; }
    bool ScheduleNotification(const std::string&, const std::string&, int) override { return false; }
    bool CancelNotification(int) override { return false; }
    bool SetBadgeNumber(int) override { return false; }
    bool GetPlatformName(std::string& name) override
    {
        name = "PC";
        return true;
    }
    bool GetOSVersion(std::string& version) override
    {
        version = "6.1";
        return true;
    }
    bool GetDeviceId(std::string& id) override
    {
        id = deviceId_;
        return true;
    }
    bool RegisterPushToken(const std::string&) override { return false; }

private:
    std::string deviceId_;
};
