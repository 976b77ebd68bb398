#include "source/frame/eventdispatcher.h"

#include <vector>

#include "source/frame/eventdispatchermgr.h"

EventDispatcher::EventDispatcher(Area* globalScene)
    : dispatcher_(std::make_unique<EventDispatcherMgr>(globalScene, this))
{
}

EventDispatcher::~EventDispatcher() { dispatcher_.reset(); }

bool EventDispatcher::OnEvent(PxObject* sender, const PxEvent& event)
{
    if (dispatcher_)
        dispatcher_->PostEvent(sender, event);
    return true;
}

void EventDispatcher::UpdateAll(float dt, PxObject* except)
{
    // Children are only added or removed by queued events, which run after
    // this walk; a copy keeps the walk safe all the same.
    const std::vector<PxObject*> children = Children;
    for (PxObject* child : children) {
        if (child != except)
            child->Update(dt);
    }
    if (dispatcher_)
        dispatcher_->ProcessEvents(dt);
}
