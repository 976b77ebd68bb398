#include "platform/appnotificationimp.h"
#include "platform/internetstateimp.h"
#include "platform/machineid.h"
#include "platform/userdirs.h"

#include "platform/scopedenv.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace {

TEST(PlatformServices, NetworkIsTakenAsReachable)
{
    InternetState& state = InternetStateImp::Instance();
    EXPECT_TRUE(state.IsConnected());
    EXPECT_TRUE(state.IsWifiConnected());
}

TEST(PlatformServices, DeviceDescription)
{
    AppNotification& device = AppNotificationImp::Instance();
    std::string text;
    EXPECT_TRUE(device.GetPlatformName(text));
    EXPECT_EQ(text, "PC");

    EXPECT_TRUE(device.GetOSVersion(text));
    utsname info{};
    ASSERT_EQ(uname(&info), 0);
    std::string release = info.release;
    EXPECT_EQ(release.compare(0, text.size(), text), 0) << text << " vs " << release;
    EXPECT_NE(text.find('.'), std::string::npos);

    EXPECT_FALSE(device.ShowNotification("title", "text"));
    EXPECT_FALSE(device.ScheduleNotification("title", "text", 5));
    EXPECT_FALSE(device.CancelNotification(1));
    EXPECT_FALSE(device.SetBadgeNumber(3));
    EXPECT_FALSE(device.RegisterPushToken("token"));
}

TEST(PlatformServices, OsVersionFromKernelRelease)
{
    struct Case {
        const char* release;
        const char* version;
    } cases[] = {
        {"6.1.0-18-amd64", "6.1"}, {"5.15.0", "5.15"}, {"4.19", "4.19"}, {"6", "6.0"},
        {"6.x", "6.0"},           {"", "0.0"},        {"abc", "0.0"},   {"10.200.3-rc1", "10.200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppNotificationImp::VersionFromRelease(c.release), c.version) << c.release;
}

TEST(PlatformServices, DeviceIdIsTheMachineId)
{
    TempFolder folder;
    ScopedEnv env;
    env.Set("TEMP", folder.Path());
    std::string id = "unchanged";
    EXPECT_TRUE(AppNotificationImp::Instance().GetDeviceId(id));
    EXPECT_EQ(id, MachineId::Get(UserDirs::PerUserFolder()));
    EXPECT_TRUE(MachineId::IsSystemId(id) || MachineId::IsUuid(id)) << id;
}

}  // namespace
