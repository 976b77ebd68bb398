#include "platform/secretstore.h"

#include "platform/userdirs.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace {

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
    g_error_free(error);
    return false;
}

class DesktopBackend : public SecretStore::Backend {
public:
    bool Store(const std::string& account, const std::string& password) override
    {
        if (!SecretStore::HasSessionBus())
            return false;
        std::string label = "Morvanteska: " + account;
        GError* error = nullptr;
        gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     password.c_str(), nullptr, &error, "account",
                                                     account.c_str(), nullptr);
        return Answered(error) && stored;
    }

    bool Lookup(const std::string& account, std::string& password, bool& found) override
    {
        found = false;
        if (!SecretStore::HasSessionBus())
            return false;
        GError* error = nullptr;
        gchar* secret =
            secret_password_lookup_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
        if (!Answered(error))
            return false;
        if (secret) {
            password = secret;
            found = true;
            secret_password_free(secret);
        }
        return true;
    }

    bool Clear(const std::string& account) override
    {
        if (!SecretStore::HasSessionBus())
            return false;
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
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
