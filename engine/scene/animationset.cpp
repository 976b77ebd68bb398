/*
 * Runs one current entry at a time and turns its clock into a pose, root motion and events for the
 * owner's model. Play makes an entry current, layers it as the delta, or parks it in pending_
 * behind a locked entry. Update advances the clocks, then hands one result to the model, and on
 * the tick after an entry has ended it moves on to the pending entry or to NextAnim. The entries
 * live in entries_, while current_, pending_, previous_ and delta_ are plain pointers into it, so
 * whatever takes an entry out must also clear them.
 */
#include "engine/scene/animationset.h"

#include <algorithm>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/animationowner.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

AnimationSet::AnimationSet(AnimationOwner* owner) { SetOwner(owner); }

AnimationSet::~AnimationSet() { Clear(); }

// A null owner is accepted: Update still advances the clocks but poses nothing, and no events are
// posted.
void AnimationSet::SetOwner(AnimationOwner* owner)
{
    owner_ = owner;
    if (!owner_)
        return;
    if (EntityModel* model = owner_->GetAnimatedModel())
        model->BindSkins();
}

PxObject* AnimationSet::Sender() const { return owner_ ? owner_->GetEventSender() : nullptr; }

bool AnimationSet::Add(AnimationSetEntry* entry)
{
    if (!entry)
        return false;
    AnimationSetEntry* same = FindByName(entry->Name);
    if (same && same != entry)
        return false;
    if (same == entry)
        return true;  // already ours
    // The old set releases its pointer before this one takes the entry, so two sets never own it
    // at once.
    if (entry->set_)
        entry->set_->Remove(entry);
    entry->set_ = this;
    // The flag is looked at as the entry joins, so set Delta before calling Add.
    if (entry->Delta)
        entry->MakeDelta();
    entries_.emplace_back(entry);
    return true;
}

bool AnimationSet::Remove(AnimationSetEntry* entry)
{
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [entry](const std::unique_ptr<AnimationSetEntry>& e) { return e.get() == entry; });
    if (it == entries_.end())
        return false;
    // Releasing first keeps erase from destroying the entry that the caller is getting back.
    it->release();
    entries_.erase(it);
    entry->set_ = nullptr;
    // No state may keep an entry the set no longer owns.
    if (pending_ == entry)
        pending_ = nullptr;
    if (delta_ == entry)
        delta_ = nullptr;
    if (previous_ == entry)
        previous_ = nullptr;
    // Stop still passes the entry to the owner's hook, so this must run while the entry is alive.
    // Its destructor calls here before its members are gone.
    if (current_ == entry)
        Stop();
    return true;
}

AnimationSetEntry* AnimationSet::FindByName(const std::string& name) const
{
    for (const auto& entry : entries_)
        if (entry->Name == name)
            return entry.get();
    return nullptr;
}

AnimationSetEntry* AnimationSet::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? entries_[static_cast<size_t>(index)].get() : nullptr;
}

void AnimationSet::FinishEvents(AnimationSetEntry* entry)
{
    if (!entry || !entry->FinishEvent)
        return;
    // The cursor only moves forward, so an entry whose cursor has already reached its last key
    // fires nothing again.
    const float last = entry->events_.MaxEventTime();
    if (last > entry->events_.EventTime) {
        entry->events_.SetEventTime(last);
        entry->FireEvents(Sender());
    }
}

bool AnimationSet::Play(AnimationSetEntry* entry)
{
    // Null stops playback yet returns false; an entry of another set is refused and playback goes
    // on untouched.
    if (!entry || entry->set_ != this) {
        if (!entry)
            Stop();
        return false;
    }
    if (entry->HasFailed())
        return false;
    // Asking again for a running loop does not send it back to the start. A non-looping current
    // entry does start over, unless it is locked and active.
    if (entry == current_ && entry->loops_)
        return true;
    // A delta entry replaces the previous layer and leaves current_ alone, even when that is
    // locked. It plays once, whatever its NextAnim says.
    if (entry->Delta) {
        delta_ = entry;
        entry->loops_ = false;
        entry->Start();
        return true;
    }
    // Clearing loops_ lets a locked loop run out, after which Update starts pending_. A later
    // request overwrites an earlier one.
    if (current_ && current_->active_ && current_->Locked) {
        current_->loops_ = false;
        pending_ = entry;
        return true;
    }
    // Root motion is applied as differences. With a first key at (5, 0, 0), starting from a zero
    // lastRoot_ would make the model jump by 5.
    lastRoot_ = entry->EvaluatePosition(0);
    pending_ = nullptr;
    previous_ = current_;
    current_ = entry;
    // Worked out again on every start, because waiting behind a lock may have cleared it.
    entry->loops_ = entry->NextAnim == entry->Name;
    // Must come before Start: when an entry restarts itself, previous_ is the same entry and Start
    // resets its event cursor.
    FinishEvents(previous_);
    playing_ = true;
    entry->Start();
    if (owner_)
        owner_->OnAnimationChanged(previous_, entry);
    return true;
}

bool AnimationSet::PlayByName(const std::string& name)
{
    if (name.empty()) {
        Stop();
        return true;
    }
    AnimationSetEntry* entry = FindByName(name);
    return entry ? Play(entry) : false;
}

void AnimationSet::Stop()
{
    // The hook runs with current_ already null and previous_ still set, and is skipped when
    // nothing was current. The delta layer is kept, but Update does not advance it until an entry
    // is current again.
    previous_ = current_;
    current_ = nullptr;
    pending_ = nullptr;
    if (previous_) {
        FinishEvents(previous_);
        if (owner_)
            owner_->OnAnimationChanged(previous_, nullptr);
    }
    playing_ = false;
    previous_ = nullptr;
}

bool AnimationSet::Resume()
{
    playing_ = true;
    return true;
}

bool AnimationSet::Pause()
{
    playing_ = false;
    return current_ != nullptr;
}

void AnimationSet::Update(float dt)
{
    if (!current_)
        return;
    // A paused set steps by zero but still poses the model on every update.
    const float step = playing_ ? dt * PlaySpeed : 0.0f;
    float t = 0;
    if (current_->active_) {
        // Example of a wrap: duration 2, root x equal to time, t0 1.9 and t1 2.1. lastRoot_
        // becomes 1.9 - 2 = -0.1, the wrapped time is 0.1, and the move below is 0.1 - (-0.1) =
        // 0.2, the whole step.
        const float t0 = current_->time_;
        const float t1 = t0 + step;
        // Only a wrap starts the root motion over: an entry that stops at its
        // end has no motion left to carry across.
        if (t1 > current_->duration_ && current_->loops_)
            lastRoot_ = fxvec::Sub(current_->EvaluatePosition(t0), current_->EvaluatePosition(current_->duration_));
        current_->SetTime(t1);
        t = current_->time_;
    } else {
        if (pending_)
            Play(pending_);
        else
            PlayByName(current_->NextAnim);
        // Reached when NextAnim is unknown, has failed to load or names a delta entry, and when
        // the new entry is too short to stay active.
        if (current_ && !current_->active_)
            Stop();
    }
    // The layer is still applied on the tick it ends and dropped on the next one.
    if (delta_ && delta_->active_)
        delta_->SetTime(delta_->time_ + step);
    else
        delta_ = nullptr;

    EntityModel* model = owner_ ? owner_->GetAnimatedModel() : nullptr;
    if (!model || !current_)
        return;
    const Vec3 p = current_->EvaluatePosition(t);
    model->MoveRoot(fxvec::Sub(p, lastRoot_));
    lastRoot_ = p;
    // A short entry caps the blend: with BlendDuration 0.3 and duration 0.2 the blend lasts 0.2,
    // so t = 0.05 gives a weight of 0.25.
    const float blendTime = std::min(current_->duration_, BlendDuration);
    // The layer takes precedence over the blend; previous_ is kept, so a blend still inside its
    // time goes on once the layer is gone.
    if (delta_) {
        current_->ApplyWithDelta(*model, *delta_, Sender());
        return;
    }
    // Since t is not negative, a blend time of zero fails this test and is never divided by.
    if (previous_ && previous_ != current_ && blendTime > t) {
        previous_->BlendTo(*model, *current_, t / blendTime, Sender());
        current_->FireEvents(Sender());
        return;
    }
    current_->Apply(*model, Sender());
    // Without this a looping entry would blend from the old one again after each wrap.
    previous_ = nullptr;
}

void AnimationSet::Clear()
{
    // Detach first so the entries' destructors do not come back here.
    std::vector<std::unique_ptr<AnimationSetEntry>> entries;
    entries.swap(entries_);
    // Unlike Stop, this neither finishes events nor tells the owner.
    current_ = pending_ = previous_ = delta_ = nullptr;
    for (auto& entry : entries)
        entry->set_ = nullptr;
    entries.clear();
    lastRoot_ = Vec3(0, 0, 0);
}

bool AnimationSet::SetPlayDuration(float t)
{
    // Written so that NaN is refused too. For a duration of 2 and t = 0.5 the speed becomes 4, and
    // it stays in force for later entries.
    if (!current_ || !(t > 0) || !(current_->duration_ > t))
        return false;
    PlaySpeed = current_->duration_ / t;
    return true;
}

void AnimationSet::Assign(const AnimationSet& other)
{
    if (&other == this)
        return;
    Clear();
    // The source's names are already unique, so the copies go in without Add. The owner stays as
    // it was, and a pending request or delta layer is not carried over.
    for (const auto& source : other.entries_) {
        auto* entry = new AnimationSetEntry(source->Name, *source);
        entry->set_ = this;
        if (entry->Delta)
            entry->MakeDelta();
        entries_.emplace_back(entry);
    }
    if (other.current_ && PlayByName(other.current_->Name) && current_)
        current_->SetTime(other.current_->time_);
    BlendDuration = other.BlendDuration;
    PlaySpeed = other.PlaySpeed;
    if (other.playing_)
        Resume();
}

bool AnimationSet::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::Write(node, "BlendDuration", BlendDuration);
        scenexml::Write(node, "PlaySpeed", PlaySpeed);
        scenexml::WriteText(node, "CurrentAnim", current_ ? current_->Name : std::string());
        for (const auto& entry : entries_)
            entry->Serialize(node.AddChild("Animation"), true);
        return true;
    }
    scenexml::Read(node, "BlendDuration", &BlendDuration);
    scenexml::Read(node, "PlaySpeed", &PlaySpeed);
    for (MarkupNode& element : node.Children()) {
        if (element.Name() != "Animation")
            continue;
        std::string name;
        scenexml::ReadText(element, "Name", &name);
        // A known name is updated in place, so reading merges into the set instead of replacing
        // it.
        AnimationSetEntry* entry = FindByName(name);
        if (!entry)
            entry = new AnimationSetEntry();
        if (!entry->Serialize(element, false) || !Add(entry))
            delete entry;  // leaves the set first when it was ours
    }
    std::string current;
    // Read after the entries, because the name has to be found among them.
    if (scenexml::ReadText(node, "CurrentAnim", &current)) {
        PlayByName(current);
        Resume();
    }
    return true;
}

int AnimationSet::GetMemorySize()
{
    // Fixed amounts stand for the set and each entry, so new members do not change the total by
    // themselves.
    int size = 60;
    for (auto& entry : entries_)
        size += 132 + entry->GetMemorySize();
    return size;
}
