#pragma once
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"

#include <cstdint>

// The screen manager of one window context. Every instance is listed in one
// process-wide list from the end of its constructor to the start of its
// destructor, so that an event can be posted to every window at once.
class CustomUIManager : public UIManager {
public:
    CustomUIManager();
    ~CustomUIManager() override;

    // Any thread: posts {id, value, data, no target} to every listed manager
    // but except (null: all of them). Holds the list lock while posting (the
    // list lock first, then each manager's own lock).
    static void BroadcastEvent(int id, int value, intptr_t data, CustomUIManager* except);
    // The same with an event that carries a text or an object; each window
    // gets its own copy.
    static void BroadcastEvent(const UIEvent& event, CustomUIManager* except);
    // How many managers are listed.
    static size_t ManagerCount();
};
