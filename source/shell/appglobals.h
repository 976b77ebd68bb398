#pragma once
#include <cstddef>

// The application's own process-wide objects, made once in one fixed order
// right after the library's (ProcessGlobals) and, being function-local
// statics, destroyed at exit in the reverse order, before the library's:
//   the broker table; the screen-manager registry and its lock; the emoji and
//   future tables; the string table; the core's state (data folder, feed
//   clients); the data service's shared values (token, member record); the
//   member's and the default watch-list groups; the convertible bonds; the
//   current-context lock; the stock, stock-sign and event-tag tables; then
//   the platform services (notification, internet state); then the 3-D
//   engine's (the device-resource list, the scene prototypes, the template
//   libraries).
// Each is noted in the ProcessGlobals journal ("app: <name>", "engine:
// <name>"), made and gone.
class AppGlobals {
public:
    AppGlobals() = delete;

    // Makes everything on the first call; later calls do nothing.
    static void Build();
    // The names in the journal, in the order of making.
    static const char* const* Names(size_t& count);
};
