#pragma once
#include <string>

#include "engine/scene/pxeventdispatcher.h"

class PxObjectList;

// The event interpreter of an effect scene's root group. Commands work on
// the global scene (its templates, objects and main camera), except that
// objects made by "create_at_scene" go into the effect scene's group, and
// unknown commands are ignored.
class EventDispatcherMgr : public PxEventDispatcher {
public:
    EventDispatcherMgr(Area* globalScene, PxObjectList* group);
    ~EventDispatcherMgr() override = default;

    void OnUnknownCommand(const PxEvent& event) override;
    void CreateAtScene(PxObject* sender, const std::string& name, const std::string& templ,
                       const Vec3* position) override;

    // The "create_at_scene" handler: an instance of the template placed at
    // the sender (or at position) and added to the served group. The
    // template's own name is kept.
    void OnSpawn(PxObject* sender, const std::string& name, const std::string& templ, const Vec3* position);

    PxObjectList* GetGroup() const { return group_; }

private:
    PxObjectList* group_;  // not owned
    int reserved_ = 0;
};
