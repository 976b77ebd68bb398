#pragma once
#include <cstdint>
#include <vector>

#include "engine/device/dxdevice.h"

// The render device over the window's OpenGL ES 1.x context, which it
// shares with the 2-D display: after EndScene the context is left fit for
// 2-D drawing (every texture unit off, unit 0 active and client-active).
//
// Texture-stage settings are cached and sent at draw time, only for stages
// that changed. Vertex declarations become client arrays; skinning uses the
// matrix-palette extension and render targets the framebuffer-object one,
// when the extension string names them. Vertex tweening blends two sources
// on the processor into a kept copy.
class DxGlesDevice : public DxDevice {
public:
    DxGlesDevice();
    ~DxGlesDevice() override;

    void ReleaseAll() override;
    void Restore() override;

    bool SetAlphaFunc(int func, float ref) override;
    bool SetDepthFunc(int func) override;
    bool SetStencilFunc(int func, int ref, unsigned mask) override;
    bool SetStencilOp(int fail, int depthFail, int pass) override;
    bool SetBlendFunc(int src, int dst) override;
    bool Clear(int flags, const uint8_t color[4], float depth, int stencil) override;
    bool SetClipPlane(int plane, const ClipPlane& coefficients) override;
    bool EnableClipPlane(int plane, bool on) override;
    bool IsClipPlaneEnabled(int plane) const override;
    bool SetFog(const FogRecord* fog) override;
    bool SetLight(int light, const LightRecord* record) override;
    bool SetAmbient(const float color[4]) override;
    bool SetMaterial(const MaterialColors* colors) override;
    bool SetCullMode(int mode) override;
    bool SetViewport(const DxViewport* rect) override;
    bool SetShadeMode(int mode) override;
    bool GetShadeMode(int* mode) const override;
    bool SetDepthBias(float factor, float units) override;
    bool GetDepthBias(float* factor, float* units) const override;
    bool SetRenderState(int state, bool on) override;
    bool LightEnable(int light, bool on) override;
    bool GetLightEnable(int light) const override;
    bool SetTransform(int type, const Matrix* matrix) override;
    bool SetPaletteMatrix(int index, const Matrix& matrix) override;

    bool DrawPrimitive(int type, int startVertex, int count) override;
    bool DrawIndexedPrimitive(int type, int startIndex, int count) override;
    bool DrawPrimitiveUP(int type, const void* vertices, const VertexElement* declaration, int startVertex,
                         int count) override;
    bool DrawIndexedPrimitiveUP(int type, const void* vertices, const VertexElement* declaration, const void* indices,
                                bool indices32, int startIndex, int count) override;

    bool SetTexCoordIndex(int stage, int set) override;
    bool SetTextureTransform(int stage, const Matrix* matrix) override;

    bool SetStreamSource(DxVertexBuffer* buffer) override;
    bool SetIndices(DxIndexBuffer* buffer) override;
    bool SetRenderTarget(DxSurface* surface) override;
    bool SetDepthSurface(DxDepthSurface* surface) override;
    bool SetVertexTweeningSource(DxVertexBuffer* first, DxVertexBuffer* second) override;
    void SetTweenFactor(float weight) override;
    float GetTweenFactor() const { return tweenFactor_; }

    bool Init(void* unused) override;
    void Shutdown() override;
    bool BeginScene() override;
    void EndScene() override;
    bool InScene() const override { return inScene_; }

    DxVertexBuffer* CreateVertexBuffer() override;
    DxIndexBuffer* CreateIndexBuffer() override;
    DxSurface* CreateSurface() override;
    DxDepthSurface* CreateDepthSurface() override;
    DxTexture* CreateTexture() override;

    bool IsInitialised() const { return initialised_; }
    bool IsLost() const { return lost_; }
    unsigned GetWhiteTexture() const { return whiteTexture_; }
    unsigned GetFramebuffer() const { return framebuffer_; }
    // How many stage applications reached GL since start (for tests and benchmarks).
    uint64_t StageApplications() const { return stageApplications_; }

private:
    bool SendRenderState(int state, bool on);
    void SendFog();
    void LoadModelView();
    // glViewport (and the scissor for a rectangle) from the cached viewport.
    bool ApplyViewport(bool scissor);
    void TargetSize(int* w, int* h) const;

    // Client arrays from a declaration; base null = offsets into the bound buffer.
    bool ApplyDeclaration(const VertexElement* declaration, const uint8_t* base);
    void DisableClientArrays();
    // Client-array switches, skipped when the cache knows the state already
    // (only inside a scene, where no one else touches the arrays).
    void ClientArray(int slot, bool on);
    void TexCoordArray(int unit, bool on);
    void ClientActive(int unit);
    void ForgetClientArrays() { clientKnown_ = false; }
    // Which coordinate set each unit takes (-1 = none, the unit is off).
    void CurrentRouting(int routing[kMaxTextureStages]) const;
    void ApplyStages();
    void ApplyStage(int stage);
    bool BuildBlended();
    bool IndicesInRange(const void* indices, bool indices32, int count, long long vertexCount) const;

    unsigned whiteTexture_ = 0;
    unsigned framebuffer_ = 0;
    RefPtr<DxVertexBuffer> tweenFirst_;
    RefPtr<DxVertexBuffer> tweenSecond_;
    float tweenFactor_ = 0;
    std::vector<uint8_t> blended_;
    bool blendedValid_ = false;
    bool inScene_ = false;
    bool initialised_ = false;
    bool lost_ = false;
    bool viewportIsRect_ = false;
    int appliedRouting_[kMaxTextureStages] = {-2, -2, -2, -2, -2, -2, -2, -2};
    // Vertex, weight, matrix index, normal, colour; then texture coordinates per unit.
    bool clientArrays_[5 + kMaxTextureStages] = {};
    int clientActive_ = 0;
    bool clientKnown_ = false;
    uint64_t stageApplications_ = 0;
};
