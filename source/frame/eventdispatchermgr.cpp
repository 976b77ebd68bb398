/*
 * Interprets events against the global scene but puts the objects it spawns into a separate group:
 * CreateAtScene forwards to OnSpawn, which instantiates the template, places the object and hands
 * it to the group.
 */
#include "source/frame/eventdispatchermgr.h"

#include "engine/scene/area.h"
#include "engine/scene/pxobjectlist.h"

EventDispatcherMgr::EventDispatcherMgr(Area* globalScene, PxObjectList* group)
    : PxEventDispatcher(globalScene), group_(group)
{
    (void)reserved_;
}

void EventDispatcherMgr::OnUnknownCommand(const PxEvent&) {}

void EventDispatcherMgr::CreateAtScene(PxObject* sender, const std::string& name, const std::string& templ,
                                       const Vec3* position)
{
    OnSpawn(sender, name, templ, position);
}

void EventDispatcherMgr::OnSpawn(PxObject* sender, const std::string&, const std::string& templ,
                                 const Vec3* position)
{
    if (!scene_ || !group_)
        return;
    PxObject* obj = scene_->CreateFromTemplate(templ);
    if (!obj)
        return;
    Matrix m = sender ? sender->GetTransform() : Matrix();
    // Only the translation row is replaced, so an object given a position still takes the sender's
    // rotation and scale.
    if (position) {
        m.m[3][0] = position->x;
        m.m[3][1] = position->y;
        m.m[3][2] = position->z;
    }
    obj->SetTransform(m);
    group_->AdoptChild(obj);
}
