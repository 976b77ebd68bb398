#pragma once

class AnimationSetEntry;
class EntityModel;
class PxObject;

// What an animation set plays on: the model it poses and moves, the object
// its timed events are posted through, and a hook told of every change of
// the current entry. The entity implements it.
class AnimationOwner {
public:
    virtual ~AnimationOwner() = default;
    virtual EntityModel* GetAnimatedModel() = 0;
    // Null: events are not posted.
    virtual PxObject* GetEventSender() = 0;
    virtual void OnAnimationChanged(AnimationSetEntry* previous, AnimationSetEntry* current)
    {
        (void)previous;
        (void)current;
    }
};
