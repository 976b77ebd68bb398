#include "engine/world/pxwatersurface.h"

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/area.h"
#include "engine/scene/scenexml.h"
#include "engine/world/water.h"

PxWaterSurface::~PxWaterSurface()
{
    DestroyWaters();
    map_.Release();
}

void PxWaterSurface::DestroyWaters()
{
    for (Water* water : waters_)
        water->Release();
    waters_.clear();
}

bool PxWaterSurface::SerializeProperties(MarkupNode& node, bool write)
{
    PxObject::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "WaterLevel", map_.WaterLevel);
        scenexml::Write(node, "MapSize", map_.MapSize);
        scenexml::WriteText(node, "Bump", Bump);
        for (Water* water : waters_)
            water->SerializeProperties(node.AddChild("Water"), true);
        return true;
    }
    scenexml::Read(node, "WaterLevel", &map_.WaterLevel);
    scenexml::Read(node, "MapSize", &map_.MapSize);
    scenexml::ReadText(node, "Bump", &Bump);
    if (!map_.Init(Bump))
        return false;
    for (MarkupNode& child : node.Children()) {
        if (child.Name() != "Water")
            continue;
        Water* water = new Water(&map_);
        if (!water->SerializeProperties(child, false)) {
            water->Release();
            continue;
        }
        waters_.push_back(water);
    }
    return true;
}

bool PxWaterSurface::IsVisible() const
{
    if (!PxObject::IsVisible())
        return false;
    for (const Water* water : waters_)
        if (water->IsVisible())
            return true;
    return false;
}

PxObject* PxWaterSurface::Clone() const
{
    PxWaterSurface* copy = new PxWaterSurface();
    copy->CopyFrom(*this);
    copy->Bump = Bump;
    copy->map_.WaterLevel = map_.WaterLevel;
    copy->map_.MapSize = map_.MapSize;
    for (const Water* water : waters_) {
        Water* sheet = static_cast<Water*>(water->Clone());
        sheet->Plane.ReflectionMap = &copy->map_;
        copy->waters_.push_back(sheet);
    }
    return copy;
}

bool PxWaterSurface::UpdateReflection(Area* scene)
{
    if (!scene) {
        DebugOutput::Write("Scene can't be NULL in PxWaterSurface::UpdateReflection()!");
        return false;
    }
    // Reached again from the scene drawn into the reflection: stop there.
    if (map_.IsReflecting())
        return false;
    if (map_.BeginReflection()) {
        scene->Render();
        map_.EndReflection();
    }
    return true;
}

void PxWaterSurface::RenderWithReflection(Area* scene)
{
    if (!scene || waters_.empty() || !IsVisible())
        return;
    if (WaterReflectionMap::IsReflectionEnabled() && !UpdateReflection(scene))
        return;
    for (Water* water : waters_) {
        water->Update(frameTime_);
        water->Render();
    }
}
