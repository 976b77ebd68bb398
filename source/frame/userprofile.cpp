/*
 * Holds a user's settings in fields and carries them to and from a markup file. Load passes the
 * file's bytes through Parse and ReadFrom into the fields, then may fetch the password from the
 * secret store. Save goes the other way: WriteTo builds the tree, KeepPassword decides whether the
 * password goes to the store or the file, and AtomicFile writes the text. The methods that take
 * lock call one another while holding it, so it has to be re-entrant. storedAccount_ and
 * storedPassword_ mirror what the store is known to hold.
 */
#include "source/frame/userprofile.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/files/path.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/markupnode.h"
#include "platform/secretstore.h"
#include "platform/userdirs.h"
#include "source/frame/atomicfile.h"
#include "source/frame/instanceslot.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

InstanceSlot<UserProfile> g_profile;

// Guards g_brokerKnown, which belongs to no single profile and so is not covered by a profile's
// lock.
std::mutex g_lookupMutex;
std::function<bool(const std::string&)> g_brokerKnown;

// A profile larger than this is not a profile.
const long kMaxFileSize = 16L << 20;

// List items are joined with ','; an item's own ',' (and the escape
// character) travel escaped so the list reads back as it was written.
std::string EscapeItem(const std::string& item)
{
    // For example "a,b%" becomes "a%2Cb%25".
    std::string out;
    out.reserve(item.size());
    for (char c : item) {
        if (c == '%')
            out += "%25";
        else if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

std::string UnescapeItem(const std::string& item)
{
    std::string out;
    out.reserve(item.size());
    // One pass from left to right, so "%252C" gives "%2C" and is not decoded a second time. A '%'
    // that starts neither escape is copied as it stands.
    for (size_t i = 0; i < item.size(); ++i) {
        if (item.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (item.compare(i, 3, "%2C") == 0) {
            out += ',';
            i += 2;
        } else {
            out += item[i];
        }
    }
    return out;
}

std::string JoinList(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items) {
        // Empty items are left out, so they do not come back when the list is read.
        if (item.empty())
            continue;
        if (!out.empty())
            out += ',';
        out += EscapeItem(item);
    }
    return out;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    // Splitting comes before unescaping; the other way round, a comma inside an item would cut it
    // in two.
    StringSplitter<> pieces(text, ',');
    for (const std::string& piece : pieces.Items())
        items.push_back(UnescapeItem(piece));
    return items;
}

std::string BoolText(bool value)
{
    std::string text;
    return AppendValue(text, value);
}

std::string IntText(int value)
{
    std::string text;
    return AppendValue(text, value);
}

// The folder holding the file belongs to this user and nobody else may look in.
bool FolderIsPrivate(const std::string& path)
{
    std::string folder, name;
    // Made absolute first, so a bare file name is checked against the folder it really lies in.
    Path::Split(AtomicFile::Absolute(path), folder, name);
    if (folder.empty())
        folder = "/";
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The mask covers every group and other bit: mode 0700 passes, 0750 does not.
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The whole file, when it is small enough to be a profile; what is no
// regular file of this user is left unread (AtomicFile::Read).
bool ReadBytes(const std::string& path, std::string& bytes)
{
    // An empty file counts as a failed read.
    return AtomicFile::Read(path, static_cast<size_t>(kMaxFileSize), bytes) && !bytes.empty();
}

bool ParseDocument(const std::string& bytes, MarkupNode& root)
{
    // FF FF marks the binary form, which starts after these two bytes. The casts matter because a
    // plain char may be signed and would then never equal 0xFF.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        size_t position = 0;
        return root.ParseBinary(std::string_view(bytes).substr(2), &position);
    }
    // Text after a UTF-8 byte-order mark, or UTF-16 after its own.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        std::string text;
        if (!TextUtil::DecodeUtf16(bytes.data() + 2, bytes.size() - 2, wide))
            return false;
        TextUtil::EncodeUtf8(wide, text);
        return !text.empty() && root.ParseXml(text);
    }
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // A file holding nothing but the byte-order mark is refused.
    return start < bytes.size() && root.ParseXml(std::string_view(bytes).substr(start));
}

}  // namespace

UserProfile::UserProfile(std::string folder) : dataFolder(std::move(folder))
{
    g_profile.Set(this);
}

UserProfile::~UserProfile()
{
    g_profile.Clear(this);
}

UserProfile* UserProfile::Get() { return g_profile.Get(); }

// Empty when there is no per-user folder; a profile loaded with that path cannot be saved, as Save
// refuses an empty filePath.
std::string UserProfile::DefaultPath()
{
    std::string folder = UserDirs::PerUserFolder();
    return folder.empty() ? std::string() : UserDirs::Join(folder, kFileName);
}

// An empty function turns the filter in IsFavoriteBroker off.
void UserProfile::SetBrokerLookup(std::function<bool(const std::string& id)> known)
{
    std::lock_guard<std::mutex> guard(g_lookupMutex);
    g_brokerKnown = std::move(known);
}

bool UserProfile::Load(const std::string& path)
{
    CS_Lock::Guard guard(lock);
    // Set before reading, so that Save has its destination even when the file does not exist yet
    // or cannot be parsed.
    filePath = path;
    std::string bytes;
    if (!ReadBytes(path, bytes) || !Parse(bytes))
        return false;
    // The file holds no password when the store keeps it.
    std::string kept;
    if (SavePassword && Password.empty() && SecretStore::Lookup(Account, kept)) {
        Password = kept;
        // Recording what the store returned lets the next Save see that nothing changed and leave
        // the store alone.
        storedAccount_ = Account;
        storedPassword_ = kept;
    }
    return true;
}

bool UserProfile::Parse(const std::string& bytes)
{
    // Parsed into a local tree first, so bytes that fail to parse change no field.
    MarkupNode root;
    if (!ParseDocument(bytes, root))
        return false;
    ReadFrom(root);
    return true;
}

void UserProfile::ReadFrom(const MarkupNode& root)
{
    CS_Lock::Guard guard(lock);
    // Returns the first child of that name, or null. A key the file lacks leaves its field at the
    // value it had.
    auto find = [&root](const char* key) -> const MarkupNode* {
        for (const MarkupNode& child : root.Children())
            if (child.Name() == key)
                return &child;
        return nullptr;
    };
    struct BoolKey {
        const char* key;
        bool* field;
    };
    const BoolKey bools[] = {
        {"ReadEULA", &ReadEULA},     {"SaveAccount", &SaveAccount}, {"SavePassword", &SavePassword},
        {"AlreadyLaunched", &AlreadyLaunched}, {"ShowNotif", &ShowNotif}, {"ShowFX", &ShowFX},
    };
    for (const BoolKey& entry : bools)
        if (const MarkupNode* node = find(entry.key))
            ParseValue<bool>(node->Value(), entry.field);
    if (const MarkupNode* node = find("ShowBrowseNum"))
        ParseValue<int>(node->Value(), &ShowBrowseNum);
    if (const MarkupNode* node = find("Account"))
        Account = Base64UrlDecode(node->Value());
    if (const MarkupNode* node = find("Password"))
        Password = Base64UrlDecode(node->Value());
    if (const MarkupNode* node = find("LastUpdateTime"))
        LastUpdateTime = node->Value();
    if (const MarkupNode* node = find("LastBrokersUpdateTime"))
        LastBrokersUpdateTime = node->Value();
    if (const MarkupNode* node = find("SearchHistory"))
        SearchHistory = SplitList(node->Value());
    if (const MarkupNode* node = find("SearchBrokerHistory"))
        SearchBrokerHistory = SplitList(node->Value());
    if (const MarkupNode* node = find("FavoriteBrokers"))
        FavoriteBrokers = SplitList(node->Value());
}

void UserProfile::WriteTo(MarkupNode& root) const
{
    CS_Lock::Guard guard(lock);
    root.Clear();
    root.SetName("Profile");
    root.AddChild("ReadEULA", BoolText(ReadEULA));
    root.AddChild("SaveAccount", BoolText(SaveAccount));
    root.AddChild("SavePassword", BoolText(SavePassword));
    root.AddChild("AlreadyLaunched", BoolText(AlreadyLaunched));
    root.AddChild("ShowNotif", BoolText(ShowNotif));
    root.AddChild("ShowFX", BoolText(ShowFX));
    root.AddChild("ShowBrowseNum", IntText(ShowBrowseNum));
    // Remembering the password implies remembering the account, as the
    // login screen sets both; otherwise the account is not kept.
    std::string account;
    if (SaveAccount || SavePassword)
        account = Base64UrlEncode(Account.data(), static_cast<uint32_t>(Account.size()));
    root.AddChild("Account", account);
    std::string password;
    // Save replaces this value with the one from KeepPassword; it stands only when WriteTo is used
    // by itself.
    if (SavePassword && FolderIsPrivate(filePath))
        password = Base64UrlEncode(Password.data(), static_cast<uint32_t>(Password.size()));
    root.AddChild("Password", password);
    root.AddChild("LastUpdateTime", LastUpdateTime);
    root.AddChild("LastBrokersUpdateTime", LastBrokersUpdateTime);
    root.AddChild("SearchHistory", JoinList(SearchHistory));
    root.AddChild("SearchBrokerHistory", JoinList(SearchBrokerHistory));
    root.AddChild("FavoriteBrokers", JoinList(FavoriteBrokers));
}

bool UserProfile::Save()
{
    CS_Lock::Guard guard(lock);
    if (filePath.empty())
        return false;
    MarkupNode root;
    WriteTo(root);
    // This may change the secret store as well as return the text for the file, and it happens
    // before the file is written.
    std::string password = KeepPassword();
    for (MarkupNode& child : root.Children())
        if (child.Name() == "Password")
            child.SetValue(password);
    std::string text = root.ToXmlDocument();

    return AtomicFile::Write(filePath, text, 0600);
}

// Returns the encoded password the file should hold, or an empty text when the store has it, it is
// not to be remembered, or the folder is open to others. Brings the store into line on the way.
std::string UserProfile::KeepPassword()
{
    CS_Lock::Guard guard(lock);
    bool remember = SavePassword && !Password.empty() && !Account.empty();
    if (!remember) {
        // Forgotten: the store's item goes too (what it holds is known from
        // Load or an earlier Save; nothing is asked of the store otherwise).
        if (!storedAccount_.empty() && SecretStore::Clear(storedAccount_)) {
            // Forgotten only once the store has cleared its item; after a failure the next Save
            // tries again.
            storedAccount_.clear();
            storedPassword_.clear();
        }
        // With SavePassword set, this point is reached when the account or the password is empty.
        // A password without an account has no key in the store, so the file may hold it.
        if (!SavePassword || !FolderIsPrivate(filePath))
            return {};
        return Base64UrlEncode(Password.data(), static_cast<uint32_t>(Password.size()));
    }
    // Saves that change only other settings find both values equal and do not write to the store
    // again.
    bool inStore = storedAccount_ == Account && storedPassword_ == Password;
    if (!inStore && SecretStore::Store(Account, Password)) {
        // Another account's item is not left behind when the account changed.
        if (!storedAccount_.empty() && storedAccount_ != Account)
            SecretStore::Clear(storedAccount_);
        // Updated only after Store succeeded, so the mirror never claims an item the store
        // refused.
        storedAccount_ = Account;
        storedPassword_ = Password;
        inStore = true;
    }
    // The file's entry stays empty, which is what makes Load ask the store.
    if (inStore)
        return {};
    // No store answers: the file keeps it, as long as only this user can read its folder.
    if (!FolderIsPrivate(filePath))
        return {};
    return Base64UrlEncode(Password.data(), static_cast<uint32_t>(Password.size()));
}

bool UserProfile::IsFavoriteBroker(const std::string& id) const
{
    // Copied under its mutex and called after that is released, so the callback may itself call
    // SetBrokerLookup without a deadlock. It does run with the profile's lock held.
    std::function<bool(const std::string&)> known;
    {
        std::lock_guard<std::mutex> g(g_lookupMutex);
        known = g_brokerKnown;
    }
    CS_Lock::Guard guard(lock);
    for (const std::string& entry : FavoriteBrokers) {
        // Ids the lookup does not know stay in the list but do not count as favorites.
        if (known && !known(entry))
            continue;
        if (entry == id)
            return true;
    }
    return false;
}

// Returns whether the list changed. Only memory is touched; the caller has to call Save to keep
// the change.
bool UserProfile::SetFavoriteBroker(const std::string& id, bool add)
{
    CS_Lock::Guard guard(lock);
    if (add) {
        if (IsFavoriteBroker(id))
            return false;
        FavoriteBrokers.push_back(id);
        return true;
    }
    // Searches the list itself without the lookup, so an id that is no longer known can still be
    // removed.
    auto it = std::find(FavoriteBrokers.begin(), FavoriteBrokers.end(), id);
    if (it == FavoriteBrokers.end())
        return false;
    FavoriteBrokers.erase(it);
    return true;
}

// Keeps the newest entry last and moves a repeated one there. With limit 3, adding a to [a, b, c]
// gives [b, c, a], and adding d then gives [c, a, d]. It takes no lock, so the caller must hold it
// when the list is a profile's.
void UserProfile::PushRecent(std::vector<std::string>& list, const std::string& entry, size_t limit)
{
    auto same = std::find(list.begin(), list.end(), entry);
    if (same != list.end())
        list.erase(same);
    list.push_back(entry);
    // Drops as many of the oldest as needed, since a list read from a file may be well over the
    // limit.
    if (list.size() > limit)
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(limit));
}

// The member pointer picks which history list to change. Save's result is not passed on, so the
// entry stays in memory even if writing fails.
void UserProfile::RememberRecent(std::vector<std::string> UserProfile::*list, const std::string& entry, size_t limit)
{
    {
        CS_Lock::Guard guard(lock);
        PushRecent(this->*list, entry, limit);
    }
    Save();
}

// Clears the times in memory only; the file keeps the old ones until the next Save.
void UserProfile::ClearUpdateTimes()
{
    CS_Lock::Guard guard(lock);
    LastBrokersUpdateTime.clear();
    LastUpdateTime.clear();
}

bool UserProfile::StoreUpdateTimes(const std::string* lastUpdate, const std::string* lastBrokersUpdate)
{
    // Held through Save, so no other holder of the lock can change the times between setting and
    // writing them.
    CS_Lock::Guard guard(lock);
    // A null pointer leaves that time as it was, which lets a caller update just one of the two.
    if (lastUpdate)
        LastUpdateTime = *lastUpdate;
    if (lastBrokersUpdate)
        LastBrokersUpdateTime = *lastBrokersUpdate;
    return Save();
}
