#include "engine/scene/area.h"

#include "engine/scene/worldbase.h"

Area::Area()
{
    Scene = this;
}

Area::~Area()
{
    if (World && World->Scene == this)
        World->Scene = nullptr;
}

PxObject* Area::Clone() const
{
    // A scene is not copied with its objects: each scene is built from its file.
    return new Area();
}

void Area::SetSceneWorld(WorldBase* world)
{
    if (World && World->Scene == this)
        World->Scene = nullptr;
    World = world;
    if (world)
        world->Scene = this;
    PxObjectList::SetWorld(world);
    Scene = this;
}
