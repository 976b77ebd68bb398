#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/vec3.h"
#include "engine/scene/animationsetentry.h"

class AnimationOwner;
class MarkupNode;

// The animations of an entity and the state machine that plays them: the
// current entry, a request waiting behind a locked one, the entry blended
// from over BlendDuration, a relative layer on top, root motion and events.
class AnimationSet {
public:
    explicit AnimationSet(AnimationOwner* owner = nullptr);
    AnimationSet(const AnimationSet&) = delete;
    AnimationSet& operator=(const AnimationSet&) = delete;
    virtual ~AnimationSet();

    // Binds the owner's model skins.
    void SetOwner(AnimationOwner* owner);
    AnimationOwner* GetOwner() const { return owner_; }

    // Takes ownership; false when another entry has that name.
    bool Add(AnimationSetEntry* entry);
    // Gives the entry back; every state that referred to it lets go.
    bool Remove(AnimationSetEntry* entry);
    AnimationSetEntry* FindByName(const std::string& name) const;
    AnimationSetEntry* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(entries_.size()); }
    AnimationSetEntry* GetCurrent() const { return current_; }
    AnimationSetEntry* GetPending() const { return pending_; }
    AnimationSetEntry* GetPrevious() const { return previous_; }
    AnimationSetEntry* GetDelta() const { return delta_; }
    bool IsPlaying() const { return playing_; }

    bool Play(AnimationSetEntry* entry);
    // An empty name stops and is true; an unknown one is false.
    bool PlayByName(const std::string& name);
    virtual void Stop();
    virtual bool Resume();
    virtual bool Pause();
    virtual void Update(float dt);
    virtual void Clear();
    // Only speeds the current entry up: false unless 0 < t < its Duration.
    bool SetPlayDuration(float t);
    void Assign(const AnimationSet& other);
    bool Serialize(MarkupNode& node, bool write);
    int GetMemorySize();

    float BlendDuration = 0;
    float PlaySpeed = 1;

private:
    friend class AnimationSetEntry;

    // The rest of an interrupted entry's events, when it asks for them.
    void FinishEvents(AnimationSetEntry* entry);
    PxObject* Sender() const;

    std::vector<std::unique_ptr<AnimationSetEntry>> entries_;
    AnimationSetEntry* current_ = nullptr;
    AnimationSetEntry* pending_ = nullptr;
    AnimationSetEntry* previous_ = nullptr;
    AnimationSetEntry* delta_ = nullptr;
    Vec3 lastRoot_{0, 0, 0};
    AnimationOwner* owner_ = nullptr;
    bool playing_ = false;
};
