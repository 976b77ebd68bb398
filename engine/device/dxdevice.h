#pragma once
#include "Vexo/base/refcountable.h"
#include "engine/device/deviceresource.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdepthsurface.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxsurface.h"
#include "engine/device/dxtexture.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/matrix.h"

class DxShaderProgram;

// The engine's render device, shaped after a fixed-function Direct3D 9
// device. Exactly one exists; engine objects reach it through Get(). The
// base keeps the state its getters report, so they never touch GL.
//
// Every operation that can fail answers false and changes nothing it
// cannot stand behind; nothing throws. Stage, light and plane numbers are
// zero-based; numbers out of range are refused.
class DxDevice : public DeviceResource {
public:
    struct Stage {
        RefPtr<DxTexture> texture;
        int colorOp = 0;
        int colorArg1 = 0;
        int colorArg2 = 0;
        int alphaOp = 0;
        int alphaArg1 = 0;
        int alphaArg2 = 0;
        int texCoordIndex = 0;
        float factor[4] = {1, 1, 1, 1};
        int filter = kFilterMipLinear;
        int addressU = kAddressClamp;
        int addressV = kAddressClamp;
        bool changed = false;
    };

    struct Caps {
        int maxTextureSize = 0;
        int textureUnits = 0;      // at most 8
        int paletteMatrices = 0;
        int vertexUnits = 0;
        int lights = 0;            // at most 8
        bool limitedNpot = false;  // GL_APPLE_texture_2D_limited_npot
    };

    DxDevice();
    ~DxDevice() override;

    // The one device (null before it is made and after it is gone).
    static DxDevice* Get();

    // Lost context: drop the device's own GL objects. Restore: rebuild them
    // and re-send the cached state.
    virtual void ReleaseAll() = 0;
    virtual void Restore() = 0;
    void OnLost() override { ReleaseAll(); }
    void OnRestore() override { Restore(); }

    virtual bool SetAlphaFunc(int func, float ref) = 0;
    virtual void GetAlphaFunc(int* func, float* ref) const;
    virtual bool SetDepthFunc(int func) = 0;
    virtual void GetDepthFunc(int* func) const;
    virtual bool SetStencilFunc(int func, int ref, unsigned mask) = 0;
    virtual bool SetStencilOp(int fail, int depthFail, int pass) = 0;
    virtual bool SetBlendFunc(int src, int dst) = 0;
    virtual void GetBlendFunc(int* src, int* dst) const;
    // colour: R, G, B, A bytes.
    virtual bool Clear(int flags, const uint8_t color[4], float depth, int stencil) = 0;
    virtual bool SetClipPlane(int plane, const ClipPlane& coefficients) = 0;
    virtual bool EnableClipPlane(int plane, bool on) = 0;
    virtual bool IsClipPlaneEnabled(int plane) const = 0;
    virtual bool SetFog(const FogRecord* fog) = 0;
    virtual bool SetLight(int light, const LightRecord* record) = 0;
    virtual bool SetAmbient(const float color[4]) = 0;
    virtual bool SetMaterial(const MaterialColors* colors) = 0;
    virtual bool SetCullMode(int mode) = 0;
    // null = the whole current target.
    virtual bool SetViewport(const DxViewport* rect) = 0;
    virtual bool SetShadeMode(int mode) = 0;
    virtual bool GetShadeMode(int* mode) const = 0;
    virtual bool SetDepthBias(float factor, float units) = 0;
    virtual bool GetDepthBias(float* factor, float* units) const = 0;
    virtual bool SetRenderState(int state, bool on) = 0;
    virtual bool LightEnable(int light, bool on) = 0;
    virtual bool GetLightEnable(int light) const = 0;
    // null = identity.
    virtual bool SetTransform(int type, const Matrix* matrix) = 0;
    // Other types leave out untouched.
    virtual void GetTransform(int type, Matrix* out) const;
    virtual bool SetPaletteMatrix(int index, const Matrix& matrix) = 0;

    virtual bool DrawPrimitive(int type, int startVertex, int count) = 0;
    virtual bool DrawIndexedPrimitive(int type, int startIndex, int count) = 0;
    virtual bool DrawPrimitiveUP(int type, const void* vertices, const VertexElement* declaration, int startVertex,
                                 int count) = 0;
    virtual bool DrawIndexedPrimitiveUP(int type, const void* vertices, const VertexElement* declaration,
                                        const void* indices, bool indices32, int startIndex, int count) = 0;

    // Stage settings are only stored here and sent at the next draw.
    virtual bool SetTextureColorOp(int stage, int op, int arg1, int arg2);
    virtual bool GetTextureColorOp(int stage, int* op, int* arg1, int* arg2) const;
    virtual bool SetTextureAlphaOp(int stage, int op, int arg1, int arg2);
    virtual bool GetTextureAlphaOp(int stage, int* op, int* arg1, int* arg2) const;
    virtual bool SetTexCoordIndex(int stage, int set) = 0;
    virtual bool SetTextureTransform(int stage, const Matrix* matrix) = 0;
    virtual bool SetTextureFactor(int stage, const float color[4]);
    virtual bool SetSamplerFilter(int stage, int filter);
    virtual bool GetSamplerFilter(int stage, int* filter) const;
    virtual bool SetAddressMode(int stage, int u, int v);
    virtual bool GetAddressMode(int stage, int* u, int* v) const;
    virtual bool SetTexture(int stage, DxTexture* texture);

    virtual bool SetStreamSource(DxVertexBuffer* buffer) = 0;
    virtual bool SetIndices(DxIndexBuffer* buffer) = 0;
    virtual bool SetRenderTarget(DxSurface* surface) = 0;
    virtual bool SetDepthSurface(DxDepthSurface* surface) = 0;
    virtual bool SetVertexTweeningSource(DxVertexBuffer* first, DxVertexBuffer* second) = 0;
    // Clamped to 0..1.
    virtual void SetTweenFactor(float weight) = 0;

    virtual bool Init(void* unused) = 0;
    virtual void Shutdown() = 0;
    virtual void SetSize(int width, int height);
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual bool InScene() const = 0;

    // Factories: new empty resources with one reference the caller owns.
    virtual DxVertexBuffer* CreateVertexBuffer() = 0;
    virtual DxIndexBuffer* CreateIndexBuffer() = 0;
    virtual DxSurface* CreateSurface() = 0;
    virtual DxDepthSurface* CreateDepthSurface() = 0;
    virtual DxTexture* CreateTexture() = 0;
    virtual DxShaderProgram* CreateShaderProgram() { return nullptr; }
    virtual void GetRenderTargetFormats(int* surfaceFormat, int* depthFormat) const;

    // Non-virtual helpers.
    void GetSize(int* width, int* height) const;
    bool ResetTransform(int type) { return SetTransform(type, nullptr); }
    // World maps pixel (x, y) to clip space, y down, z 0; view and projection identity.
    void SetScreenSpaceTransforms(int width, int height);

    // Cached state.
    bool GetRenderState(int state) const;
    const Stage& GetStage(int stage) const { return stages_[stage]; }
    const LightRecord& GetLight(int light) const { return lights_[light]; }
    const FogRecord& GetFog() const { return fog_; }
    const float* GetAmbient() const { return ambient_; }
    const DxViewport& GetViewport() const { return viewport_; }
    const Caps& GetCaps() const { return caps_; }
    DxVertexBuffer* GetStreamSource() const { return stream_.Get(); }
    DxIndexBuffer* GetIndices() const { return indices_.Get(); }
    DxSurface* GetRenderTarget() const { return renderTarget_.Get(); }
    DxDepthSurface* GetDepthSurface() const { return depthSurface_.Get(); }

protected:
    bool ValidStage(int stage) const { return stage >= 0 && stage < caps_.textureUnits && stage < kMaxTextureStages; }
    bool ValidLight(int light) const { return light >= 0 && light < caps_.lights && light < kMaxLights; }
    static bool ValidState(int state) { return state >= 0 && state < kRenderStateCount; }
    void ResetStage(int stage);

    RefPtr<DxVertexBuffer> stream_;
    RefPtr<DxIndexBuffer> indices_;
    RefPtr<DxSurface> renderTarget_;
    RefPtr<DxDepthSurface> depthSurface_;
    Stage stages_[kMaxTextureStages];
    LightRecord lights_[kMaxLights];
    FogRecord fog_;
    float ambient_[4] = {0, 0, 0, 1};
    Caps caps_;
    unsigned char renderStates_[kRenderStateCount] = {};
    int blendSrc_ = kBlendSrcAlpha;
    int blendDst_ = kBlendInvSrcAlpha;
    int alphaFunc_ = kCmpGreater;
    float alphaRef_ = 0;
    int depthFunc_ = kCmpLessEqual;
    Matrix world_;
    Matrix view_;
    Matrix projection_;
    DxViewport viewport_;
    int width_ = 0;
    int height_ = 0;
};
