#include "engine/world/water.h"

#include <cmath>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/scenexml.h"
#include "engine/world/worldxml.h"

namespace {

void WritePair(MarkupNode& node, const char* key, const float pair[2])
{
    std::string text;
    scenexml::AppendFloat(text, pair[0]);
    text += ' ';
    scenexml::AppendFloat(text, pair[1]);
    node.AddChild(key, text);
}

}  // namespace

bool WaterShaderPlane::Create(unsigned columns, unsigned rows, float dimension)
{
    Release();
    if (!DxSurfacePlane::Create(columns, rows, dimension))
        return false;
    DxDevice* device = DxDevice::Get();
    program_ = device ? device->CreateShaderProgram() : nullptr;
    if (!program_) {
        DebugOutput::Write("Failed to create shader!");
        Release();
        return false;
    }
    return true;
}

Water::Water(WaterReflectionMap* map)
{
    Plane.ReflectionMap = map;
}

bool Water::SerializeProperties(MarkupNode& node, bool write)
{
    PxObject::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "LowerBound", LowerBound);
        scenexml::Write(node, "UpperBound", UpperBound);
        scenexml::Write(node, "Opacity", Plane.Opacity);
        scenexml::Write(node, "OpacityThreshold", Plane.OpacityThreshold);
        scenexml::Write(node, "Color", Plane.Color);
        scenexml::Write(node, "WaveSpeed", WaveSpeed);
        scenexml::Write(node, "GridColumns", static_cast<int>(GridColumns));
        scenexml::Write(node, "GridRows", static_cast<int>(GridRows));
        scenexml::Write(node, "GridDimension", GridDimension);
        WritePair(node, "WaveDir", Plane.WaveDir);
        WritePair(node, "WaveWrap", Plane.WaveWrap);
        WritePair(node, "WaterTextureWrap", Plane.WaterTextureWrap);
        WritePair(node, "WavePeakXY", Plane.WavePeakXY);
        WritePair(node, "WavePeakZW", Plane.WavePeakZW);
        scenexml::WriteText(node, "WaterTexture", WaterTextureName);
        return true;
    }
    if (!scenexml::Read(node, "LowerBound", &LowerBound) || !scenexml::Read(node, "UpperBound", &UpperBound))
        return false;
    scenexml::Read(node, "Opacity", &Plane.Opacity);
    scenexml::Read(node, "OpacityThreshold", &Plane.OpacityThreshold);
    scenexml::Read(node, "Color", &Plane.Color);
    scenexml::Read(node, "WaveSpeed", &WaveSpeed);
    if (MarkupNode* child = node.FindChild("GridColumns"))
        ParseValue(child->Value(), &GridColumns);
    if (MarkupNode* child = node.FindChild("GridRows"))
        ParseValue(child->Value(), &GridRows);
    scenexml::Read(node, "GridDimension", &GridDimension);
    worldxml::ReadPair(node, "WaveDir", &Plane.WaveDir[0], &Plane.WaveDir[1]);
    worldxml::ReadPair(node, "WaveWrap", &Plane.WaveWrap[0], &Plane.WaveWrap[1]);
    worldxml::ReadPair(node, "WaterTextureWrap", &Plane.WaterTextureWrap[0], &Plane.WaterTextureWrap[1]);
    worldxml::ReadPair(node, "WavePeakXY", &Plane.WavePeakXY[0], &Plane.WavePeakXY[1]);
    worldxml::ReadPair(node, "WavePeakZW", &Plane.WavePeakZW[0], &Plane.WavePeakZW[1]);
    scenexml::ReadText(node, "WaterTexture", &WaterTextureName);
    if (!Plane.Create(GridColumns, GridRows, GridDimension))
        return false;
    if (!WaterTextureName.empty()) {
        TextureManager* manager = TextureManager::Get();
        DcTexture* texture = manager ? manager->GetTexture(WaterTextureName) : nullptr;
        if (!texture) {
            DebugOutput::Write("Failed to read the file : " + WaterTextureName + "!");
            return false;
        }
        texture->AddressU = texture->AddressV = 1;
        texture->Filter = 1;
        Plane.WaterTexture = texture;
    }
    ComputeObjectMatrix();
    return true;
}

void Water::ComputeObjectMatrix()
{
    const float b = UpperBound.x - LowerBound.x, h = UpperBound.y - LowerBound.y, z = UpperBound.z - LowerBound.z;
    const float lx = std::sqrt(b * b + h * h), lz = std::sqrt(z * z + h * h);
    const float cd = GridColumns * GridDimension, rd = GridRows * GridDimension;
    Matrix& m = Plane.ObjectMatrix;
    m = Matrix();
    if (!(lx > 0) || !(lz > 0) || !(cd > 0) || !(rd > 0))
        return;
    m(0, 0) = b / lx * b / cd, m(0, 1) = h / lx * b / cd, m(0, 2) = 0;
    m(1, 0) = -h * z / (lx * lz), m(1, 1) = b * z / (lx * lz), m(1, 2) = -b * h / (lx * lz);
    m(2, 0) = 0, m(2, 1) = h / lz * z / rd, m(2, 2) = z / lz * z / rd;
    m(3, 0) = (LowerBound.x + UpperBound.x) / 2;
    m(3, 1) = (LowerBound.y + UpperBound.y) / 2;
    m(3, 2) = (LowerBound.z + UpperBound.z) / 2;
}

void Water::Update(float dt)
{
    PxObject::Update(dt);
    time_ += dt;
}

bool Water::IsVisible() const
{
    DcCamera* camera = DcCamera::Active();
    const Vec3 centre((LowerBound.x + UpperBound.x) / 2, (LowerBound.y + UpperBound.y) / 2,
                      (LowerBound.z + UpperBound.z) / 2);
    const float dx = UpperBound.x - LowerBound.x, dy = UpperBound.y - LowerBound.y, dz = UpperBound.z - LowerBound.z;
    return camera && camera->IsSphereVisible(centre, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
}

PxObject* Water::Clone() const
{
    Water* copy = new Water(Plane.ReflectionMap);
    copy->CopyFrom(*this);
    copy->WaveSpeed = WaveSpeed;
    copy->LowerBound = LowerBound;
    copy->UpperBound = UpperBound;
    copy->GridColumns = GridColumns;
    copy->GridRows = GridRows;
    copy->GridDimension = GridDimension;
    copy->WaterTextureName = WaterTextureName;
    copy->Plane.Color = Plane.Color;
    copy->Plane.Opacity = Plane.Opacity;
    copy->Plane.WaterTexture = Plane.WaterTexture;
    copy->Plane.ObjectMatrix = Plane.ObjectMatrix;
    return copy;
}
