#include "platform/userdirs.h"

#include "platform/privatefolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

const char kFolderName[] = "Morvanteska";

// An environment value usable as a base folder: set, absolute, without trailing '/'.
std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string text(value);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string PasswordHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    if (!found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::string XdgHome(const char* variable, const char* fallback)
{
    std::string base = AbsoluteEnv(variable);
    if (!base.empty())
        return base;
    std::string home = UserDirs::Home();
    if (home.empty())
        return {};
    return UserDirs::Join(home, fallback);
}

}  // namespace

std::string UserDirs::Home()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    return PasswordHome();
}

std::string UserDirs::ConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }

std::string UserDirs::CacheHome() { return XdgHome("XDG_CACHE_HOME", ".cache"); }

std::string UserDirs::RuntimeFolder() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

std::string UserDirs::PerUserFolderPath()
{
    std::string base = AbsoluteEnv("TEMP");
    if (base.empty())
        base = CacheHome();
    if (base.empty())
        return {};
    return Join(base, kFolderName);
}

std::string UserDirs::PerUserFolder()
{
    std::string path = PerUserFolderPath();
    if (path.empty() || !MakePrivateFolder(path))
        return {};
    return path;
}

std::string UserDirs::PerUserFolderProblem()
{
    std::string path = PerUserFolderPath();
    if (path.empty())
        return "no folder for this user's files (TEMP, XDG_CACHE_HOME and HOME name no absolute folder)";
    PrivateFolder folder;
    if (folder.Open(path))
        return {};
    return "the folder " + path + " cannot be used: " + PrivateFolder::Describe(folder.Why());
}

bool UserDirs::MakePrivateFolder(const std::string& path)
{
    PrivateFolder folder;
    return folder.Open(path);
}

std::string UserDirs::Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}
