#pragma once
#include <memory>

#include "engine/scene/pxobjectlist.h"

class Area;
class EventDispatcherMgr;

// The root group of an effect scene. It has no scene, parent or owner, so
// every event its objects post ends here and is queued on its own
// dispatcher, which runs the queue after the frame's updates.
class EventDispatcher : public PxObjectList {
public:
    // globalScene: the scene whose templates and objects the commands use.
    explicit EventDispatcher(Area* globalScene);
    // The dispatcher (and the references its queue holds) goes first.
    ~EventDispatcher() override;

    // Queued; always consumed.
    bool OnEvent(PxObject* sender, const PxEvent& event) override;

    // Every child but except gets Update(dt) in list order, then the queued
    // events run.
    void UpdateAll(float dt, PxObject* except);

    EventDispatcherMgr* GetDispatcher() const { return dispatcher_.get(); }

private:
    std::unique_ptr<EventDispatcherMgr> dispatcher_;
};
