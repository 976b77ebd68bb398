/*
 * Connects a scene object to the vertex tank that stores and draws its grass blades. Reading
 * properties only records the GRS name and the blade shape; the blades are loaded when the object
 * enters a world, and are then given normals from the terrain below them. Leaving the world clears
 * them. Render sets the alpha test around the tank's draw and skips the water's reflection pass.
 */
#include "engine/world/grass.h"

#include <cmath>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/dxdevice.h"
#include "engine/scene/area.h"
#include "engine/scene/grassswitch.h"
#include "engine/scene/scenexml.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dxwatereffect.h"
#include "engine/world/grsfile.h"

// The switch is kept in GrassSwitch, not per object, so it acts on all grass at once.
void Grass::SetDrawingEnabled(bool on)
{
    GrassSwitch::SetEnabled(on);
}

bool Grass::IsDrawingEnabled()
{
    return GrassSwitch::IsEnabled();
}

Grass::Grass() : tank_(RefPtr<DxGrassVertexTank>::Adopt(new DxGrassVertexTank())) {}

Grass::~Grass() = default;

bool Grass::SerializeProperties(MarkupNode& node, bool write)
{
    TexEffect::SerializeProperties(node, write);
    DxGrassVertexTank::BladeShape& shape = tank_->Shape;
    if (write) {
        scenexml::Write(node, "Type", shape.Type);
        scenexml::WriteText(node, "GRS", GRS);
        scenexml::Write(node, "BladeWidth", shape.BladeWidth);
        scenexml::Write(node, "BladeHeight", shape.BladeHeight);
        scenexml::Write(node, "AlphaTest", AlphaTest);
        scenexml::Write(node, "Offset", shape.Offset);
        scenexml::Write(node, "IsLit", tank_->IsLit);
        return true;
    }
    int type = shape.Type;
    // Type and width go through the tank's setters because SetType has to rebuild the base points;
    // height and offset are plain fields and are stored directly.
    if (scenexml::Read(node, "Type", &type))
        tank_->SetType(type);
    scenexml::ReadText(node, "GRS", &GRS);
    float width = shape.BladeWidth;
    if (scenexml::Read(node, "BladeWidth", &width))
        tank_->SetBladeWidth(width);
    scenexml::Read(node, "BladeHeight", &shape.BladeHeight);
    scenexml::Read(node, "AlphaTest", &AlphaTest);
    scenexml::Read(node, "Offset", &shape.Offset);
    scenexml::Read(node, "IsLit", &tank_->IsLit);
    return true;
}

bool Grass::SerializeAnimatable(MarkupNode& node, bool write)
{
    TexEffect::SerializeAnimatable(node, write);
    if (write) {
        std::string text;
        scenexml::AppendFloat(text, tank_->WaveDir[0]);
        text += ' ';
        scenexml::AppendFloat(text, tank_->WaveDir[1]);
        scenexml::WriteText(node, "WaveDir", text);
        scenexml::Write(node, "WaveFreq", tank_->WaveFreq);
        return true;
    }
    if (MarkupNode* child = node.FindChild("WaveDir")) {
        // ParseValue hands back the text after the first number, from which the second is read.
        const std::string rest = ParseValue(child->Value(), &tank_->WaveDir[0]);
        ParseValue(rest, &tank_->WaveDir[1]);
    }
    scenexml::Read(node, "WaveFreq", &tank_->WaveFreq);
    DxGrassVertexTank::BladeShape& shape = tank_->Shape;
    // The tank takes its texture window from Shape, so the effect's uv values are copied over
    // after the base class has read its part.
    shape.Left = uvOffset.x;
    shape.Top = uvOffset.y;
    shape.Width = uvSize.x;
    shape.Height = uvSize.y;
    return true;
}

// The old blades go first, so any failure leaves the tank empty. A name of three characters or
// fewer is refused without touching GRS, but a longer one is stored even when its file fails to
// load.
bool Grass::LoadGRS(const std::string& name)
{
    tank_->ClearBlades();
    if (name.size() <= 3)
        return false;
    GRS = name;
    GrsFile file;
    if (!file.Load(name))
        return false;
    DxGrassVertexTank::BladeShape& shape = tank_->Shape;
    shape.Left = uvOffset.x;
    shape.Top = uvOffset.y;
    shape.Width = uvSize.x;
    shape.Height = uvSize.y;
    tank_->AddBlades(file.Matrices);
    tank_->Finalize();
    return true;
}

void Grass::SetWorld(WorldBase* world)
{
    PxObject::SetWorld(world);
    if (!world) {
        tank_->ClearBlades();
        return;
    }
    if (!LoadGRS(GRS))
        return;
    const DcTerrain* terrain = Scene ? Scene->Terrain : nullptr;
    if (!terrain)
        return;
    for (int i = 0; i < tank_->GetBladeCount(); ++i) {
        const Matrix& m = tank_->GetBlade(i).Transform;
        const Vec3 v = terrain->GetGroundNormal(m(3, 0), m(3, 2));
        // Halving y before normalizing exaggerates the slope: (0.6, 0.8, 0) becomes about (0.83,
        // 0.55, 0), while flat ground stays (0, 1, 0). A zero vector is passed on undivided.
        Vec3 n(v.x, v.y * 0.5f, v.z);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0)
            n = Vec3(n.x / length, n.y / length, n.z / length);
        tank_->SetBladeNormal(i, n);
    }
}

void Grass::Render()
{
    if (!IsDrawingEnabled())
        return;
    // Nor into the terrain water's reflection.
    if (Scene && Scene->Terrain && Scene->Terrain->GetWaterEffect()->IsReflecting())
        return;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    IsFogBound = true;
    BeginRender();
    // Only pixels with alpha above AlphaTest pass, an equal value being dropped. Depth writing can
    // be on here because rejected pixels leave no depth behind.
    if (AlphaTest != 0) {
        device->SetRenderState(kRsAlphaTest, true);
        device->SetAlphaFunc(kCmpGreater, AlphaTest);
        device->SetRenderState(kRsDepthWrite, true);
    } else {
        device->SetRenderState(kRsAlphaTest, false);
    }
    tank_->Draw();
    // Turned off again so that later draws do not inherit the test.
    device->SetRenderState(kRsAlphaTest, false);
    EndRender();
}

PxObject* Grass::Clone() const
{
    Grass* copy = new Grass();
    copy->CopyFrom(*this);
    copy->GRS = GRS;
    copy->AlphaTest = AlphaTest;
    // With a GRS name the copy shares the tank, so blades and shape are common to both and a
    // change through one shows in the other. Without one it keeps its own tank and copies just the
    // shape.
    if (!GRS.empty())
        copy->tank_ = tank_;
    else
        copy->tank_->Shape = tank_->Shape;
    return copy;
}

// Adds to what the base class counted. A tank shared by clones is counted once for each of them.
void Grass::GetRenderStats(int32_t counters[4]) const
{
    TexEffect::GetRenderStats(counters);
    counters[1] += tank_->GetVertexBytes();
    counters[2] += tank_->GetIndexBytes();
    counters[3] += tank_->GetBladeMemory();
}
