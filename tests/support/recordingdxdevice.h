/*
 * Stands in for the render device in tests: a call made through the DxDevice interface becomes a
 * line of text, and the test reads the lines back. Lines pile up in calls_ in call order until
 * ClearCalls, and Count, Called and Text look at that one list. Beside the list the object keeps
 * the values its own getters answer from, such as light and clip plane switches, the depth bias
 * and the tween weight. Tests steer it through MutableCaps and FailDraws.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/device/dxdevice.h"

// A render device that draws nothing and records every call as one line
// ("SetRenderState 3 1", "DrawPrimitive 3 0 2"), for tests of engine code
// above the device. The base class's cached state is kept as the GL device
// keeps it, so getters answer as they would there. Resources live in memory.
//
//     RecordingDxDevice device;           // becomes DxDevice::Get()
//     device.Init(nullptr);
//     ... code under test ...
//     EXPECT_TRUE(device.Called("SetTexture 0"));
class RecordingDxDevice : public DxDevice {
public:
    RecordingDxDevice();
    ~RecordingDxDevice() override;

    // The reference is to the live list, so it grows with later calls and is emptied by
    // ClearCalls; copy it to compare before and after.
    const std::vector<std::string>& Calls() const { return calls_; }
    // Drops the lines only. Cached state and the FailDraws setting stay, so a getter answers after
    // this as it did before.
    void ClearCalls() { calls_.clear(); }
    // Lines that start with prefix.
    int Count(const std::string& prefix) const;
    // The match is on plain text, not on whole arguments: "DrawPrimitive 3 0 2" is also found in
    // "DrawPrimitive 3 0 24". Compare against Calls() where that matters.
    bool Called(const std::string& prefix) const { return Count(prefix) > 0; }
    // Every line joined by '\n'.
    std::string Text() const;
    // Gives write access to the base class's caps_, so a test can change what the device claims to
    // support before the code under test asks. The change leaves no line in the record.
    Caps& MutableCaps() { return caps_; }
    // Makes the next draw calls answer false (as a GL error would).
    void FailDraws(bool fail) { failDraws_ = fail; }

    void ReleaseAll() override;
    void Restore() override;
    bool SetAlphaFunc(int func, float ref) override;
    bool SetDepthFunc(int func) override;
    bool SetStencilFunc(int func, int ref, unsigned mask) override;
    bool SetStencilOp(int fail, int depthFail, int pass) override;
    bool SetBlendFunc(int src, int dst) override;
    // The 4 is not enforced, since an array parameter is a plain pointer in C++; the caller must
    // supply four bytes.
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
    bool SetTextureColorOp(int stage, int op, int arg1, int arg2) override;
    bool SetTextureAlphaOp(int stage, int op, int arg1, int arg2) override;
    bool SetTexCoordIndex(int stage, int set) override;
    bool SetTextureTransform(int stage, const Matrix* matrix) override;
    bool SetTextureFactor(int stage, const float color[4]) override;
    bool SetSamplerFilter(int stage, int filter) override;
    bool SetAddressMode(int stage, int u, int v) override;
    bool SetTexture(int stage, DxTexture* texture) override;
    bool SetStreamSource(DxVertexBuffer* buffer) override;
    bool SetIndices(DxIndexBuffer* buffer) override;
    bool SetRenderTarget(DxSurface* surface) override;
    bool SetDepthSurface(DxDepthSurface* surface) override;
    bool SetVertexTweeningSource(DxVertexBuffer* first, DxVertexBuffer* second) override;
    void SetTweenFactor(float weight) override;
    bool Init(void* unused) override;
    void Shutdown() override;
    void SetSize(int width, int height) override;
    bool BeginScene() override;
    void EndScene() override;
    bool InScene() const override { return inScene_; }
    DxVertexBuffer* CreateVertexBuffer() override;
    DxIndexBuffer* CreateIndexBuffer() override;
    DxSurface* CreateSurface() override;
    DxDepthSurface* CreateDepthSurface() override;
    DxTexture* CreateTexture() override;

    float GetTweenFactor() const { return tweenFactor_; }

private:
    // Takes finished text, so a line stays readable after the arguments it describes are gone. It
    // is not const, which is why const getters such as GetShadeMode add no line.
    void Record(const std::string& line) { calls_.push_back(line); }

    std::vector<std::string> calls_;
    bool inScene_ = false;
    bool initialised_ = false;
    bool failDraws_ = false;
    // Indexed by light number, 0 to kMaxLights - 1; all start off.
    bool lightOn_[kMaxLights] = {};
    bool clipOn_[kMaxClipPlanes] = {};
    float biasFactor_ = 0;
    float biasUnits_ = 0;
    float tweenFactor_ = 0;
    // Counted references, so the tweening buffers are not held by bare pointers that could outlive
    // them.
    RefPtr<DxVertexBuffer> tweenFirst_;
    RefPtr<DxVertexBuffer> tweenSecond_;
};
