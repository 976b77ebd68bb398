#pragma once
#include <cmath>
#include <string>

#include "Vexo/markup/markupnode.h"
#include "engine/device/dctexture.h"
#include "engine/scene/dccamera.h"
#include "support/recordingdxdevice.h"

// A recording device with a camera on the z axis looking at the origin, so
// that a camera-facing quad's right axis is +x and its up axis +y.
class EffectFixture {
public:
    EffectFixture()
    {
        device.Init(nullptr);
        device.SetSize(640, 360);
        device.SetViewport(nullptr);
        camera.Eye = Vec3(0, 0, -100);
        camera.Target = Vec3(0, 0, 0);
        camera.Viewport = {0, 0, 640, 360};
        camera.UpdateView();
        camera.Apply(true);
    }
    ~EffectFixture() { camera.Apply(false); }

    // A 1 x 1 texture of the format (RGBA8 has alpha, RGB8 not), as a file
    // texture the effects can hold.
    RefPtr<DcTexture> Texture(int format, int width = 1)
    {
        auto tex = RefPtr<DxTexture>::Adopt(device.CreateTexture());
        tex->Create(width, 1, 1, format, 0);
        auto file = RefPtr<DcTexture>::Adopt(new DcTexture());
        file->Attach(tex.Get(), "test");
        return file;
    }

    RecordingDxDevice device;
    DcCamera camera;
};

// An element named type with the given child elements.
inline MarkupNode Element(const std::string& type, std::initializer_list<std::pair<const char*, std::string>> keys)
{
    MarkupNode node(type);
    for (const auto& k : keys)
        node.AddChild(k.first, k.second);
    return node;
}

inline bool Close(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }
