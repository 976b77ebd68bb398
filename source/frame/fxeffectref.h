#pragma once
#include <memory>

class PxObject;
class PrtSystem;

// An effect object held by an effect scene's root group, seen through a
// token that tells when something else (an event, a release) destroyed it,
// with the emission rate per unit of length its template set.
class FxEffectRef {
public:
    void Set(PxObject* object);
    void Reset();
    // Null once the object is gone.
    PxObject* Get() const;
    // The object as a particle system, or null.
    PrtSystem* Particles() const;
    float RatePerUnit() const { return ratePerUnit_; }

private:
    PxObject* object_ = nullptr;
    std::weak_ptr<void> life_;
    float ratePerUnit_ = 0;
};
