// The platform's small readers of outside text: the settings file, the server
// host override, the kernel release, crash report names and machine ids.
#include "fuzzcheck.h"
#include "platform/appnotificationimp.h"
#include "platform/crashreport.h"
#include "platform/machineid.h"
#include "platform/registrykey.h"
#include "platform/serverenvironment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

void RemoveScratch()
{
    std::remove((g_folder + "/Morvantes").c_str());
    rmdir(g_folder.c_str());
}

std::string SettingsPath()
{
    static std::string path = [] {
        g_folder = MakeScratchFolder("morv-fuzz-settings");
        if (g_folder.empty())
            std::abort();
        std::atexit(RemoveScratch);
        return g_folder + "/Morvantes";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ServerEnvironment::IsValidAuthority(text);
    AppNotificationImp::VersionFromRelease(text);
    CrashReport::IsReportName(text);
    MachineId::IsUuid(text);
    MachineId::IsSystemId(text);

    // The input as a settings file: read, then rewrite with one more value.
    std::string path = SettingsPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    RegistryKey key;
    if (!key.Open(path))
        std::abort();
    uint32_t value = 0;
    std::string stored;
    key.GetDword("width", value);
    key.GetString("height", stored);
    // Whatever was there, a value written is read back unchanged.
    std::string note = text.substr(0, 2048);
    if (key.SetString("note", note)) {
        std::string back;
        if (!key.GetString("note", back) || back != note)
            std::abort();
    }
    return 0;
}
