/*
 * Pairs a raw pointer with the object's life token, so that Get and Particles answer null once the
 * object is gone.
 */
#include "source/frame/fxeffectref.h"

#include "engine/scene/prtsystem.h"
#include "source/frame/fxscene.h"

void FxEffectRef::Set(PxObject* object)
{
    object_ = object;
    life_ = object ? object->GetLifeToken() : std::weak_ptr<void>();
    // Taken now, before PlaceEmitter overwrites the box and rate it is computed from.
    ratePerUnit_ = FxScene::RatePerUnit(dynamic_cast<PrtSystem*>(object));
}

void FxEffectRef::Reset()
{
    object_ = nullptr;
    life_.reset();
    ratePerUnit_ = 0;
}

PxObject* FxEffectRef::Get() const { return life_.expired() ? nullptr : object_; }

PrtSystem* FxEffectRef::Particles() const { return dynamic_cast<PrtSystem*>(Get()); }
