#pragma once
#include "Vexo/base/cslock.h"

#include <functional>
#include <string>
#include <vector>

class MarkupNode;

// The user's persistent settings, kept as "user_profile.xml" in the per-user
// folder: remembered credentials and their switches, display switches, search
// histories, favourite broker branches and the times of the last reference
// table downloads.
//
// A remembered password goes to the desktop's password store (SecretStore)
// when one answers, and the file then holds none; otherwise it stays in the
// file, which only this user can read. A password found in the file (an older
// profile, or one saved without a store) moves to the store at the next Save.
// The account is written only while SaveAccount (or SavePassword, which
// implies it) is set. One per process; screens change the fields directly and
// call Save when the change is to be kept.
//
// The data service writes the update times and saves from a worker while the
// main thread may be editing, so Load, Save and the operations below take
// `lock`; code that edits fields while a worker may save holds it too
// (CS_Lock::Guard guard(profile->lock)).
class UserProfile {
public:
    static constexpr const char* kFileName = "user_profile.xml";

    // Defaults of every field; becomes the process-wide profile.
    explicit UserProfile(std::string dataFolder);
    // Leaves no dangling global behind.
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    // The process-wide profile, or null.
    static UserProfile* Get();
    // The per-user folder followed by kFileName; "" when there is no per-user folder.
    static std::string DefaultPath();

    // Remembers path for Save and applies the keys the file holds. False,
    // with every field unchanged, when the file cannot be read or is not a
    // well-formed XML or binary document. With SavePassword set and no
    // password in the file, the password is taken from the password store.
    bool Load(const std::string& path);
    // Writes every key to the path given to Load. The file is replaced whole
    // (written aside, synced, then renamed) and readable by this user only.
    // While SavePassword is set the password goes to the password store, or,
    // when none answers, into the file when its folder is private to this
    // user; once SavePassword is off the store's item is removed.
    bool Save();

    // True when an entry of FavoriteBrokers is known to the broker table and equals id.
    bool IsFavoriteBroker(const std::string& id) const;
    // add: false when already a favourite, else appended. Remove: false when absent.
    bool SetFavoriteBroker(const std::string& id, bool add);
    // A recent-entries list: entry moves (or goes) to the end and only the
    // newest limit entries stay. The caller holds lock.
    static void PushRecent(std::vector<std::string>& list, const std::string& entry, size_t limit);
    // PushRecent on one of the profile's lists under the lock, then Save.
    void RememberRecent(std::vector<std::string> UserProfile::*list, const std::string& entry, size_t limit);
    // Empties both update times (not saved).
    void ClearUpdateTimes();
    // The worker-side writers' one call: both times under the lock, then Save.
    bool StoreUpdateTimes(const std::string* lastUpdate, const std::string* lastBrokersUpdate);

    // The broker table's membership test used by IsFavoriteBroker; without
    // one every entry counts as known.
    static void SetBrokerLookup(std::function<bool(const std::string& id)> known);

    // Applies a profile document held in memory (XML text, or FF FF and the
    // binary form); false, nothing changed, when it is not well-formed.
    bool Parse(const std::string& bytes);
    // The document Save writes (exposed for tests and tools).
    void WriteTo(MarkupNode& root) const;
    // Applies the keys present among root's children; missing keys keep their values.
    void ReadFrom(const MarkupNode& root);

    bool ReadEULA = false;
    bool SaveAccount = false;
    bool SavePassword = false;
    bool AlreadyLaunched = false;
    bool ShowNotif = true;
    bool ShowFX = true;
    int ShowBrowseNum = 4;
    std::string Account;
    std::string Password;
    std::string LastUpdateTime;
    std::string LastBrokersUpdateTime;
    std::string dataFolder;
    std::vector<std::string> SearchHistory;
    std::vector<std::string> SearchBrokerHistory;
    std::vector<std::string> FavoriteBrokers;
    std::string filePath;

    CS_Lock lock;

private:
    // Puts the password where Save keeps it; answers the text for the file.
    std::string KeepPassword();

    // The account whose item the password store holds as far as this
    // profile knows ("" for none), and the password it holds.
    std::string storedAccount_;
    std::string storedPassword_;
};
