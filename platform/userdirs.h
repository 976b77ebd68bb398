#pragma once
#include <string>

// Where this user's files go. Every path answered here is absolute: a relative
// TEMP, XDG or HOME value is ignored (as the XDG rules ask), so files never land
// in whatever folder the program happened to start in.
class UserDirs {
public:
    // $HOME when it is absolute, else the home folder of the password entry; "" when neither is.
    static std::string Home();
    // $XDG_CONFIG_HOME when absolute, else Home() + "/.config".
    static std::string ConfigHome();
    // $XDG_CACHE_HOME when absolute, else Home() + "/.cache".
    static std::string CacheHome();

    // $XDG_RUNTIME_DIR when absolute, else "". Not created: it is the
    // session's, private to this user by its own rules.
    static std::string RuntimeFolder();

    // The per-user folder: $TEMP/Morvanteska when TEMP is an absolute path, else
    // CacheHome()/Morvanteska; "" when no absolute base exists. Not created.
    static std::string PerUserFolderPath();
    // The same, created (mode 0700) when missing; "" when it cannot be made safe.
    static std::string PerUserFolder();

    // Why PerUserFolder() answers "" (the path and the reason), or "" when it does not.
    static std::string PerUserFolderProblem();

    // Creates path and its missing parents, each new folder mode 0700. The last
    // one must end up a folder owned by this user, not a link to one, and its
    // mode is narrowed to 0700 (see PrivateFolder::Open).
    static bool MakePrivateFolder(const std::string& path);

    // Joins a folder and a name with one '/'.
    static std::string Join(const std::string& folder, const std::string& name);
};
