#include "recordingdxdevice.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

template <class... Args>
std::string Line(const char* name, Args... args)
{
    std::ostringstream out;
    out << name;
    ((out << ' ' << args), ...);
    return out.str();
}

bool InRange(int v, int n)
{
    return v >= 0 && v < n;
}

// Memory-backed buffer with the GL buffers' lock rules.
class MemoryBytes {
public:
    bool Create(const void* data, int size)
    {
        if (size <= 0)
            return false;
        bytes_.assign(static_cast<size_t>(size), 0);
        if (data)
            std::copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size, bytes_.begin());
        return true;
    }
    bool Lock(void** data, int offset, int size)
    {
        const int total = static_cast<int>(bytes_.size());
        if (!data || locked_ || offset < 0 || size < 0 || offset >= total || size > total - offset)
            return false;
        locked_ = true;
        *data = bytes_.data() + offset;
        return true;
    }
    bool Unlock()
    {
        if (!locked_)
            return false;
        locked_ = false;
        return true;
    }
    int Size() const { return static_cast<int>(bytes_.size()); }
    const uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
};

class RecordingVertexBuffer : public DxVertexBuffer {
public:
    bool Create(const void* data, int size, const VertexElement* declaration, bool) override
    {
        if (!declaration || !bytes_.Create(data, size))
            return false;
        declaration_.clear();
        for (int i = 0; i < VertexDeclaration::kMaxElements && declaration[i].usage < 8; ++i)
            declaration_.push_back(declaration[i]);
        declaration_.push_back(VertexElement{255, 0});
        Register(true);
        return true;
    }
    bool Lock(void** data, int offset, int size, int) override { return bytes_.Lock(data, offset, size); }
    bool Unlock() override { return bytes_.Unlock(); }
    int GetSize() const override { return bytes_.Size(); }
    const VertexElement* GetDeclaration() const override { return declaration_.empty() ? nullptr : declaration_.data(); }
    unsigned GetName() const override { return bytes_.Size() > 0 ? 1 : 0; }

private:
    MemoryBytes bytes_;
    std::vector<VertexElement> declaration_;
};

class RecordingIndexBuffer : public DxIndexBuffer {
public:
    bool Create(const void* data, int size, int format, bool) override
    {
        if (!bytes_.Create(data, size))
            return false;
        format_ = format;
        Register(true);
        return true;
    }
    bool Lock(void** data, int offset, int size, int) override { return bytes_.Lock(data, offset, size); }
    bool Unlock() override { return bytes_.Unlock(); }
    int GetSize() const override { return bytes_.Size(); }
    bool Is32Bit() const override { return format_ != 0; }
    unsigned GetName() const override { return bytes_.Size() > 0 ? 1 : 0; }
    const void* GetSystemCopy() const override { return bytes_.Data(); }

private:
    MemoryBytes bytes_;
    int format_ = 0;
};

class RecordingSurface : public DxSurface {
public:
    bool Create(int width, int height, int format) override
    {
        if (width <= 0 || height <= 0 || !InRange(format, 4))
            return false;
        width_ = width;
        height_ = height;
        format_ = format;
        return true;
    }
    bool CreateFromTexture(DxTexture* texture, int level) override
    {
        if (!texture || !InRange(level, texture->GetLevelCount()) || !InRange(texture->GetFormat(), 4))
            return false;
        width_ = std::max(texture->GetWidth() >> level, 1);
        height_ = std::max(texture->GetHeight() >> level, 1);
        format_ = texture->GetFormat();
        level_ = level;
        return true;
    }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetFormat() const override { return format_; }
    unsigned GetRenderbuffer() const override { return 0; }
    unsigned GetTextureName() const override { return 0; }
    int GetLevel() const override { return level_; }

private:
    int width_ = 0, height_ = 0, format_ = 0, level_ = 0;
};

class RecordingDepthSurface : public DxDepthSurface {
public:
    bool Create(int width, int height, int format) override
    {
        if (width <= 0 || height <= 0 || !InRange(format, 5))
            return false;
        width_ = width;
        height_ = height;
        format_ = format;
        return true;
    }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetFormat() const override { return format_; }
    unsigned GetRenderbuffer() const override { return 0; }

private:
    int width_ = 0, height_ = 0, format_ = 0;
};

class RecordingTexture : public DxTexture {
public:
    bool Create(int width, int height, int levels, int format, int usage) override
    {
        const bool known = InRange(format, 4) || (format >= 9 && format <= 12);
        if (!known || width <= 0 || height <= 0 || levels < 0)
            return false;
        if ((usage & 12) && format > 3)
            return false;
        int full = 1;
        for (int w = width, h = height; w / 2 >= 1 && h / 2 >= 1; w /= 2, h /= 2)
            ++full;
        levels_ = (levels != 0 && levels <= full) ? levels : full;
        width_ = width;
        height_ = height;
        format_ = format;
        return true;
    }
    bool UpdateLevel(int level, int, int, int, int, const void* pixels) override
    {
        return pixels && InRange(level, levels_);
    }
    bool UpdateFromTexture(int level, DxTexture* source, int) override { return source && InRange(level, levels_); }
    bool Lock(int level, int, void** pixels, int* pitch) override
    {
        if (!pixels || !pitch || locked_ || !InRange(level, levels_))
            return false;
        const int w = std::max(width_ >> level, 1), h = std::max(height_ >> level, 1);
        *pitch = (w * 4 + 3) / 4 * 4;
        buffer_.assign(static_cast<size_t>(*pitch) * h, 0);
        *pixels = buffer_.data();
        locked_ = true;
        return true;
    }
    bool Unlock() override
    {
        if (!locked_)
            return false;
        locked_ = false;
        return true;
    }
    DxSurface* GetSurface(int level) override
    {
        auto* surface = new RecordingSurface;
        if (!surface->CreateFromTexture(this, level)) {
            surface->Release();
            return nullptr;
        }
        return surface;
    }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetLevelCount() const override { return levels_; }
    int GetFormat() const override { return format_; }
    unsigned GetName() const override { return width_ > 0 ? 1 : 0; }

private:
    int width_ = 0, height_ = 0, levels_ = 0, format_ = 0;
    bool locked_ = false;
    std::vector<uint8_t> buffer_;
};

}  // namespace

RecordingDxDevice::RecordingDxDevice()
{
    caps_.maxTextureSize = 4096;
    caps_.textureUnits = kMaxTextureStages;
    caps_.lights = kMaxLights;
}

RecordingDxDevice::~RecordingDxDevice()
{
    Shutdown();
}

int RecordingDxDevice::Count(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& line : calls_)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

std::string RecordingDxDevice::Text() const
{
    std::string text;
    for (const std::string& line : calls_) {
        text += line;
        text += '\n';
    }
    return text;
}

void RecordingDxDevice::ReleaseAll()
{
    Record("ReleaseAll");
    for (int i = 0; i < kMaxTextureStages; ++i)
        ResetStage(i);
}

void RecordingDxDevice::Restore()
{
    Record("Restore");
}

bool RecordingDxDevice::SetAlphaFunc(int func, float ref)
{
    Record(Line("SetAlphaFunc", func, ref));
    if (!InRange(func, 8))
        return false;
    alphaFunc_ = func;
    alphaRef_ = ref;
    return true;
}

bool RecordingDxDevice::SetDepthFunc(int func)
{
    Record(Line("SetDepthFunc", func));
    if (!InRange(func, 8))
        return false;
    depthFunc_ = func;
    return true;
}

bool RecordingDxDevice::SetStencilFunc(int func, int ref, unsigned mask)
{
    Record(Line("SetStencilFunc", func, ref, mask));
    return InRange(func, 8);
}

bool RecordingDxDevice::SetStencilOp(int fail, int depthFail, int pass)
{
    Record(Line("SetStencilOp", fail, depthFail, pass));
    return InRange(fail, 6) && InRange(depthFail, 6) && InRange(pass, 6);
}

bool RecordingDxDevice::SetBlendFunc(int src, int dst)
{
    Record(Line("SetBlendFunc", src, dst));
    if (!InRange(src, 10) || !InRange(dst, 10))
        return false;
    blendSrc_ = src;
    blendDst_ = dst;
    return true;
}

bool RecordingDxDevice::Clear(int flags, const uint8_t color[4], float depth, int stencil)
{
    if (color)
        Record(Line("Clear", flags, int(color[0]), int(color[1]), int(color[2]), int(color[3]), depth, stencil));
    else
        Record(Line("Clear", flags, "null", depth, stencil));
    return (flags & 7) != 0 && (color || !(flags & kClearTarget));
}

bool RecordingDxDevice::SetClipPlane(int plane, const ClipPlane& c)
{
    Record(Line("SetClipPlane", plane, c.a, c.b, c.c, c.d));
    return false;
}

bool RecordingDxDevice::EnableClipPlane(int plane, bool on)
{
    Record(Line("EnableClipPlane", plane, on));
    if (!InRange(plane, kMaxClipPlanes))
        return false;
    clipOn_[plane] = on;
    return true;
}

bool RecordingDxDevice::IsClipPlaneEnabled(int plane) const
{
    return InRange(plane, kMaxClipPlanes) && clipOn_[plane];
}

bool RecordingDxDevice::SetFog(const FogRecord* fog)
{
    if (!fog) {
        Record("SetFog null");
        return false;
    }
    Record(Line("SetFog", fog->mode, fog->start, fog->end, fog->density));
    if (!InRange(fog->mode, 3))
        return false;
    fog_ = *fog;
    return true;
}

bool RecordingDxDevice::SetLight(int light, const LightRecord* record)
{
    Record(Line("SetLight", light, record ? record->type : -1));
    if (!ValidLight(light) || !record || !InRange(record->type, 3))
        return false;
    lights_[light] = *record;
    return true;
}

bool RecordingDxDevice::SetAmbient(const float color[4])
{
    if (!color) {
        Record("SetAmbient null");
        return false;
    }
    Record(Line("SetAmbient", color[0], color[1], color[2], color[3]));
    std::copy(color, color + 4, ambient_);
    return true;
}

bool RecordingDxDevice::SetMaterial(const MaterialColors* colors)
{
    Record(colors ? Line("SetMaterial", colors->diffuse[0], colors->diffuse[1], colors->diffuse[2],
                         colors->diffuse[3], colors->power)
                  : std::string("SetMaterial null"));
    return colors != nullptr;
}

bool RecordingDxDevice::SetCullMode(int mode)
{
    Record(Line("SetCullMode", mode));
    return true;
}

bool RecordingDxDevice::SetViewport(const DxViewport* rect)
{
    if (rect) {
        Record(Line("SetViewport", rect->left, rect->top, rect->right, rect->bottom));
        viewport_ = *rect;
    } else {
        Record("SetViewport null");
        viewport_ = DxViewport{0, 0, width_, height_};
    }
    return true;
}

bool RecordingDxDevice::SetShadeMode(int mode)
{
    Record(Line("SetShadeMode", mode));
    return false;
}

bool RecordingDxDevice::GetShadeMode(int* mode) const
{
    if (mode)
        *mode = kShadeGouraud;
    return true;
}

bool RecordingDxDevice::SetDepthBias(float factor, float units)
{
    Record(Line("SetDepthBias", factor, units));
    biasFactor_ = factor;
    biasUnits_ = units;
    return true;
}

bool RecordingDxDevice::GetDepthBias(float* factor, float* units) const
{
    if (factor)
        *factor = biasFactor_;
    if (units)
        *units = biasUnits_;
    return true;
}

bool RecordingDxDevice::SetRenderState(int state, bool on)
{
    Record(Line("SetRenderState", state, on));
    if (!ValidState(state))
        return false;
    renderStates_[state] = on ? 1 : 0;
    return true;
}

bool RecordingDxDevice::LightEnable(int light, bool on)
{
    Record(Line("LightEnable", light, on));
    if (!ValidLight(light))
        return false;
    lightOn_[light] = on;
    return true;
}

bool RecordingDxDevice::GetLightEnable(int light) const
{
    return ValidLight(light) && lightOn_[light];
}

bool RecordingDxDevice::SetTransform(int type, const Matrix* matrix)
{
    Record(Line("SetTransform", type, matrix ? "matrix" : "null"));
    const Matrix m = matrix ? *matrix : Matrix();
    if (!m.IsFinite())
        return false;
    switch (type) {
    case kTsWorld: world_ = m; return true;
    case kTsView: view_ = m; return true;
    case kTsProjection: projection_ = m; return true;
    default: return false;
    }
}

bool RecordingDxDevice::SetPaletteMatrix(int index, const Matrix& matrix)
{
    Record(Line("SetPaletteMatrix", index));
    return InRange(index, caps_.paletteMatrices) && matrix.IsFinite();
}

bool RecordingDxDevice::DrawPrimitive(int type, int startVertex, int count)
{
    Record(Line("DrawPrimitive", type, startVertex, count));
    if (failDraws_ || !stream_ || startVertex < 0 || count <= 0)
        return false;
    const long long n = PrimitiveVertexCount(type, count);
    const long long stride = VertexDeclaration::GetSize(stream_->GetDeclaration());
    return n > 0 && stride > 0 && (startVertex + n) * stride <= stream_->GetSize();
}

bool RecordingDxDevice::DrawIndexedPrimitive(int type, int startIndex, int count)
{
    Record(Line("DrawIndexedPrimitive", type, startIndex, count));
    if (failDraws_ || !stream_ || !indices_ || startIndex < 0 || count <= 0)
        return false;
    const long long n = PrimitiveVertexCount(type, count);
    return n > 0 && (n + startIndex) * (indices_->Is32Bit() ? 4 : 2) <= indices_->GetSize();
}

bool RecordingDxDevice::DrawPrimitiveUP(int type, const void* vertices, const VertexElement* declaration,
                                        int startVertex, int count)
{
    Record(Line("DrawPrimitiveUP", type, startVertex, count, VertexDeclaration::GetSize(declaration)));
    return !failDraws_ && vertices && VertexDeclaration::GetSize(declaration) > 0 && startVertex >= 0 &&
           PrimitiveVertexCount(type, count) > 0;
}

bool RecordingDxDevice::DrawIndexedPrimitiveUP(int type, const void* vertices, const VertexElement* declaration,
                                               const void* indices, bool indices32, int startIndex, int count)
{
    Record(Line("DrawIndexedPrimitiveUP", type, indices32, startIndex, count, VertexDeclaration::GetSize(declaration)));
    return !failDraws_ && vertices && indices && VertexDeclaration::GetSize(declaration) > 0 && startIndex >= 0 &&
           PrimitiveVertexCount(type, count) > 0;
}

bool RecordingDxDevice::SetTextureColorOp(int stage, int op, int arg1, int arg2)
{
    Record(Line("SetTextureColorOp", stage, op, arg1, arg2));
    return DxDevice::SetTextureColorOp(stage, op, arg1, arg2);
}

bool RecordingDxDevice::SetTextureAlphaOp(int stage, int op, int arg1, int arg2)
{
    Record(Line("SetTextureAlphaOp", stage, op, arg1, arg2));
    return DxDevice::SetTextureAlphaOp(stage, op, arg1, arg2);
}

bool RecordingDxDevice::SetTexCoordIndex(int stage, int set)
{
    Record(Line("SetTexCoordIndex", stage, set));
    if (!ValidStage(stage))
        return false;
    stages_[stage].texCoordIndex = set;
    return InRange(set, 8);
}

bool RecordingDxDevice::SetTextureTransform(int stage, const Matrix* matrix)
{
    Record(Line("SetTextureTransform", stage, matrix ? "matrix" : "null"));
    return ValidStage(stage) && (!matrix || matrix->IsFinite());
}

bool RecordingDxDevice::SetTextureFactor(int stage, const float color[4])
{
    Record(color ? Line("SetTextureFactor", stage, color[0], color[1], color[2], color[3])
                 : Line("SetTextureFactor", stage, "null"));
    return DxDevice::SetTextureFactor(stage, color);
}

bool RecordingDxDevice::SetSamplerFilter(int stage, int filter)
{
    Record(Line("SetSamplerFilter", stage, filter));
    return DxDevice::SetSamplerFilter(stage, filter);
}

bool RecordingDxDevice::SetAddressMode(int stage, int u, int v)
{
    Record(Line("SetAddressMode", stage, u, v));
    return DxDevice::SetAddressMode(stage, u, v);
}

bool RecordingDxDevice::SetTexture(int stage, DxTexture* texture)
{
    Record(Line("SetTexture", stage, texture ? "texture" : "null"));
    return DxDevice::SetTexture(stage, texture);
}

bool RecordingDxDevice::SetStreamSource(DxVertexBuffer* buffer)
{
    Record(Line("SetStreamSource", buffer ? "buffer" : "null"));
    if (buffer && VertexDeclaration::GetSize(buffer->GetDeclaration()) == 0)
        return false;
    stream_ = buffer;
    return true;
}

bool RecordingDxDevice::SetIndices(DxIndexBuffer* buffer)
{
    Record(Line("SetIndices", buffer ? "buffer" : "null"));
    indices_ = buffer;
    return true;
}

bool RecordingDxDevice::SetRenderTarget(DxSurface* surface)
{
    Record(Line("SetRenderTarget", surface ? "surface" : "null"));
    renderTarget_ = surface;
    return true;
}

bool RecordingDxDevice::SetDepthSurface(DxDepthSurface* surface)
{
    Record(Line("SetDepthSurface", surface ? "surface" : "null"));
    depthSurface_ = surface;
    return true;
}

bool RecordingDxDevice::SetVertexTweeningSource(DxVertexBuffer* first, DxVertexBuffer* second)
{
    Record(Line("SetVertexTweeningSource", first ? "buffer" : "null", second ? "buffer" : "null"));
    tweenFirst_ = first;
    tweenSecond_ = second;
    return (first != nullptr) == (second != nullptr);
}

void RecordingDxDevice::SetTweenFactor(float weight)
{
    Record(Line("SetTweenFactor", weight));
    float w = weight > 1 ? 1.0f : weight;
    if (!(w >= 0))
        w = 0;
    tweenFactor_ = w;
}

bool RecordingDxDevice::Init(void*)
{
    Record("Init");
    if (initialised_)
        return true;
    static const unsigned char kInitStates[kRenderStateCount] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    std::copy(kInitStates, kInitStates + kRenderStateCount, renderStates_);
    RegisterFirst();
    initialised_ = true;
    return true;
}

void RecordingDxDevice::Shutdown()
{
    if (!initialised_)
        return;
    Record("Shutdown");
    Register(false);
    DeviceResource::ClearRegistry();
    for (int i = 0; i < kMaxTextureStages; ++i)
        ResetStage(i);
    stream_.Reset();
    indices_.Reset();
    renderTarget_.Reset();
    depthSurface_.Reset();
    tweenFirst_.Reset();
    tweenSecond_.Reset();
    initialised_ = false;
    inScene_ = false;
}

void RecordingDxDevice::SetSize(int width, int height)
{
    Record(Line("SetSize", width, height));
    DxDevice::SetSize(width, height);
}

bool RecordingDxDevice::BeginScene()
{
    Record("BeginScene");
    world_ = Matrix();
    for (int i = 0; i < caps_.textureUnits; ++i) {
        stages_[i].colorOp = kTopDisable;
        stages_[i].colorArg1 = stages_[i].colorArg2 = 0;
    }
    inScene_ = true;
    return true;
}

void RecordingDxDevice::EndScene()
{
    Record("EndScene");
    inScene_ = false;
}

DxVertexBuffer* RecordingDxDevice::CreateVertexBuffer()
{
    Record("CreateVertexBuffer");
    return new RecordingVertexBuffer;
}

DxIndexBuffer* RecordingDxDevice::CreateIndexBuffer()
{
    Record("CreateIndexBuffer");
    return new RecordingIndexBuffer;
}

DxSurface* RecordingDxDevice::CreateSurface()
{
    Record("CreateSurface");
    return new RecordingSurface;
}

DxDepthSurface* RecordingDxDevice::CreateDepthSurface()
{
    Record("CreateDepthSurface");
    return new RecordingDepthSurface;
}

DxTexture* RecordingDxDevice::CreateTexture()
{
    Record("CreateTexture");
    return new RecordingTexture;
}
