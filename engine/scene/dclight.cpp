/*
 * Fills the light record and keeps the light in step with the lists that point at it. Owner
 * follows membership of a world's light list, so joining, moving and leaving go through SetWorld,
 * and the destructor takes the light out of both lists. Position and direction setters ignore
 * calls that do not suit the light's type, so Reset has to choose the type first.
 */
#include "engine/scene/dclight.h"

#include <cmath>

#include "engine/scene/worldbase.h"

DcLight::~DcLight()
{
    if (Owner)
        Owner->Lights->Remove(this);
    if (EntityLightOwner)
        EntityLightOwner->EntityLights->Remove(this);
}

void DcLight::SetWorld(WorldBase* world)
{
    if (world) {
        if (Owner && Owner != world)
            Owner->Lights->Remove(this);
        // Already listed there (after a rebuild, say) still means it is that world's.
        if (world->Lights->Add(this) || world->Lights->Contains(this)) {
            Owner = world;
            world->Lights->NoteJoined(this);
        }
        return;
    }
    if (Owner && Owner->Lights->Remove(this))
        Owner = nullptr;
}

void DcLight::Reset(int type)
{
    Record = LightRecord();
    // Forgets the world without leaving its list, so a listed light needs SetWorld(nullptr) first.
    Owner = nullptr;
    Enabled = true;
    Record.type = Normalised(type);
    Record.position[0] = 0, Record.position[1] = -1, Record.position[2] = 0;
    Record.direction[0] = 0, Record.direction[1] = -1, Record.direction[2] = 0;
    Record.range = 0;
    Record.falloff = 1;
    Record.attenuation0 = Record.attenuation1 = Record.attenuation2 = 0;
    Record.theta = 0;
    Record.phi = 0;
    for (int i = 0; i < 4; ++i) {
        Record.ambient[i] = 0;
        Record.diffuse[i] = 1;
        Record.specular[i] = 1;
    }
}

void DcLight::SetPosition(const Vec3& p)
{
    if (Record.type == kDirectional)
        return;
    Record.position[0] = p.x;
    Record.position[1] = p.y;
    Record.position[2] = p.z;
}

void DcLight::SetDirection(const Vec3& v)
{
    if (Record.type == kPoint)
        return;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also catches NaN; a zero or non-finite length keeps the old direction. (0,
    // -3, 4) has length 5 and is stored as (0, -0.6, 0.8).
    if (!(length > 0) || !std::isfinite(length))
        return;
    Record.direction[0] = v.x / length;
    Record.direction[1] = v.y / length;
    Record.direction[2] = v.z / length;
}

Vec3 DcLight::GetPosition() const
{
    return Vec3(Record.position[0], Record.position[1], Record.position[2]);
}

Vec3 DcLight::GetDirection() const
{
    return Vec3(Record.direction[0], Record.direction[1], Record.direction[2]);
}

void DcLight::SetColor(float r, float g, float b)
{
    Record.diffuse[0] = Record.specular[0] = r;
    Record.diffuse[1] = Record.specular[1] = g;
    Record.diffuse[2] = Record.specular[2] = b;
}

void DcLight::SetRadius(float r)
{
    Record.range = r;
    Record.attenuation0 = 0;
    // At range 30 this is 0.1, so attenuation1 times distance reaches 3 at the full range. The
    // test avoids dividing by zero.
    Record.attenuation1 = r > 0 ? 3.0f / r : 0;
    Record.attenuation2 = 0;
}

bool DcLight::GetConeAngle(float* degrees) const
{
    if (degrees)
        *degrees = Record.phi;
    return Record.type == kSpot;
}
