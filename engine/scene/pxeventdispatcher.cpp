/*
 * Holds posted events until ProcessEvents, then turns command words and their text arguments into
 * changes of the scene. The sender gets the first say through OnEvent; what it leaves goes to
 * Interpret, which splits the arguments and calls an overridable method. Methods that attach an
 * object to a sender or joint keep one rule of ownership: the list takes over the creation
 * reference, which is released here when the list refuses the object or gives it up. The camera
 * shake has its own state, started by a command and moved forward once the queue is empty.
 */
#include "engine/scene/pxeventdispatcher.h"

#include <cmath>
#include <sstream>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/joint.h"
#include "engine/scene/pxobjectlist.h"

PxEventDispatcher::PxEventDispatcher(Area* scene) : scene_(scene) {}

PxEventDispatcher::~PxEventDispatcher()
{
    for (Queued& q : queue_) {
        if (q.sender)
            q.sender->Release();
    }
    queue_.clear();
    if (shake_.Shaken)
        shake_.Shaken->Release();
    shake_.Shaken = nullptr;
}

bool PxEventDispatcher::PostEvent(PxObject* sender, const PxEvent& event)
{
    if (sender)
        sender->AddRef();
    queue_.push_back(Queued{event, sender});
    return true;
}

void PxEventDispatcher::ProcessEvents(float dt)
{
    // The queue is tested afresh each round, so a handler must not answer every event by posting
    // another, or the loop does not end.
    while (!queue_.empty()) {
        // Taken off the queue before it runs, so a nested ProcessEvents call would not run it
        // twice.
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        // True from OnEvent means the sender dealt with the event, and the built-in command is
        // skipped. An event without a sender goes straight to Interpret.
        if (!q.sender || !q.sender->OnEvent(q.sender, q.event))
            Interpret(q.sender, q.event);
        if (q.sender)
            q.sender->Release();
    }
    // A shake started by an event above is already aged by this dt: one of 0.01 s in a frame of
    // 0.016 s ends here without a single jitter.
    UpdateShake(dt);
}

// Commands with several arguments split them at blanks, so names there cannot contain any. Those
// with a single name, such as destroy_child or play_anim, take the whole text as it is, blanks
// included.
void PxEventDispatcher::Interpret(PxObject* sender, const PxEvent& event)
{
    const std::string& word = event.Name;
    const std::string& data = event.Data;
    std::istringstream in(data);
    // Answers an empty string once the text has run out.
    auto nextWord = [&in]() {
        std::string w;
        in >> w;
        return w;
    };
    if (word == "create_child") {
        std::string name = nextWord();
        std::string templ = nextWord();
        CreateChild(sender, name, templ);
    } else if (word == "create_at_scene") {
        std::string name = nextWord();
        std::string templ = nextWord();
        // This value stands for "no position". "fire torch" leaves it untouched and passes null,
        // so the object takes the sender's place; "fire torch 5 0 2" passes (5, 0, 2). Writing out
        // 0 10000 0 also counts as none.
        Vec3 p(0, 10000, 0);
        // Read one after the other: the first that fails leaves the rest.
        float x, y, z;
        if (in >> x) {
            p.x = x;
            if (in >> y) {
                p.y = y;
                if (in >> z)
                    p.z = z;
            }
        }
        bool none = p.x == 0 && p.y == 10000 && p.z == 0;
        CreateAtScene(sender, name, templ, none ? nullptr : &p);
    } else if (word == "create_at_joint") {
        std::string name = nextWord();
        std::string templ = nextWord();
        std::string joint = nextWord();
        CreateAtJoint(sender, name, templ, joint);
    } else if (word == "destroy") {
        Destroy(sender);
    } else if (word == "destroy_child") {
        DestroyChild(sender, data);
    } else if (word == "play_anim") {
        PlayAnim(sender, data);
    } else if (word == "play_child_anim") {
        std::string child = nextWord();
        std::string anim = nextWord();
        PlayChildAnim(sender, child, anim);
    } else if (word == "show") {
        ShowObject(sender, true);
    } else if (word == "hide") {
        ShowObject(sender, false);
    } else if (word == "show_child") {
        ShowChild(sender, data, true);
    } else if (word == "hide_child") {
        ShowChild(sender, data, false);
    } else if (word == "show_scene_obj") {
        ShowSceneObject(sender, data, true);
    } else if (word == "hide_scene_obj") {
        ShowSceneObject(sender, data, false);
    } else if (word == "camera_shake") {
        // Missing or unreadable numbers read as 0.
        float amplitude = 0, duration = 0, v = 0;
        if (in >> v) {
            amplitude = v;
            if (in >> v)
                duration = v;
        }
        CameraShake(sender, amplitude, duration);
    } else if (word == "set_property") {
        // For "Opacity 0.5" the word has 7 characters, so the value starts at index 8 and is
        // "0.5". Everything after that one separator is kept, so a value may hold several numbers.
        // A word alone gives an empty value.
        std::string property = nextWord();
        std::string value;
        // The value starts one character after the word, which is expected
        // at the very start of the text.
        if (property.size() + 1 <= data.size())
            value = data.substr(property.size() + 1);
        SetProperty(sender, property, value);
    } else {
        OnUnknownCommand(event);
    }
}

void PxEventDispatcher::OnUnknownCommand(const PxEvent&) {}

// The object's own list comes before the joints, and joints go in index order, so the first match
// wins when names repeat. Searching the joints lets the child commands reach what CreateAtJoint
// attached.
PxObject* PxEventDispatcher::FindAttachedObject(PxObject* object, const std::string& name)
{
    if (!object)
        return nullptr;
    if (PxObjectList* list = object->GetChildList())
        if (PxObject* found = list->FindChild(name))
            return found;
    // Then the children of an entity's joints.
    if (!object->IsKindOf(Entity::kTypeId))
        return nullptr;
    const JointList& joints = static_cast<Entity*>(object)->Joints();
    for (int i = 0; i < joints.GetCount(); ++i)
        if (PxObject* found = joints.GetAt(i)->FindChild(name))
            return found;
    return nullptr;
}

void PxEventDispatcher::CreateChild(PxObject* sender, const std::string& name, const std::string& templ)
{
    if (!sender || !scene_)
        return;
    // Made before the old child is removed, so a template that cannot be created leaves the child
    // of that name in place.
    PxObject* obj = scene_->CreateFromTemplate(templ);
    if (!obj)
        return;
    PxObjectList* list = sender->GetOrCreateChild();
    if (PxObject* old = list->FindChild(name)) {
        if (list->RemoveChild(old))
            old->Release();
    }
    obj->Name = name;
    obj->SetTransform(sender->GetTransform());
    obj->SetWorld(scene_->GetWorld());
    // On success the list owns the creation reference; on refusal nobody else does, so it is
    // released here.
    if (!list->AddChild(obj))
        obj->Release();
}

void PxEventDispatcher::CreateAtScene(PxObject* sender, const std::string& name, const std::string& templ,
                                      const Vec3* position)
{
    if (!scene_)
        return;
    // An empty name is passed as null, so no name is imposed on the new object.
    PxObject* obj = scene_->CreateChildFromTemplate(templ, name.empty() ? nullptr : &name);
    if (!obj)
        return;
    Matrix m = sender ? sender->GetTransform() : Matrix();
    // Only the translation row is replaced; the rotation and scale taken from the sender stay.
    if (position) {
        m.m[3][0] = position->x;
        m.m[3][1] = position->y;
        m.m[3][2] = position->z;
    }
    obj->SetTransform(m);
}

void PxEventDispatcher::CreateAtJoint(PxObject* sender, const std::string& name, const std::string& templ,
                                      const std::string& jointName)
{
    // Only entities have joints; a sender of any other kind does nothing.
    if (!sender || !scene_ || !sender->IsKindOf(Entity::kTypeId))
        return;
    Joint* joint = static_cast<Entity*>(sender)->Joints().FindByName(jointName);
    if (!joint)
        return;
    PxObject* obj = scene_->CreateFromTemplate(templ);
    if (!obj)
        return;
    // Releasing the old child can run other code, so the joint is held until the new one has been
    // added.
    RefPtr<Joint> hold(joint);
    if (PxObject* old = joint->FindChild(name)) {
        if (joint->RemoveChild(old))
            old->Release();
    }
    obj->SetTransform(joint->GetTransform());
    obj->SetWorld(scene_->GetWorld());
    obj->Name = name;
    if (!joint->AddChild(obj))
        obj->Release();
}

void PxEventDispatcher::Destroy(PxObject* object)
{
    // An object without a parent list is left alone, since no list holds a creation reference to
    // give back.
    if (!object || !object->Parent)
        return;
    // Keeps the object alive through its own removal; if this is the last reference, it dies on
    // return.
    RefPtr<PxObject> hold(object);
    if (object->Parent->RemoveChild(object))
        object->Release();  // the creation reference the list carried
}

void PxEventDispatcher::DestroyChild(PxObject* sender, const std::string& name)
{
    if (PxObject* obj = FindAttachedObject(sender, name))
        Destroy(obj);
}

void PxEventDispatcher::PlayAnim(PxObject* object, const std::string& anim)
{
    if (!object)
        return;
    // The request travels as a one-key node through SerializeAnimatable, so each class decides
    // what it means. A class that does not read "CurrentAnim" ignores it.
    MarkupNode node("Anim");
    node.AddChild("CurrentAnim", anim);
    object->SerializeAnimatable(node, false);
}

void PxEventDispatcher::PlayChildAnim(PxObject* sender, const std::string& child, const std::string& anim)
{
    if (PxObject* obj = FindAttachedObject(sender, child))
        PlayAnim(obj, anim);
}

void PxEventDispatcher::ShowObject(PxObject* object, bool show)
{
    if (!object)
        return;
    // Inverted first so that SetShow always acts, side effects included.
    object->Show = !show;
    object->SetShow(show);
}

void PxEventDispatcher::ShowChild(PxObject* sender, const std::string& name, bool show)
{
    if (PxObject* obj = FindAttachedObject(sender, name))
        ShowObject(obj, show);
}

void PxEventDispatcher::ShowSceneObject(PxObject*, const std::string& name, bool show)
{
    if (!scene_)
        return;
    // Children come first, so a static object is reached only when no child has the name.
    PxObject* obj = scene_->FindChild(name);
    if (!obj)
        obj = scene_->FindStaticObject(name);
    if (obj)
        ShowObject(obj, show);
}

void PxEventDispatcher::CameraShake(PxObject*, float amplitude, float duration)
{
    if (scene_ && scene_->MainCamera)
        StartShake(scene_->MainCamera, amplitude, duration);
}

void PxEventDispatcher::SetProperty(PxObject* object, const std::string& property, const std::string& value)
{
    if (!object || property.empty())
        return;
    // Only keys that the object's SerializeAnimatable reads have an effect, for instance "Show" on
    // a plain object or "EmitRate" on a PrtSystem.
    MarkupNode node("Property");
    node.AddChild(property, value);
    object->SerializeAnimatable(node, false);
}

void PxEventDispatcher::RestoreShaken()
{
    Camera* camera = shake_.Shaken;
    if (!camera)
        return;
    if (camera->GetTargetObject())
        camera->TargetOffset = shake_.SavedTargetOffset;
    else
        camera->Eye = shake_.SavedEye;
    shake_.Shaken = nullptr;
    camera->Release();
}

void PxEventDispatcher::StartShake(Camera* camera, float amplitude, float duration)
{
    if (!camera)
        return;
    // Only one camera shakes at a time; the previous one is put back before its saved values are
    // overwritten.
    if (shake_.Shaken && shake_.Shaken != camera)
        RestoreShaken();
    // Restarting a running shake keeps the first saved values. Saving again would take the
    // jittered eye for the resting one, and the camera would drift with each restart.
    if (!shake_.Shaken) {
        shake_.SavedTargetOffset = camera->TargetOffset;
        shake_.SavedEye = camera->Eye;
        camera->AddRef();
        shake_.Shaken = camera;
    }
    // A duration that never compares as reached (NaN, infinity) would shake
    // for ever, and a NaN amplitude would lose the eye: both count as none.
    if (!std::isfinite(amplitude))
        amplitude = 0;
    if (!std::isfinite(duration) || duration < 0)
        duration = 0;
    shake_.Amplitude = shake_.CurrentAmplitude = amplitude;
    shake_.Duration = duration;
    shake_.Elapsed = 0;
    // A timer of 0 makes the next update jitter at once.
    shake_.Timer = 0;
}

// With amplitude 2 and duration 0.5, each jitter lowers the amplitude by 2 * 0.05 / 0.5 = 0.2,
// giving 2, 1.8, 1.6 and so on.
void PxEventDispatcher::UpdateShake(float dt)
{
    Camera* camera = shake_.Shaken;
    if (!camera)
        return;
    shake_.Elapsed += dt;
    if (shake_.Elapsed >= shake_.Duration) {
        RestoreShaken();
        return;
    }
    shake_.Timer -= dt;
    // Between jitters the camera keeps its last offset. At 0.016 s a frame the timer goes 0.034,
    // 0.018, 0.002, -0.014, so every fourth frame jitters.
    if (shake_.Timer > 0)
        return;
    shake_.Timer = 0.05f;
    Matrix m = camera->GetTransform();
    // The offset is built from the first two rows of the camera's transform, so it stays in the
    // plane they span.
    Vec3 r0(m.m[0][0], m.m[0][1], m.m[0][2]);
    Vec3 r1(m.m[1][0], m.m[1][1], m.m[1][2]);
    const float r1n = static_cast<float>(random_.Next());
    const float r2n = static_cast<float>(random_.Next());
    // A draw of 0 gives the full amplitude, kMax the full negative one, and the middle 0.
    const float f = (1.0f - 2.0f * r1n / Random15::kMax) * shake_.CurrentAmplitude;
    const float g = (1.0f - 2.0f * r2n / Random15::kMax) * shake_.CurrentAmplitude;
    Vec3 offset(f * r1.x + g * r0.x, f * r1.y + g * r0.y, f * r1.z + g * r0.z);
    if (camera->GetTargetObject()) {
        // The offset is added to the saved values, not the current ones, so jitters do not add up.
        const Vec3& s = shake_.SavedTargetOffset;
        camera->TargetOffset = Vec3(s.x + offset.x, s.y + offset.y, s.z + offset.z);
    }
    const Vec3& e = shake_.SavedEye;
    camera->Eye = Vec3(e.x + offset.x, e.y + offset.y, e.z + offset.z);
    // Duration 0 ends at the first update above, so no division by zero here.
    shake_.CurrentAmplitude -= shake_.Amplitude * 0.05f / shake_.Duration;
}
