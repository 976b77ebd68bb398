/*
 * Keeps one process-wide list of managers behind a single lock. Construction adds an entry and
 * destruction removes it, while a broadcast walks the list and posts a separate copy of the event
 * to each manager except the excluded one.
 */
#include "source/frame/customuimanager.h"

#include "Vexo/base/cslock.h"

#include <algorithm>
#include <vector>

namespace {

// Function-local statics: windows may come and go while other statics are
// built or torn down.
CS_Lock& ListLock()
{
    static CS_Lock lock;
    return lock;
}

std::vector<CustomUIManager*>& Managers()
{
    static std::vector<CustomUIManager*> managers;
    return managers;
}

} // namespace

CustomUIManager::CustomUIManager()
{
    CS_Lock::Guard guard(ListLock());
    Managers().push_back(this);
}

CustomUIManager::~CustomUIManager()
{
    CS_Lock::Guard guard(ListLock());
    std::vector<CustomUIManager*>& managers = Managers();
    auto it = std::find(managers.begin(), managers.end(), this);
    if (it != managers.end())
        managers.erase(it);
}

void CustomUIManager::BroadcastEvent(int id, int value, intptr_t data, CustomUIManager* except)
{
    BroadcastEvent(UIEvent(id, value, data, nullptr), except);
}

void CustomUIManager::BroadcastEvent(const UIEvent& event, CustomUIManager* except)
{
    // Held for the whole walk: a manager being destroyed on another thread waits in its destructor
    // for this lock, so it cannot leave the list while an event is being posted to it.
    CS_Lock::Guard guard(ListLock());
    for (CustomUIManager* manager : Managers()) {
        if (manager == except)
            continue;
        UIEvent copy = event;
        copy.target = nullptr;
        manager->PostMessage(std::move(copy));
    }
}

size_t CustomUIManager::ManagerCount()
{
    CS_Lock::Guard guard(ListLock());
    return Managers().size();
}
