#pragma once
#include <deque>
#include <string>

#include "Vexo/base/random15.h"
#include "Vexo/base/vec3.h"
#include "engine/scene/pxevent.h"

class Area;
class Camera;
class PxObject;

// The main camera's shake: jitters its eye around the saved one, the
// amplitude falling linearly to 0 over the duration.
struct ShakeState {
    float Duration = 0;
    float Timer = 0;
    float Amplitude = 0;
    float CurrentAmplitude = 0;
    float Elapsed = 0;
    Vec3 SavedTargetOffset{0, 0, 0};
    Vec3 SavedEye{0, 0, 0};
    Camera* Shaken = nullptr;  // one reference while shaking
};

// The scene's event queue and the interpreter of its command words. Events
// are queued when posted and interpreted at the next ProcessEvents, after the
// objects' updates, so no list changes while it is being walked.
class PxEventDispatcher {
public:
    explicit PxEventDispatcher(Area* scene);
    PxEventDispatcher(const PxEventDispatcher&) = delete;
    PxEventDispatcher& operator=(const PxEventDispatcher&) = delete;
    // Drops the queue (releasing senders) and the shaken camera unrestored.
    virtual ~PxEventDispatcher();

    // Each event is offered to its sender's OnEvent, then interpreted;
    // events posted meanwhile run in the same call. Then the shake moves.
    virtual void ProcessEvents(float dt);
    virtual void OnUnknownCommand(const PxEvent& event);
    virtual void CreateChild(PxObject* sender, const std::string& name, const std::string& templ);
    virtual void CreateAtScene(PxObject* sender, const std::string& name, const std::string& templ,
                               const Vec3* position);
    virtual void CreateAtJoint(PxObject* sender, const std::string& name, const std::string& templ,
                               const std::string& joint);
    virtual void Destroy(PxObject* object);
    virtual void DestroyChild(PxObject* sender, const std::string& name);
    virtual void PlayAnim(PxObject* object, const std::string& anim);
    virtual void PlayChildAnim(PxObject* sender, const std::string& child, const std::string& anim);
    virtual void ShowObject(PxObject* object, bool show);
    virtual void ShowChild(PxObject* sender, const std::string& name, bool show);
    virtual void ShowSceneObject(PxObject* sender, const std::string& name, bool show);
    virtual void CameraShake(PxObject* sender, float amplitude, float duration);
    virtual void SetProperty(PxObject* object, const std::string& property, const std::string& value);

    // Queues a copy; the sender is held until its event is processed.
    bool PostEvent(PxObject* sender, const PxEvent& event);
    int GetQueueCount() const { return static_cast<int>(queue_.size()); }

    void StartShake(Camera* camera, float amplitude, float duration);
    void UpdateShake(float dt);
    const ShakeState& GetShake() const { return shake_; }
    // Jitter draws; tests seed it to repeat a shake.
    Random15& ShakeRandom() { return random_; }

    // The first direct child called name of the object's attached list.
    static PxObject* FindAttachedObject(PxObject* object, const std::string& name);

protected:
    Area* scene_;

private:
    struct Queued {
        PxEvent event;
        PxObject* sender;  // one reference, or null
    };
    void Interpret(PxObject* sender, const PxEvent& event);
    void RestoreShaken();

    std::deque<Queued> queue_;
    ShakeState shake_;
    Random15 random_;
};
