#pragma once
#include "Vexo/base/vec3.h"
#include "engine/device/devicetypes.h"

class WorldBase;

// One light: the device record, whether it is on, and the world whose light
// partition holds it (not owned).
class DcLight {
public:
    enum Type { kDirectional = 0, kPoint = 1, kSpot = 2 };

    DcLight() { Reset(kDirectional); }
    explicit DcLight(int type) { Reset(type); }
    // The record and the switch travel; the world does not.
    DcLight(const DcLight& other) : Record(other.Record), Enabled(other.Enabled) {}
    DcLight& operator=(const DcLight& other)
    {
        Record = other.Record;
        Enabled = other.Enabled;
        return *this;
    }
    // Leaves the owner world's light partition.
    virtual ~DcLight();

    // Points and spots only; a directional light has no position.
    virtual void SetPosition(const Vec3& position);
    // Directional lights and spots only; stored normalised (a zero vector is ignored).
    virtual void SetDirection(const Vec3& direction);
    virtual Vec3 GetPosition() const;
    virtual Vec3 GetDirection() const;

    void SetType(int type) { Record.type = Normalised(type); }
    int GetType() const { return Record.type; }
    // Diffuse and specular RGB; alphas and ambient stay.
    void SetColor(float r, float g, float b);
    Vec3 GetColor() const { return Vec3(Record.diffuse[0], Record.diffuse[1], Record.diffuse[2]); }
    // Range r with attenuation (0, 3 / r, 0); a radius of 0 or less gets no fall-off.
    void SetRadius(float r);
    float GetRadius() const { return Record.range; }
    void SetConeAngle(float degrees)
    {
        Record.theta = 0;
        Record.phi = degrees;
    }
    // True only for a spot light.
    bool GetConeAngle(float* degrees) const;
    void SetEnabled(bool on) { Enabled = on; }
    bool IsEnabled() const { return Enabled; }
    WorldBase* GetWorld() const { return Owner; }
    // Joins world's light partition (leaving another world's first), or with
    // null leaves the current one. Owner follows only a change that happened.
    void SetWorld(WorldBase* world);

    LightRecord Record;
    WorldBase* Owner = nullptr;
    // The world whose entity-light partition lists this light; kept by that
    // partition, which clears it when it goes first.
    WorldBase* EntityLightOwner = nullptr;
    bool Enabled = true;

private:
    static int Normalised(int type) { return type == 1 ? 1 : type == 2 ? 2 : 0; }
    void Reset(int type);
};
