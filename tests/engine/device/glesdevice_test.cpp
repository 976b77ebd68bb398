/*
 * Runs the OpenGL ES 1 device against a real headless context and checks it from three sides: what
 * its setters answer, what its cached getters return, and what GL itself reports or has drawn. The
 * fixture supplies the device, quads, one-texel textures and pixel reads. Transforms, lights and
 * render states reach GL when they are set, while texture stage settings wait for the next draw.
 * Several tests change GL directly to show what the device sends again and what it leaves alone.
 * The extension record is global, so a test that resets it must load it again.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "support/glesdevicefixture.h"

namespace {

// Starts at 0 because GL leaves the output alone when it does not know the name.
GLint Integer(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// The caller has to pass the number of values GL writes for this name, 4 for a viewport or scissor
// box; a smaller n would let GL write past the vector.
std::vector<GLint> Integers(GLenum name, int n)
{
    std::vector<GLint> v(n);
    glGetIntegerv(name, v.data());
    return v;
}

// Pixel-space world transform that keeps z (the screen-space one flattens it).
Matrix PixelsWithDepth(int w, int h)
{
    // Points are row vectors here, so the translation sits in the last row. For a width of 64, x =
    // 0 gives -1 and x = 64 gives 1. The y scale is negative, so y = 0 is the top edge.
    return Matrix(2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
}

// Three floats with no padding, 12 bytes. The buffer sizes below are written as a vertex count
// times 12 and depend on this.
struct PositionVertex {
    float x, y, z;
};

// The entry with usage 255 ends the list. With neither colours nor coordinates, draws that use it
// must leave those arrays switched off.
const VertexElement kPositionOnly[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};

using GlesDeviceStateTest = GlesDeviceTest;

TEST_F(GlesDeviceStateTest, InitFollowsTheContext)
{
    EXPECT_TRUE(device->IsInitialised());
    EXPECT_EQ(DxDevice::Get(), device.get());
    EXPECT_EQ(GetDepthConvention(), 1);
    const DxDevice::Caps& caps = device->GetCaps();
    EXPECT_GE(caps.textureUnits, 2);
    EXPECT_LE(caps.textureUnits, 8);
    EXPECT_GT(caps.maxTextureSize, 0);
    EXPECT_EQ(caps.lights, 8);
    // Mesa's GL ES 1 has no matrix palette (its entry-point lookup still
    // answers with stubs) and has framebuffer objects.
    const GlExtensions& x = GetGlExtensions();
    // The lookup returns an address even for a function the context does not support, so a
    // non-null pointer cannot serve as proof of an extension. That is why the record must hold
    // null for the same function just below.
    EXPECT_NE(HeadlessGL::ProcAddress("glCurrentPaletteMatrixOES"), nullptr) << "the lookup gives stubs";
    EXPECT_FALSE(x.matrixPalette);
    EXPECT_EQ(x.currentPaletteMatrix, nullptr);
    EXPECT_EQ(caps.paletteMatrices, 0);
    EXPECT_FALSE(device->SetPaletteMatrix(0, Matrix()));
    // Without the extension the state cannot be switched on, but switching it off agrees with how
    // things already are and succeeds.
    EXPECT_FALSE(device->SetRenderState(kRsMatrixPalette, true));
    EXPECT_TRUE(device->SetRenderState(kRsMatrixPalette, false));
    EXPECT_TRUE(x.HasFramebuffer());
    EXPECT_NE(device->GetFramebuffer(), 0u);
    EXPECT_NE(device->GetWhiteTexture(), 0u);
    EXPECT_NE(GetGlEntryPoint("glDrawTexiOES"), nullptr) << "fetched-only entry points are kept";
    EXPECT_EQ(GetGlEntryPoint("glClipPlanefIMG"), nullptr) << "absent extension";

    // Init's render states, and a default winding of clockwise fronts.
    const bool expected[kRenderStateCount] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0 /* switched off by the fixture */, 0, 0};
    // States 0, 1, 7 and 11 are expected on and the others off. A change to the defaults that Init
    // sets has to be made in the table as well.
    for (int s = 0; s < kRenderStateCount; ++s)
        EXPECT_EQ(device->GetRenderState(s), expected[s]) << "state " << s;
    // GL itself starts with counter-clockwise fronts, so reading clockwise here shows that Init
    // really sent its own default.
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(device->SetCullMode(2));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    // GL scales normals along with the model-view matrix. Normalising them keeps the shading right
    // under a scaled world matrix.
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(device->Init(nullptr)) << "a second Init answers true at once";
    int mode = 0;
    EXPECT_TRUE(device->GetShadeMode(&mode));
    EXPECT_EQ(mode, kShadeGouraud);
    // These calls have no support in this device and say so by returning false or null. Clip
    // planes can still be enabled and disabled by number, as a later test does.
    EXPECT_FALSE(device->SetShadeMode(kShadeFlat));
    EXPECT_FALSE(device->SetClipPlane(0, ClipPlane{1, 0, 0, 0}));
    EXPECT_EQ(device->CreateShaderProgram(), nullptr);
}

TEST_F(GlesDeviceStateTest, MatricesGoToGlUntransposed)
{
    // Row-major storage with row vectors has the same memory layout as GL's column-major storage
    // with column vectors, so the 16 floats go over as they are and the translation stays in
    // elements 12 to 14.
    const Matrix world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    const Matrix view(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1);
    ASSERT_TRUE(device->SetTransform(kTsWorld, &world));
    ASSERT_TRUE(device->SetTransform(kTsView, &view));
    Matrix expected;
    // The result is the middle argument. The order matters: world then view takes the translation
    // (5, 6, 7) to (-6, 5, 17), while the reverse order would give (5, 6, 17).
    MatrixMultiply(world, expected, view);
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(gl[i], expected.Data()[i]) << "modelview = world x view, element " << i;
    Matrix projection;
    projection.PerspectiveFov(1.0f, 1.5f, 1, 100);
    ASSERT_TRUE(device->SetTransform(kTsProjection, &projection));
    glGetFloatv(GL_PROJECTION_MATRIX, gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(gl[i], projection.Data()[i]) << "projection element " << i;
    Matrix cached;
    device->GetTransform(kTsProjection, &cached);
    EXPECT_EQ(cached, projection);

    // A NaN matrix is refused and changes nothing.
    Matrix bad = world;
    // One bad element is enough. The matrix has to be checked before the cache is written, or the
    // getter would return a matrix that GL never received.
    bad(2, 1) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(device->SetTransform(kTsWorld, &bad));
    EXPECT_FALSE(device->SetTextureTransform(0, &bad));
    device->GetTransform(kTsWorld, &cached);
    EXPECT_EQ(cached, world);
    EXPECT_FALSE(device->SetTransform(3, &world));
    EXPECT_TRUE(device->ResetTransform(kTsWorld));
    device->GetTransform(kTsWorld, &cached);
    EXPECT_EQ(cached, Matrix());
}

TEST_F(GlesDeviceStateTest, DirectionalLightPositionAndShading)
{
    // GL transforms a light position by the model-view matrix in force when the light is set. The
    // scale of 2 is there to show up: with this world still applied, the y component read back
    // would be 2 and not 1.
    const Matrix world(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 3, 3, 1);
    ASSERT_TRUE(device->SetTransform(kTsWorld, &world));
    LightRecord light;
    light.type = 0;
    light.direction[0] = 0;
    light.direction[1] = -1;
    light.direction[2] = 0;
    ASSERT_TRUE(device->SetLight(0, &light));
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    // A directional light is sent as the reversed direction with w = 0, so (0, -1, 0) becomes (0,
    // 1, 0, 0), which points towards the light.
    EXPECT_FLOAT_EQ(position[0], 0);
    EXPECT_FLOAT_EQ(position[1], 1);
    EXPECT_FLOAT_EQ(position[2], 0);
    EXPECT_FLOAT_EQ(position[3], 0);
    // The light was sent under the view alone; the model-view matrix is put
    // back and the cached world still matches it.
    Matrix cached;
    device->GetTransform(kTsWorld, &cached);
    EXPECT_EQ(cached, world);
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    EXPECT_FLOAT_EQ(gl[12], 3);
    EXPECT_FLOAT_EQ(gl[0], 2);

    // Shade by N.L: white light and material, no ambient.
    ASSERT_TRUE(device->SetTransform(kTsWorld, nullptr));
    ASSERT_TRUE(device->SetRenderState(kRsLighting, true));
    ASSERT_TRUE(device->LightEnable(0, true));
    EXPECT_TRUE(device->GetLightEnable(0));
    MaterialColors material;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 0;
    ASSERT_TRUE(device->SetMaterial(&material));
    struct LitVertex {
        float x, y, z, nx, ny, nz;
    };
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {kUsageNormal, kTypeFloat3}, {255, 0}};
    const float c = std::cos(3.14159265f / 3);  // 60 degrees from the light: N.L = 0.5
    const float s = std::sin(3.14159265f / 3);
    // One array holds two strips of four vertices, drawn from start 0 and start 4. The left half
    // faces the light and comes out at 255; the right half is tilted by 60 degrees and comes out
    // at about 128. Pixels 16 and 48 lie in the middle of the halves.
    const LitVertex quad[] = {{-1, 1, 0, 0, 1, 0},   {0, 1, 0, 0, 1, 0},   {-1, -1, 0, 0, 1, 0}, {0, -1, 0, 0, 1, 0},
                              {0, 1, 0, 0, c, s},    {1, 1, 0, 0, c, s},   {0, -1, 0, 0, c, s},  {1, -1, 0, 0, c, s}};
    ASSERT_TRUE(device->DrawPrimitiveUP(kPtTriangleStrip, quad, decl, 0, 2));
    ASSERT_TRUE(device->DrawPrimitiveUP(kPtTriangleStrip, quad, decl, 4, 2));
    EXPECT_TRUE(Near(Pixel(16, 32), 255, 255, 255, 255)) << std::hex << Pixel(16, 32);
    EXPECT_TRUE(Near(Pixel(48, 32), 128, 128, 128, 255, 3)) << std::hex << Pixel(48, 32);

    EXPECT_TRUE(device->LightEnable(2, true));
    EXPECT_TRUE(device->LightEnable(2, false));
    EXPECT_FALSE(device->GetLightEnable(2));
    // Checked in GL as well as in the cached answer, as the two could drift apart.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
}

class GlesDeviceDepthTest : public GlesDeviceTest {
protected:
    // Asks for a 24-bit depth buffer, which the state tests above do without.
    GlesDeviceDepthTest() : GlesDeviceTest(64, 64, 24) {}
};

TEST_F(GlesDeviceDepthTest, DepthOffStillWritesDepth)
{
    ASSERT_GE(gl.DepthBits(), 24);
    const Matrix world = PixelsWithDepth(64, 64);
    ASSERT_TRUE(device->SetTransform(kTsWorld, &world));
    ASSERT_TRUE(device->SetRenderState(kRsDepthTest, false));
    // GL writes no depth while its depth test is disabled. To draw without testing and still
    // record depth, the device keeps the test enabled and makes it pass with GL_ALWAYS.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "state 0 never disables the test";
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0xFF0000FFu, 0.3f)));
    // A second quad behind the first: drawn with the test off...
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 32, 64, 0x0000FFFFu, 0.9f)));
    EXPECT_TRUE(Near(Pixel(10, 10), 0, 0, 255, 255));
    // ...and refused with it on, because the first one wrote its depth.
    ASSERT_TRUE(device->SetRenderState(kRsDepthTest, true));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
    // Uses the right half, where the first quad's depth of 0.3 still stands and 0.6 lies behind
    // it. On the left half the second quad left 0.9, and this quad would have passed there.
    ASSERT_TRUE(DrawQuad(Quad(32, 0, 64, 64, 0x00FF00FFu, 0.6f)));
    EXPECT_TRUE(Near(Pixel(50, 10), 255, 0, 0, 255)) << std::hex << Pixel(50, 10);
    // A depth function set while the test is off waits for it.
    ASSERT_TRUE(device->SetRenderState(kRsDepthTest, false));
    ASSERT_TRUE(device->SetDepthFunc(kCmpLess));
    // The new function is cached but held back, because sending it now would bring testing back
    // while the state says it is off. Switching the state on then sends the cached function.
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
    ASSERT_TRUE(device->SetRenderState(kRsDepthTest, true));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    int func = 0;
    device->GetDepthFunc(&func);
    EXPECT_EQ(func, kCmpLess);
    ASSERT_TRUE(device->SetDepthFunc(kCmpLessEqual));
}

TEST_F(GlesDeviceStateTest, LinearFogAtAKnownDepth)
{
    const Matrix world = PixelsWithDepth(64, 64);
    ASSERT_TRUE(device->SetTransform(kTsWorld, &world));
    // Linear fog weighs the fragment by (end - depth) / (end - start), here (1 - 0.5) / 1 = 0.5.
    // Half red and half blue gives 128, 0, 127, and the fragment's alpha stays at 255.
    FogRecord fog;
    fog.mode = kFogLinear;
    fog.color[0] = 0;
    fog.color[1] = 0;
    fog.color[2] = 1;
    fog.color[3] = 1;
    fog.start = 0;
    fog.end = 1;
    ASSERT_TRUE(device->SetFog(&fog));
    ASSERT_TRUE(device->SetRenderState(kRsFog, true));
    // Eye depth 0.5 between start 0 and end 1: half fog.
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0xFF0000FFu, 0.5f)));
    EXPECT_TRUE(Near(Pixel(20, 20), 128, 0, 127, 255, 3)) << std::hex << Pixel(20, 20);
    EXPECT_EQ(device->GetFog().end, 1);

    // A copy with one wrong field shows that the mode is checked before anything is stored: the
    // cached record still says linear afterwards.
    FogRecord bad = fog;
    bad.mode = 3;
    EXPECT_FALSE(device->SetFog(&bad));
    EXPECT_FALSE(device->SetFog(nullptr));
    EXPECT_EQ(device->GetFog().mode, kFogLinear);
}

class GlesDeviceViewportTest : public GlesDeviceTest {
protected:
    // Width and height differ and are much larger than the box, so a mix-up of the axes or a
    // missing flip shows in the numbers.
    GlesDeviceViewportTest() : GlesDeviceTest(800, 600, 0) {}
};

TEST_F(GlesDeviceViewportTest, RectangleDrawsOnlyThatBox)
{
    // Kept for comparison, since SetViewport switches GL's scissor test itself without going
    // through the cached render state.
    const bool scissorByte = device->GetRenderState(kRsScissor);
    const DxViewport rect{100, 50, 300, 250};
    ASSERT_TRUE(device->SetViewport(&rect));
    // The rectangle gives left, top, right and bottom from the top left corner, while GL counts
    // from the bottom left. The lower edge at 250 therefore becomes y = 600 - 250 = 350, and the
    // size is 200 by 200.
    EXPECT_EQ(Integers(GL_VIEWPORT, 4), (std::vector<GLint>{100, 350, 200, 200}));
    EXPECT_EQ(Integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{100, 350, 200, 200}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(device->GetRenderState(kRsScissor), scissorByte) << "the state byte is not touched";

    // A quad far larger than clip space: only the box is drawn.
    const std::vector<Vertex> quad = {{-3, -3, 0, 255, 255, 255, 255, 0, 0},
                                      {3, -3, 0, 255, 255, 255, 255, 0, 0},
                                      {-3, 3, 0, 255, 255, 255, 255, 0, 0},
                                      {3, 3, 0, 255, 255, 255, 255, 0, 0}};
    ASSERT_TRUE(DrawQuad(quad));
    struct Probe {
        int x, y;
        bool lit;
    };
    // Left and top belong to the box, right and bottom do not: pixel 299 is lit and 300 is not.
    // The misses lie just outside each of the four sides.
    const Probe probes[] = {{100, 50, true},  {299, 249, true}, {200, 150, true}, {99, 150, false},
                            {300, 150, false}, {200, 49, false}, {200, 250, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(Channel(Pixel(p.x, p.y), 0) == 255, p.lit) << p.x << "," << p.y;

    // Null stands for the full 800 by 600 area and switches the scissor test off again.
    ASSERT_TRUE(device->SetViewport(nullptr));
    EXPECT_EQ(Integers(GL_VIEWPORT, 4), (std::vector<GLint>{0, 0, 800, 600}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(device->GetRenderState(kRsScissor), scissorByte);

    // Left is greater than right, so the call is refused and the viewport set just before stays in
    // force.
    const DxViewport inverted{300, 50, 100, 250};
    EXPECT_FALSE(device->SetViewport(&inverted));
    EXPECT_EQ(device->GetViewport().right, 800);
}

TEST_F(GlesDeviceStateTest, DrawRangesFollowThePrimitiveCounts)
{
    // The vertices can all be zero, because the test looks at whether a draw is accepted and not
    // at what appears.
    std::vector<PositionVertex> vertices(9, PositionVertex{0, 0, 0});
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    ASSERT_TRUE(vb->Create(vertices.data(), 9 * 12, kPositionOnly, false));
    ASSERT_TRUE(device->SetStreamSource(vb.Get()));
    EXPECT_FALSE(device->DrawPrimitive(kPtTriangleList, 4, 2)) << "needs vertices 4..9 of 0..8";
    EXPECT_TRUE(device->DrawPrimitive(kPtTriangleList, 3, 2));

    struct Case {
        int type, start, count;
        bool ok;
    };
    // Nine vertices: 4 strip primitives use 6, line strip 5, points 4.
    const Case cases[] = {
        {kPtTriangleStrip, 3, 4, true},  {kPtTriangleStrip, 4, 4, false}, {kPtLineStrip, 4, 4, true},
        {kPtLineStrip, 5, 4, false},     {kPtPointList, 5, 4, true},      {kPtPointList, 6, 4, false},
        {kPtTriangleFan, 0, 7, true},    {kPtLineList, 0, 5, false},      {6, 0, 1, false},
        {kPtTriangleList, 0, 0, false},  {kPtTriangleList, -1, 1, false}, {kPtTriangleList, 0, 0x7FFFFFFF, false},
    };
    // A draw is accepted when start plus the vertices needed is at most 9. A strip of 4 from 3
    // ends at 9 and passes; from 4 it would need 10. A count of 0 and a negative start are
    // refused, and the huge count must not wrap around into a small number.
    for (const Case& c : cases)
        EXPECT_EQ(device->DrawPrimitive(c.type, c.start, c.count), c.ok)
            << "type " << c.type << " start " << c.start << " count " << c.count;
}

TEST_F(GlesDeviceStateTest, IndexedDrawsCheckTheirRanges)
{
    std::vector<PositionVertex> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    ASSERT_TRUE(vb->Create(vertices.data(), 4 * 12, kPositionOnly, false));
    // The first two triangles stay within the four vertices. The third uses index 9, so it lies
    // inside the index buffer but points outside the vertex buffer, which only a look at the index
    // values can find.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3, 0, 1, 9};
    auto ib = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    ASSERT_TRUE(ib->Create(indices, sizeof indices, 0, false));
    EXPECT_FALSE(device->DrawIndexedPrimitive(kPtTriangleList, 0, 1)) << "no stream yet";
    ASSERT_TRUE(device->SetStreamSource(vb.Get()));
    ASSERT_TRUE(device->SetIndices(ib.Get()));
    EXPECT_TRUE(device->DrawIndexedPrimitive(kPtTriangleList, 0, 2));
    EXPECT_FALSE(device->DrawIndexedPrimitive(kPtTriangleList, 6, 1)) << "index 9 is past the 4 vertices";
    // Two triangles from index 4 need indices 4 to 9, and the buffer has 0 to 8.
    EXPECT_FALSE(device->DrawIndexedPrimitive(kPtTriangleList, 4, 2)) << "past the index buffer";

    // 32-bit indices: GL_OES_element_index_uint is in Mesa's string.
    ASSERT_TRUE(GetGlExtensions().elementIndexUint);
    const uint32_t wide[] = {0, 1, 2, 2, 1, 3};
    auto ib32 = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    ASSERT_TRUE(ib32->Create(wide, sizeof wide, 1, false));
    ASSERT_TRUE(device->SetIndices(ib32.Get()));
    EXPECT_TRUE(device->DrawIndexedPrimitive(kPtTriangleList, 0, 2));
    EXPECT_TRUE(device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices.data(), kPositionOnly, wide, true, 0, 2));
    EXPECT_FALSE(device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices.data(), kPositionOnly, nullptr, true, 0, 2));

    // A driver whose string lacks the extension: 32-bit indices are refused.
    ResetGlExtensions();
    auto refused = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    EXPECT_FALSE(refused->Create(wide, sizeof wide, 1, false));
    // The 32-bit buffer set earlier is still the current one. The draw has to check for the
    // extension again, as a check at creation alone would let this buffer through.
    EXPECT_FALSE(device->DrawIndexedPrimitive(kPtTriangleList, 0, 2));
    EXPECT_FALSE(device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices.data(), kPositionOnly, wide, true, 0, 2));
    EXPECT_TRUE(device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices.data(), kPositionOnly, indices, false, 0, 2));
    // Puts the global extension record back, so that tests that run later in this process see the
    // real context.
    LoadGlExtensions(&HeadlessGL::ProcAddress);
}

TEST_F(GlesDeviceStateTest, TweenFactorAndSources)
{
    device->SetTweenFactor(-0.5f);
    EXPECT_EQ(device->GetTweenFactor(), 0);
    device->SetTweenFactor(2);
    EXPECT_EQ(device->GetTweenFactor(), 1);
    // NaN compares false with both limits, so it needs an answer of its own and ends up as 0.
    device->SetTweenFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(device->GetTweenFactor(), 0);

    // Two quads, 32 pixels apart; halfway between them at 0.5.
    ScreenSpace();
    // Makes a quad 16 pixels wide, starting at x0 and covering rows 16 to 48, in a buffer of its
    // own so that it can serve as either tween source.
    auto makeQuad = [&](float x0) {
        const PositionVertex q[] = {{x0, 16, 0}, {x0 + 16, 16, 0}, {x0, 48, 0}, {x0 + 16, 48, 0}};
        auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
        EXPECT_TRUE(vb->Create(q, sizeof q, kPositionOnly, false));
        return vb;
    };
    auto a = makeQuad(0);
    auto b = makeQuad(32);
    // The sources come as a pair: one without the other is refused, while two nulls, as at the end
    // of this test, take them away.
    EXPECT_FALSE(device->SetVertexTweeningSource(a.Get(), nullptr));
    ASSERT_TRUE(device->SetVertexTweeningSource(a.Get(), b.Get()));
    // Halfway between x = 0 and x = 32 the quad covers 16 to 32. Pixel 24 is inside it, while 8
    // and 40 would be lit only if one of the sources were drawn unblended.
    device->SetTweenFactor(0.5f);
    ASSERT_TRUE(device->SetRenderState(kRsVertexTween, true));
    ASSERT_TRUE(device->SetStreamSource(a.Get()));
    ASSERT_TRUE(device->DrawPrimitive(kPtTriangleStrip, 0, 2));
    EXPECT_EQ(Channel(Pixel(24, 32), 0), 255) << "halfway";
    EXPECT_EQ(Channel(Pixel(8, 32), 0), 0);
    EXPECT_EQ(Channel(Pixel(40, 32), 0), 0);

    // A source of another size falls back to the plain stream.
    std::vector<PositionVertex> six(6, PositionVertex{0, 0, 0});
    auto odd = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    ASSERT_TRUE(odd->Create(six.data(), 6 * 12, kPositionOnly, false));
    // The setter accepts a pair of different sizes, 4 and 6 vertices. The mismatch is handled at
    // the draw, which then uses the stream alone and lights pixel 8.
    ASSERT_TRUE(device->SetVertexTweeningSource(a.Get(), odd.Get()));
    // Needed because the tweened quad left pixel 24 lit, and that pixel must be dark for the check
    // below.
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(device->DrawPrimitive(kPtTriangleStrip, 0, 2));
    EXPECT_EQ(Channel(Pixel(8, 32), 0), 255);
    EXPECT_EQ(Channel(Pixel(24, 32), 0), 0);
    ASSERT_TRUE(device->SetVertexTweeningSource(nullptr, nullptr));
}

TEST_F(GlesDeviceStateTest, StageSettingsReachGlOnlyAtDrawAndOnlyWhenChanged)
{
    ScreenSpace();
    auto red = Texel(255, 0, 0, 255);
    ASSERT_TRUE(device->SetTexture(0, red.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopModulate2x, kTaTexture, kTaDiffuse));
    // Texture environment queries answer for the active unit, so the test selects unit 0 itself
    // before asking and does not rely on where the device left it.
    glActiveTexture(GL_TEXTURE0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_NE(mode, GL_COMBINE) << "nothing is sent before a draw";

    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x808080FFu)));
    // The vertex red is 128 of 255, so doubling it gives 256, which is clamped to 255. A plain
    // product would have left 128.
    EXPECT_TRUE(Near(Pixel(5, 5), 255, 0, 0, 255)) << std::hex << Pixel(5, 5);
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE);

    // Unchanged stages are not sent again: a value changed behind the
    // device's back survives the next draw.
    const uint64_t applied = device->StageApplications();
    // Plants a scale of 1 where the device had sent 2. If the next draw sent the stage again, the
    // 2 would come back.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x808080FFu)));
    EXPECT_EQ(device->StageApplications(), applied);
    GLfloat scale = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f);
    // A setter marks the stage again.
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopModulate2x, kTaTexture, kTaDiffuse));
    // The setter was given the values the stage already had, and the scale still returns to 2.
    // Setting marks the stage for sending without comparing old and new.
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x808080FFu)));
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 2.0f);
}

TEST_F(GlesDeviceStateTest, BeginSceneDisablesEveryStage)
{
    ScreenSpace();
    auto red = Texel(255, 0, 0, 255);
    ASSERT_TRUE(device->SetTexture(0, red.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x00FF00FFu)));
    EXPECT_TRUE(Near(Pixel(5, 5), 255, 0, 0, 255));
    // The stage set up above must not carry over into the scene: the cached operation of each unit
    // becomes disabled and GL's texturing is switched off with it.
    ASSERT_TRUE(device->BeginScene());
    EXPECT_TRUE(device->InScene());
    for (int i = 0; i < device->GetCaps().textureUnits; ++i) {
        int op = -1;
        EXPECT_TRUE(device->GetTextureColorOp(i, &op, nullptr, nullptr));
        EXPECT_EQ(op, kTopDisable) << "stage " << i;
        glActiveTexture(GL_TEXTURE0 + i);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << i;
    }
    ScreenSpace();
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x00FF00FFu)));
    EXPECT_TRUE(Near(Pixel(5, 5), 0, 255, 0, 255)) << "untextured";
    device->EndScene();
    EXPECT_FALSE(device->InScene());
}

TEST_F(GlesDeviceStateTest, CoordinatesGoToEveryUnitSelectingTheSet)
{
    ScreenSpace();
    auto white = Texel(255, 255, 255, 255);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(device->SetTexture(i, white.Get()));
        ASSERT_TRUE(device->SetTextureColorOp(i, kTopModulate, kTaTexture, kTaCurrent));
    }
    // The quad brings one set of coordinates. Units 1 and 2 have to be pointed at set 0, or they
    // would look for sets that the vertices do not have.
    ASSERT_TRUE(device->SetTexCoordIndex(1, 0));
    EXPECT_FALSE(device->SetTexCoordIndex(2, 9)) << "a set above 7";
    ASSERT_TRUE(device->SetTexCoordIndex(2, 0));
    ASSERT_TRUE(device->SetTextureColorOp(3, kTopDisable, 0, 0));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    // Coordinate arrays belong to the client unit, so the unit has to be selected before asking.
    // Unit 0 is selected again afterwards, which the last check of this test also depends on.
    auto coordArray = [](int unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        const bool on = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        return on;
    };
    EXPECT_TRUE(coordArray(0));
    EXPECT_TRUE(coordArray(1));
    EXPECT_TRUE(coordArray(2));
    EXPECT_FALSE(coordArray(3));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));

    // Stage 1 off: the walk stops there, so unit 2 gets nothing.
    ASSERT_TRUE(device->SetTextureColorOp(1, kTopDisable, 0, 0));
    // A declaration without colours switches the colour array off.
    const PositionVertex q[] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}};
    ASSERT_TRUE(device->DrawPrimitiveUP(kPtTriangleStrip, q, kPositionOnly, 0, 2));
    EXPECT_FALSE(coordArray(0)) << "the declaration names no coordinates";
    EXPECT_FALSE(coordArray(2));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // Coordinates are back in the declaration, so unit 0 gets them again. Units 1 and 2 stay off
    // because of the disabled stage, not because the vertices lack data.
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(coordArray(0));
    EXPECT_FALSE(coordArray(1));
    EXPECT_FALSE(coordArray(2));
    EXPECT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_F(GlesDeviceStateTest, PendingGlErrorsAreNotBlamedOnTheNextSetter)
{
    // An error left by someone else (here a query only the palette
    // extension knows) must not fail the next checked call.
    GLint v = 0;
    glGetIntegerv(GL_MAX_PALETTE_MATRICES_OES, &v);
    // An unknown name leaves an error pending in GL until somebody reads it. A checked call reads
    // the error state afterwards, so it must clear old errors first. The error is planted again
    // before later calls, since a checked call uses it up.
    glEnable(0x7FFF);
    EXPECT_TRUE(device->SetRenderState(kRsAlphaBlend, true));
    EXPECT_TRUE(device->GetRenderState(kRsAlphaBlend));
    glEnable(0x7FFF);
    EXPECT_TRUE(device->SetBlendFunc(kBlendOne, kBlendZero));
    int src = 0, dst = 0;
    device->GetBlendFunc(&src, &dst);
    EXPECT_EQ(src, kBlendOne);
    EXPECT_EQ(dst, kBlendZero);
    glEnable(0x7FFF);
    EXPECT_TRUE(device->SetAlphaFunc(kCmpGreaterEqual, 0.25f));
    int func = 0;
    float ref = 0;
    device->GetAlphaFunc(&func, &ref);
    EXPECT_EQ(func, kCmpGreaterEqual);
    EXPECT_EQ(ref, 0.25f);
    glEnable(0x7FFF);
    ScreenSpace();
    EXPECT_TRUE(DrawQuad(Quad(0, 0, 8, 8)));
}

TEST_F(GlesDeviceStateTest, EndSceneHandsUnitZeroBack)
{
    ASSERT_TRUE(device->BeginScene());
    ScreenSpace();
    auto white = Texel(255, 255, 255, 255);
    ASSERT_TRUE(device->SetTexture(0, white.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopModulate, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(device->SetTexture(1, white.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(1, kTopModulate, kTaTexture, kTaCurrent));
    ASSERT_TRUE(device->SetTexCoordIndex(1, 0));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    // Each unit has its own texture matrix, so this call has to select unit 1 and leaves it
    // selected. That gives EndScene something to put back, as the next line confirms.
    ASSERT_TRUE(device->SetTextureTransform(1, nullptr));
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1) << "the device walked to unit 1";
    device->EndScene();
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    // Both selectors move together, because the enable and the binding follow the active unit
    // while the coordinate array follows the client unit.
    for (int u = 0; u < device->GetCaps().textureUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glClientActiveTexture(GL_TEXTURE0 + u);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << u;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << u;
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0) << u;
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

TEST_F(GlesDeviceStateTest, ReleaseAndRestoreBringCachedStateBack)
{
    ASSERT_TRUE(device->SetRenderState(kRsAlphaBlend, true));
    ASSERT_TRUE(device->SetRenderState(kRsFog, true));
    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1};
    ASSERT_TRUE(device->SetAmbient(ambient));
    auto red = Texel(255, 0, 0, 255);
    ASSERT_TRUE(device->SetTexture(0, red.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopModulate4x, kTaTexture, kTaDiffuse));
    // From here until Restore the device counts as lost: the white texture is gone, and BeginScene
    // and draws refuse.
    device->ReleaseAll();
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(device->GetWhiteTexture(), 0u);
    // Lost: nothing draws.
    EXPECT_FALSE(DrawQuad(Quad(0, 0, 8, 8)));
    EXPECT_FALSE(device->BeginScene());
    // The context has not really gone away in this test, so its state is spoiled by hand. Only
    // then do the checks below prove that Restore sends the cached states again.
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    device->Restore();
    EXPECT_FALSE(device->IsLost());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLfloat sent[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, sent);
    EXPECT_EQ(sent[1], 0.5f);
    // Texture stages are the exception to the restoring: they come back with the default operation
    // and no texture, so a caller has to set them up again.
    int op = -1;
    EXPECT_TRUE(device->GetTextureColorOp(0, &op, nullptr, nullptr));
    EXPECT_EQ(op, kTopDefault);
    EXPECT_EQ(device->GetStage(0).texture.Get(), nullptr);
    EXPECT_NE(device->GetWhiteTexture(), 0u);
    ASSERT_TRUE(device->SetViewport(nullptr));
}

TEST_F(GlesDeviceStateTest, ShutdownAndInitAgainRegisterTheDevice)
{
    // Shutting down also takes the device out of the resource registry, and the next Init has to
    // enter it again at the front.
    device->Shutdown();
    EXPECT_FALSE(device->IsInitialised());
    EXPECT_EQ(DeviceResource::RegisteredCount(), 0);
    ASSERT_TRUE(device->Init(nullptr));
    EXPECT_EQ(DeviceResource::RegisteredAt(0), device.get());
    // Comes before the null viewport, which stands for the full area and so needs the size to be
    // known.
    device->SetSize(width_, height_);
    ASSERT_TRUE(device->SetViewport(nullptr));
}

TEST_F(GlesDeviceStateTest, BadNumbersAreRefused)
{
    LightRecord light;
    EXPECT_FALSE(device->SetLight(8, &light));
    EXPECT_FALSE(device->SetLight(-1, &light));
    EXPECT_FALSE(device->SetLight(0, nullptr));
    light.type = 3;
    EXPECT_FALSE(device->SetLight(0, &light));
    EXPECT_FALSE(device->LightEnable(8, true));
    EXPECT_FALSE(device->GetLightEnable(-1));
    EXPECT_FALSE(device->EnableClipPlane(6, true));
    EXPECT_FALSE(device->EnableClipPlane(-1, true));
    EXPECT_FALSE(device->IsClipPlaneEnabled(6));
    // Plane 5 is the last one accepted, as 6 was refused just above.
    EXPECT_TRUE(device->EnableClipPlane(5, true));
    EXPECT_TRUE(device->IsClipPlaneEnabled(5));
    EXPECT_TRUE(device->EnableClipPlane(5, false));
    // The number of units depends on the context, so the first invalid index is taken from the
    // capabilities and not written as a constant.
    const int units = device->GetCaps().textureUnits;
    EXPECT_FALSE(device->SetTextureColorOp(units, kTopModulate, 0, 0));
    EXPECT_FALSE(device->SetTextureAlphaOp(-1, kTopModulate, 0, 0));
    EXPECT_FALSE(device->SetTexture(units, nullptr));
    EXPECT_FALSE(device->SetSamplerFilter(units, 0));
    EXPECT_FALSE(device->SetAddressMode(units, 0, 0));
    EXPECT_FALSE(device->SetTexCoordIndex(units, 0));
    EXPECT_FALSE(device->SetTextureTransform(units, nullptr));
    const float white[4] = {1, 1, 1, 1};
    EXPECT_FALSE(device->SetTextureFactor(units, white));
    EXPECT_FALSE(device->SetRenderState(15, true));
    EXPECT_FALSE(device->SetRenderState(-1, true));
    EXPECT_FALSE(device->SetAlphaFunc(8, 0));
    EXPECT_FALSE(device->SetDepthFunc(-1));
    EXPECT_FALSE(device->SetBlendFunc(10, 0));
    EXPECT_FALSE(device->SetStencilOp(6, 0, 0));
    EXPECT_FALSE(device->SetStencilFunc(9, 0, 0xFF));
    EXPECT_FALSE(device->SetAmbient(nullptr));
    EXPECT_FALSE(device->SetMaterial(nullptr));
    EXPECT_FALSE(device->Clear(kClearTarget, nullptr, 1, 0));

    // Declarations with unknown types or usages draw nothing.
    ScreenSpace();
    // Enough memory for three vertices of each declaration below, so the refusals come from the
    // declarations and not from the amount of data.
    const float data[64] = {};
    const VertexElement badType[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, 8}, {255, 0}};
    const VertexElement usage5[] = {{kUsagePosition, kTypeFloat3}, {5, kTypeFloat2}, {255, 0}};
    const VertexElement usage6[] = {{kUsagePosition, kTypeFloat3}, {6, kTypeFloat2}, {255, 0}};
    EXPECT_FALSE(device->DrawPrimitiveUP(kPtTriangleList, data, badType, 0, 1));
    EXPECT_FALSE(device->DrawPrimitiveUP(kPtTriangleList, data, usage5, 0, 1));
    EXPECT_FALSE(device->DrawPrimitiveUP(kPtTriangleList, data, usage6, 0, 1));
    EXPECT_FALSE(device->DrawPrimitiveUP(kPtTriangleList, nullptr, kPositionOnly, 0, 1));
    EXPECT_FALSE(device->DrawPrimitiveUP(kPtTriangleList, data, nullptr, 0, 1));
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    // A buffer can be created with a declaration the device cannot draw. The refusal comes when it
    // is set as the stream, and the draw after that finds no stream to use.
    ASSERT_TRUE(vb->Create(data, sizeof data, badType, false));
    EXPECT_FALSE(device->SetStreamSource(vb.Get()));
    EXPECT_FALSE(device->DrawPrimitive(kPtTriangleList, 0, 1));
    auto empty = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    EXPECT_FALSE(device->SetStreamSource(empty.Get())) << "never created";
    // Null is a valid way to take the stream away, unlike a buffer that has no contents.
    EXPECT_TRUE(device->SetStreamSource(nullptr));
    EXPECT_EQ(Channel(Pixel(5, 5), 0), 0) << "nothing was drawn";
}

TEST_F(GlesDeviceStateTest, RenderTargetTextureIsDrawnInto)
{
    auto texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    ASSERT_TRUE(texture->Create(16, 16, 1, kFmtRGBA8, kUsageRenderTarget));
    // GetSurface hands over a reference that the caller must release, so it is adopted here and
    // not counted a second time.
    auto surface = RefPtr<DxSurface>::Adopt(texture->GetSurface(0));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetWidth(), 16);
    ASSERT_TRUE(device->SetRenderTarget(surface.Get()));
    EXPECT_TRUE(device->SetRenderTarget(surface.Get())) << "the same surface again";
    // A null viewport follows the current render target, now 16 by 16. It has to be set again
    // after each change of target, or the old size would stay in force.
    ASSERT_TRUE(device->SetViewport(nullptr));
    EXPECT_EQ(Integers(GL_VIEWPORT, 4), (std::vector<GLint>{0, 0, 16, 16}));
    ClearTo(255, 0, 0, 255);
    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    ASSERT_TRUE(device->SetViewport(nullptr));
    ScreenSpace();
    ASSERT_TRUE(device->SetTexture(0, texture.Get()));
    // Selecting the texture ignores the green of the vertices, so red pixels can only come from
    // what was cleared into the texture.
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, 0x00FF00FFu)));
    EXPECT_TRUE(Near(Pixel(30, 30), 255, 0, 0, 255)) << std::hex << Pixel(30, 30);

    auto depth = RefPtr<DxDepthSurface>::Adopt(device->CreateDepthSurface());
    ASSERT_TRUE(depth->Create(16, 16, kDepth16));
    EXPECT_TRUE(device->SetDepthSurface(depth.Get()));
    EXPECT_TRUE(device->SetDepthSurface(nullptr));
    auto stencil = RefPtr<DxDepthSurface>::Adopt(device->CreateDepthSurface());
    ASSERT_TRUE(stencil->Create(16, 16, kDepth24Stencil8));
    EXPECT_TRUE(stencil->HasStencil());
    EXPECT_TRUE(device->SetDepthSurface(stencil.Get()));
    EXPECT_FALSE(depth->Create(16, 16, 5));

    // A lost context takes the framebuffer object and the targets with it.
    ASSERT_TRUE(device->SetRenderTarget(surface.Get()));
    // Done with a target still set, to show that losing the context drops the device's references
    // to colour and depth targets and does not leave stale ones behind.
    device->ReleaseAll();
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    EXPECT_EQ(device->GetDepthSurface(), nullptr);
    device->Restore();
    EXPECT_NE(device->GetFramebuffer(), 0u);
    // After Restore the same surface can be set again without being created anew.
    ASSERT_TRUE(device->SetRenderTarget(surface.Get()));
    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    ASSERT_TRUE(device->SetViewport(nullptr));
    auto colour = RefPtr<DxSurface>::Adopt(device->CreateSurface());
    EXPECT_TRUE(colour->Create(8, 8, kSurfRGBA8));
    EXPECT_FALSE(colour->Create(8, 8, 4));
}

}  // namespace
