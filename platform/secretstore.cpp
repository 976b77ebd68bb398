#include "platform/secretstore.h"

#include "platform/librarysymbol.h"
#include "platform/userdirs.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// libsecret is opened when the store is first asked, where a session bus
// answers, instead of being linked: with GIO, GObject and GLib behind it,
// loading it at process start cost several milliseconds of every start,
// and most starts (no remembered password, no session bus) never need it.
// The functions taking the attributes as a table are used, so that no
// variadic call goes through a pointer. It stays loaded once opened.
struct SecretLibrary {
    bool loaded = false;
    decltype(&secret_password_storev_sync) storev_sync = nullptr;
    decltype(&secret_password_lookupv_sync) lookupv_sync = nullptr;
    decltype(&secret_password_clearv_sync) clearv_sync = nullptr;
    decltype(&secret_password_free) password_free = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&g_hash_table_new) hash_table_new = nullptr;
    decltype(&g_hash_table_insert) hash_table_insert = nullptr;
    decltype(&g_hash_table_unref) hash_table_unref = nullptr;
    decltype(&g_str_hash) str_hash = nullptr;
    decltype(&g_str_equal) str_equal = nullptr;
};

const SecretLibrary& Secret()
{
    static const SecretLibrary lib = [] {
        SecretLibrary l;
        void* so = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!so)
            return l;
        // GLib's functions are found through libsecret's own dependencies.
        l.loaded = BindLibrarySymbol(so, "secret_password_storev_sync", l.storev_sync) &&
                   BindLibrarySymbol(so, "secret_password_lookupv_sync", l.lookupv_sync) &&
                   BindLibrarySymbol(so, "secret_password_clearv_sync", l.clearv_sync) &&
                   BindLibrarySymbol(so, "secret_password_free", l.password_free) && BindLibrarySymbol(so, "g_error_free", l.error_free) &&
                   BindLibrarySymbol(so, "g_hash_table_new", l.hash_table_new) &&
                   BindLibrarySymbol(so, "g_hash_table_insert", l.hash_table_insert) &&
                   BindLibrarySymbol(so, "g_hash_table_unref", l.hash_table_unref) && BindLibrarySymbol(so, "g_str_hash", l.str_hash) &&
                   BindLibrarySymbol(so, "g_str_equal", l.str_equal);
        return l;
    }();
    return lib;
}

// The schema's one attribute, as the table-taking functions want it; the
// table points into account, which must outlive it.
class AccountAttributes {
public:
    explicit AccountAttributes(const std::string& account)
        : table_(Secret().hash_table_new(Secret().str_hash, Secret().str_equal))
    {
        Secret().hash_table_insert(table_, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    }
    ~AccountAttributes() { Secret().hash_table_unref(table_); }
    AccountAttributes(const AccountAttributes&) = delete;
    AccountAttributes& operator=(const AccountAttributes&) = delete;

    GHashTable* Get() const { return table_; }

private:
    GHashTable* table_;
};

// Whether the store can be asked at all: a session bus and the library.
bool Reachable() { return SecretStore::HasSessionBus() && Secret().loaded; }

const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        SecretStore::kSchemaName,
        SECRET_SCHEMA_NONE,
        {
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Errors only decide between the store and the fallback; they are not shown.
bool Answered(GError* error)
{
    if (!error)
        return true;
    Secret().error_free(error);
    return false;
}

class DesktopBackend : public SecretStore::Backend {
public:
    bool Store(const std::string& account, const std::string& password) override
    {
        if (!Reachable())
            return false;
        std::string label = "Morvanteska: " + account;
        AccountAttributes attributes(account);
        GError* error = nullptr;
        gboolean stored = Secret().storev_sync(Schema(), attributes.Get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                               password.c_str(), nullptr, &error);
        return Answered(error) && stored;
    }

    bool Lookup(const std::string& account, std::string& password, bool& found) override
    {
        found = false;
        if (!Reachable())
            return false;
        AccountAttributes attributes(account);
        GError* error = nullptr;
        gchar* secret = Secret().lookupv_sync(Schema(), attributes.Get(), nullptr, &error);
        if (!Answered(error))
            return false;
        if (secret) {
            password = secret;
            found = true;
            Secret().password_free(secret);
        }
        return true;
    }

    bool Clear(const std::string& account) override
    {
        if (!Reachable())
            return false;
        AccountAttributes attributes(account);
        GError* error = nullptr;
        Secret().clearv_sync(Schema(), attributes.Get(), nullptr, &error);
        return Answered(error);
    }
};

DesktopBackend g_desktop;
std::atomic<SecretStore::Backend*> g_backend{nullptr};
// One conversation with the store at a time: saves come from workers too.
std::mutex g_storeMutex;

SecretStore::Backend& Current()
{
    SecretStore::Backend* backend = g_backend.load();
    return backend ? *backend : g_desktop;
}

}  // namespace

bool SecretStore::HasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    std::string runtime = UserDirs::RuntimeFolder();
    if (runtime.empty())
        return false;
    struct stat info{};
    return stat(UserDirs::Join(runtime, "bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool SecretStore::Store(const std::string& account, const std::string& password)
{
    if (account.empty())
        return false;
    std::lock_guard<std::mutex> guard(g_storeMutex);
    return Current().Store(account, password);
}

bool SecretStore::Lookup(const std::string& account, std::string& password)
{
    if (account.empty())
        return false;
    std::lock_guard<std::mutex> guard(g_storeMutex);
    bool found = false;
    return Current().Lookup(account, password, found) && found;
}

bool SecretStore::Clear(const std::string& account)
{
    if (account.empty())
        return false;
    std::lock_guard<std::mutex> guard(g_storeMutex);
    return Current().Clear(account);
}

void SecretStore::SetBackend(Backend* backend) { g_backend.store(backend); }
