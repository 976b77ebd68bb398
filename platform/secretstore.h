#pragma once
#include <string>

// The desktop's password store (the Secret Service on the session bus, through
// libsecret). One item per account, labelled with the program and the
// account and found again by the account. Every operation answers false when
// no Secret Service answers: no session bus (a bare X session, a headless
// run), no service on it, or a store that stays locked; the caller then keeps
// the password itself.
class SecretStore {
public:
    // What the operations talk to; tests put their own in place.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool Store(const std::string& account, const std::string& password) = 0;
        // found is false when the store answered but holds nothing for account.
        virtual bool Lookup(const std::string& account, std::string& password, bool& found) = 0;
        virtual bool Clear(const std::string& account) = 0;
    };

    SecretStore() = delete;

    // False when the password could not be put in the store.
    static bool Store(const std::string& account, const std::string& password);
    // True with the password when the store holds one for account.
    static bool Lookup(const std::string& account, std::string& password);
    // Removes account's item; true when the store answered (also when it held none).
    static bool Clear(const std::string& account);

    // Whether a session bus can be reached at all: $DBUS_SESSION_BUS_ADDRESS
    // or the socket $XDG_RUNTIME_DIR/bus. Without one nothing is attempted,
    // so no bus is ever started for the program.
    static bool HasSessionBus();

    // The backend for every operation of the process; null puts the desktop's
    // back. The caller keeps ownership.
    static void SetBackend(Backend* backend);
    static constexpr const char* kSchemaName = "org.morvanteska.Password";
};
