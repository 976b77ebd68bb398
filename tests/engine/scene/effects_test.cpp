/*
 * Checks the billboard effects from single quads up to sprites, halos and 3D labels: corner
 * positions, texture coordinates, colours, stored properties and the draw calls they cause. A
 * typical test builds an EffectFixture, which brings a recording device and a camera, then sets up
 * an effect, calls Render and looks at the vertices it kept or at the calls the device recorded.
 * The effects take neither device nor camera as an argument, so the fixture has to exist before
 * Render runs. Property tests need no fixture and pass a MarkupNode through the same Serialize
 * functions in both directions, with true to write and false to read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Vexo/base/random15.h"
#include "effecttesting.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/halo.h"
#include "engine/scene/label3d.h"
#include "engine/scene/sprite.h"
#include "engine/scene/spritequad.h"
#include "engine/scene/texeffect.h"

namespace {

TEST(SpriteQuadTest, CornersTextureCoordinatesAndColourBytes)
{
    // Size is a half-extent and the centre offset is applied along the right and up axes. The
    // first corner is thus x = 10 + 1 + 2 = 13 and y = 20 - 1 + 3 = 22.
    SpriteQuad quad(Vec3(10, 20, 30), FxVec2{2, 3});
    quad.CenterOffset = {1, -1};
    quad.Color[0] = 1.0f;
    quad.Color[1] = 0.5f;
    quad.Color[2] = 0.0f;
    quad.Color[3] = 0.25f;
    SpriteVertex v[4];
    // The last two arguments are the offset and size of the texture window. u runs from 0.25 to
    // 0.25 + 0.5 = 0.75 and v from 0.5 at the top edge to 0.75 at the bottom.
    quad.BuildVertices(v, Vec3(1, 0, 0), Vec3(0, 1, 0), FxVec2{0.25f, 0.5f}, FxVec2{0.5f, 0.25f});
    // base = (11, 19, 30); corners (+r,+u), (+r,-u), (-r,+u), (-r,-u).
    const float expected[4][5] = {{13, 22, 30, 0.75f, 0.5f},
                                  {13, 16, 30, 0.75f, 0.75f},
                                  {9, 22, 30, 0.25f, 0.5f},
                                  {9, 16, 30, 0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][3]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][4]);
        // In memory: R, G, B, A.
        uint8_t bytes[4];
        // Looked at byte by byte because the order in memory is what counts. Fractions are cut
        // off, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.25 * 255 = 63.75 gives 63.
        std::memcpy(bytes, &v[i].color, 4);
        EXPECT_EQ(bytes[0], 255);
        EXPECT_EQ(bytes[1], 127);
        EXPECT_EQ(bytes[2], 0);
        EXPECT_EQ(bytes[3], 63);
    }
    // Three floats of position, four colour bytes and two floats of texture coordinates: 12 + 4 +
    // 8 = 24, with no padding. Vertices are handed to the device as raw memory, so a moved field
    // would break the drawing.
    EXPECT_EQ(sizeof(SpriteVertex), 24u);
    EXPECT_EQ(offsetof(SpriteVertex, color), 12u);
    EXPECT_EQ(offsetof(SpriteVertex, u), 16u);
}

TEST(SpriteQuadTest, ColourBytesWrapAndNeverMisbehave)
{
    // Values outside 0 to 1 are not clamped but keep their low byte: 2.0 * 255 = 510 = 0x1FE gives
    // 0xFE = 254. NaN, the infinities and huge values give 0, since converting a float that does
    // not fit to an integer is undefined in C++.
    struct Case {
        float value;
        uint32_t byte;
    } cases[] = {
        {0.0f, 0},   {1.0f, 255},       {0.5f, 127},     {2.0f, 254},       // 510 -> low byte
        {-0.5f, 129},                                                      // -127 -> low byte
        {NAN, 0},    {INFINITY, 0},     {-INFINITY, 0},  {3.0e30f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PackSpriteColor(c.value, 0, 0, 0), c.byte);
        // The same value in the last channel must fill the top byte and nothing else, so a wrapped
        // negative may not spill into its neighbours.
        EXPECT_EQ(PackSpriteColor(0, 0, 0, c.value), c.byte << 24);
    }
}

TEST(SpriteQuadTest, QuadIndicesAndTwoNumberTexts)
{
    uint16_t idx[12];
    // Each quad makes two triangles that share the edge between corners 1 and 2, and the second
    // quad repeats the pattern with 4 added.
    BuildQuadIndices(idx, 2);
    const uint16_t expected[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(idx[i], expected[i]) << i;
    FxVec2 v{7, 7};
    // Parsing stops after the second number and hands back the unread rest, space included, so
    // that a caller can go on from there.
    EXPECT_EQ(ParseVec2("1.5 -2 rest", &v), " rest");
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);
    std::string text;
    FormatVec2(text, FxVec2{1, 0.5f});
    EXPECT_EQ(text, "1 0.5");
    // The text is extended, not replaced, and a space is put in between when something is already
    // there.
    FormatVec2(text, FxVec2{2, 3});
    EXPECT_EQ(text, "1 0.5 2 3");
}

TEST(BillboardTest, AxesPerTypeFromTheActiveCamera)
{
    // The quad asks the active camera for its axes. The fixture supplies that camera, so this
    // object is needed even where the loop does not mention it.
    EffectFixture f;
    SpriteQuad quad;
    struct Case {
        unsigned type;
        Vec3 right, up;
    } cases[] = {
        {0, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {1, Vec3(1, 0, 0), Vec3(0, 1, 0)},  // (F.z, 0, -F.x) with F = +z
        {2, Vec3(1, 0, 0), Vec3(0, 0, -1)},  // the eye is not above the quad
        {3, Vec3(0, 0, 0), Vec3(0, 0, 0)},  // unknown: collapsed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Vec3 r(0, 0, 0), u(0, 0, 0);
        quad.GetBillboardAxes(r, u, c.type);
        EXPECT_NEAR(r.x, c.right.x, 1e-5);
        EXPECT_NEAR(r.y, c.right.y, 1e-5);
        EXPECT_NEAR(r.z, c.right.z, 1e-5);
        EXPECT_NEAR(u.x, c.up.x, 1e-5);
        EXPECT_NEAR(u.y, c.up.y, 1e-5);
        EXPECT_NEAR(u.z, c.up.z, 1e-5);
    }
    // Flat quads below the eye face up.
    quad.Position = Vec3(0, -10, 0);
    f.camera.Eye = Vec3(0, 5, -100);
    // Moving Eye alone is not enough; the view has to be updated before the quad reads it.
    f.camera.UpdateView();
    Vec3 r, u;
    quad.GetBillboardAxes(r, u, 2);
    EXPECT_EQ(u, Vec3(0, 0, 1));
}

TEST(TexEffectTest, NewerKeysWinOverOlderOnes)
{
    // IsTranslucent and IsBillboard are the older switches and stand for blend 1 and billboard 1.
    // When the newer key is there too, its value holds, even if that is 0.
    struct Case {
        std::vector<std::pair<const char*, std::string>> keys;
        unsigned billboard, blend;
    } cases[] = {
        {{{"IsTranslucent", "1"}, {"BlendFunction", "0"}}, 0, 0},
        {{{"IsTranslucent", "1"}}, 0, 1},
        {{{"IsBillboard", "1"}}, 1, 0},
        {{{"IsBillboard", "1"}, {"BillboardType", "2"}}, 2, 0},
        {{{"BlendFunction", "2"}, {"BillboardType", "0"}}, 0, 2},
    };
    for (const Case& c : cases) {
        MarkupNode node("TexEffect");
        for (const auto& k : c.keys)
            node.AddChild(k.first, k.second);
        // A new effect for each case, since a key that is absent must leave the default 0 and not
        // the value of the case before.
        TexEffect e;
        e.SerializeProperties(node, false);
        EXPECT_EQ(e.BillboardType, c.billboard);
        EXPECT_EQ(e.BlendFunction, c.blend);
    }
}

TEST(TexEffectTest, WrittenPropertiesReadBack)
{
    Sprite s;
    s.BillboardType = 2;
    s.BlendFunction = 1;
    s.IsFogBound = true;
    s.uvOffset = {0.25f, 0.5f};
    s.uvSize = {0.5f, 0.125f};
    s.Quad.Size = {3, 4};
    s.Quad.Color[0] = 0.5f;
    s.Quad.Color[3] = 0.75f;
    s.Quad.CenterOffset = {1, 2};
    // The properties are split over two nodes, one for each Serialize function, and both are
    // needed to restore the sprite.
    MarkupNode props("Sprite"), anim("Sprite");
    s.SerializeProperties(props, true);
    s.SerializeAnimatable(anim, true);
    // The newer key must be the one written; reading back alone would not show which key carried
    // the value.
    ASSERT_NE(props.FindChild("BillboardType"), nullptr);
    Sprite back;
    back.SerializeProperties(props, false);
    back.SerializeAnimatable(anim, false);
    EXPECT_EQ(back.BillboardType, 2u);
    EXPECT_EQ(back.BlendFunction, 1u);
    EXPECT_TRUE(back.IsFogBound);
    EXPECT_FLOAT_EQ(back.uvOffset.y, 0.5f);
    EXPECT_FLOAT_EQ(back.uvSize.y, 0.125f);
    EXPECT_FLOAT_EQ(back.Quad.Size.y, 4.0f);
    EXPECT_FLOAT_EQ(back.Quad.Color[0], 0.5f);
    EXPECT_FLOAT_EQ(back.Quad.Color[3], 0.75f);
    EXPECT_FLOAT_EQ(back.Quad.CenterOffset.y, 2.0f);
}

TEST(SpriteTest, SizeWithOneNumberOrZeroHeightIsSquare)
{
    // One number n means n by n, and a height of 0 is replaced by the width, so "4" and "4 0" both
    // give 4 by 4. A height that is not zero, as in "4 6", is kept.
    struct Case {
        const char* text;
        float w, h;
    } cases[] = {{"4", 4, 4}, {"4 0", 4, 4}, {"4 6", 4, 6}, {"", 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Sprite s;
        MarkupNode node = Element("Sprite", {{"Size", c.text}});
        s.SerializeAnimatable(node, false);
        EXPECT_FLOAT_EQ(s.Quad.Size.x, c.w);
        EXPECT_FLOAT_EQ(s.Quad.Size.y, c.h);
    }
}

// The draws and blend factors of one Render, per blend function and texture.
TEST(SpriteTest, BlendPassesPerFunctionAndTexture)
{
    struct Case {
        unsigned blend;
        int format;  // -1: no texture
        int draws;
        std::vector<std::string> blends;  // SetBlendFunc lines in order, restore excluded
    } cases[] = {
        {0, kFmtRGBA8, 1, {"SetBlendFunc 4 1"}},
        {1, kFmtRGBA8, 1, {"SetBlendFunc 4 5"}},
        {2, kFmtRGB8, 1, {"SetBlendFunc 4 1"}},
        {2, kFmtRGBA8, 2, {"SetBlendFunc 4 1", "SetBlendFunc 4 5", "SetBlendFunc 4 1"}},
        {2, -1, 1, {"SetBlendFunc 4 1"}},
        {7, kFmtRGBA8, 1, {"SetBlendFunc 4 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " format " << c.format);
        EffectFixture f;
        Sprite s;
        s.BlendFunction = c.blend;
        if (c.format >= 0)
            s.Texture().SetTexture(f.Texture(c.format).Get());
        // Cleared after the texture is set, so that only the calls of Render are counted.
        f.device.ClearCalls();
        s.Render();
        EXPECT_EQ(f.device.Count("DrawPrimitiveUP 4"), c.draws) << f.device.Text();
        std::vector<std::string> blends;
        for (const std::string& line : f.device.Calls())
            if (line.rfind("SetBlendFunc", 0) == 0)
                blends.push_back(line);
        // Calling pop_back on an empty vector is undefined, so the test must stop here if nothing
        // was recorded.
        ASSERT_FALSE(blends.empty());
        blends.pop_back();  // EndRender's restore
        EXPECT_EQ(blends, c.blends);
        EXPECT_EQ(s.IsTwoPass(), c.draws == 2);
    }
}

TEST(TexEffectTest, EndRenderRestoresStatesButLeavesLightingOff)
{
    EffectFixture f;
    f.device.SetRenderState(kRsAlphaBlend, false);
    f.device.SetRenderState(kRsDepthWrite, true);
    f.device.SetRenderState(kRsFog, true);
    f.device.SetRenderState(kRsCullFace, true);
    f.device.SetRenderState(kRsLighting, true);
    // This pair is not among those the sprite sets while drawing, so finding it again afterwards
    // proves a real restore.
    f.device.SetBlendFunc(kBlendOne, kBlendZero);
    Sprite s;
    s.Render();
    EXPECT_FALSE(f.device.GetRenderState(kRsAlphaBlend));
    EXPECT_TRUE(f.device.GetRenderState(kRsDepthWrite));
    EXPECT_TRUE(f.device.GetRenderState(kRsFog));
    EXPECT_TRUE(f.device.GetRenderState(kRsCullFace));
    // Lighting is the one exception: it was on before the draw and stays off afterwards, so code
    // that draws lit objects next has to turn it on itself.
    EXPECT_FALSE(f.device.GetRenderState(kRsLighting));
    int src = 0, dst = 0;
    f.device.GetBlendFunc(&src, &dst);
    EXPECT_EQ(src, kBlendOne);
    EXPECT_EQ(dst, kBlendZero);
}

TEST(HaloTest, LayerCountAtLeastOneAndOneLayerIsAFullQuad)
{
    EffectFixture f;
    // Counts below 1 are raised to 1, so there is always one layer to draw.
    for (int n : {0, -2, 1}) {
        SCOPED_TRACE(n);
        Halo h;
        MarkupNode node = Element("Halo", {{"LayerCount", std::to_string(n)}});
        h.SerializeProperties(node, false);
        EXPECT_EQ(h.GetLayerCount(), 1);
        h.Quad.Size = {4, 4};
        Matrix m;
        m.m[3][0] = 5;
        h.SetTransform(m);
        h.Render();
        const std::vector<SpriteVertex>& v = h.Vertices();
        ASSERT_EQ(v.size(), 4u);
        // Vertex 0 is the (+right, +up) corner and vertex 3 the opposite one, so x runs from 5 - 4
        // = 1 to 5 + 4 = 9 around the translation in row 3.
        EXPECT_FLOAT_EQ(v[0].x, 9);  // 5 + 4
        EXPECT_FLOAT_EQ(v[3].x, 1);
        EXPECT_FLOAT_EQ(v[0].y, 4);
    }
    Halo h;
    EXPECT_EQ(h.GetLayerCount(), 5);
    int32_t counters[4];
    h.GetRenderStats(counters);
    // A layer counts 96 = 4 vertices * 24 bytes here and 12 = 6 indices * 2 bytes below, so five
    // layers give 480 and 60.
    EXPECT_EQ(counters[1], 5 * 96);
    EXPECT_EQ(counters[2], 5 * 12);
}

TEST(HaloTest, LayersShrinkLikeASphereAndStepTowardTheViewer)
{
    EffectFixture f;
    Halo h;
    // With n layers, layer i sits at i/n of the radius and has the width a sphere has there. For i
    // = 1, n = 2 and size 4 that is a step of 4 * 1/2 = 2 and a half-size of 4 * sqrt(1 - 1/4),
    // about 3.46.
    h.SetLayerCount(2);
    h.Quad.Size = {4, 4};
    h.Render();
    const std::vector<SpriteVertex>& v = h.Vertices();
    ASSERT_EQ(v.size(), 8u);
    // Layer 1: half-size 4 * sqrt(1 - 1/4), 2 units along right x up.
    const float s = 4 * std::sqrt(0.75f);
    EXPECT_NEAR(v[4].x, s, 1e-4);
    EXPECT_NEAR(v[4].y, s, 1e-4);
    // Only the distance from the first layer is checked, not the side it lies on.
    EXPECT_NEAR(std::fabs(v[4].z), 2.0f, 1e-4);
    EXPECT_NEAR(v[0].z, 0.0f, 1e-6);
    // All layers go out in a single indexed draw.
    EXPECT_EQ(f.device.Count("DrawIndexedPrimitiveUP"), 1);
}

TEST(Label3DTest, CellsCutFromTheStrip)
{
    // IndexText lists the characters in the order they stand in the texture, each taking an equal
    // share of its width. With "abc", "b" covers 1/3 to 2/3. Padding is in texels and is taken off
    // both sides: 2 in a 256-wide texture narrows that to about 0.341 to 0.659.
    struct Case {
        std::string caption, index;
        int padding, texWidth;
        std::vector<std::pair<float, float>> cells;  // u left, u right per cell
    } cases[] = {
        {"ab", "abc", 0, 0, {{0, 1.0f / 3}, {1.0f / 3, 2.0f / 3}}},
        {"b", "abc", 2, 256, {{1.0f / 3 + 2.0f / 256, 2.0f / 3 - 2.0f / 256}}},
        {"z", "abc", 0, 0, {{0, 0}}},  // missing: the corner texel
        {"\xe4\xb8\x80", "x\xe4\xb8\x80", 0, 0, {{0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EffectFixture f;
        Label3D label;
        label.Caption = c.caption;
        label.IndexText = c.index;
        label.IndexTextPadding = c.padding;
        // Padding is turned into a share of the texture's width, so a texture is set only for the
        // case that uses it.
        if (c.texWidth > 0)
            label.Texture().SetTexture(f.Texture(kFmtRGBA8, c.texWidth).Get());
        label.Render();
        const std::vector<SpriteVertex>& v = label.Vertices();
        ASSERT_EQ(v.size(), c.cells.size() * 4);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            // The first two vertices of a cell carry the left u and the last two the right one,
            // the reverse of what BuildVertices gives for a plain texture window.
            EXPECT_NEAR(v[i * 4].u, c.cells[i].first, 1e-6);
            EXPECT_NEAR(v[i * 4 + 1].u, c.cells[i].first, 1e-6);
            EXPECT_NEAR(v[i * 4 + 2].u, c.cells[i].second, 1e-6);
            EXPECT_NEAR(v[i * 4 + 3].u, c.cells[i].second, 1e-6);
        }
        EXPECT_EQ(f.device.Count("DrawPrimitiveUP 4"), 1);
    }
}

TEST(Label3DTest, AlignmentPlacesTheRow)
{
    struct Case {
        int alignment;
        float firstCentreX, centreY;
    } cases[] = {
        {0, 0, 0},     // first cell centred on the position
        {1, -40, 0},   // four cells of 10 end one cell before it
        {2, -20, 5},   // middle of the row half a cell left, raised half a cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        EffectFixture f;
        Label3D label;
        label.Caption = "abcd";
        label.IndexText = "abcd";
        label.Alignment = c.alignment;
        label.Quad.Size = {10, 10};
        label.Render();
        const std::vector<SpriteVertex>& v = label.Vertices();
        ASSERT_EQ(v.size(), 16u);
        for (int i = 0; i < 4; ++i) {
            // Vertices 0 and 3 are opposite corners, so their midpoint is the centre of the cell
            // whichever side each of them is on. The centres then step by Size.x: for alignment 1
            // they are -40, -30, -20 and -10.
            const float cx = (v[i * 4].x + v[i * 4 + 3].x) / 2;
            const float cy = (v[i * 4].y + v[i * 4 + 3].y) / 2;
            EXPECT_NEAR(cx, c.firstCentreX + 10 * i, 1e-4);
            EXPECT_NEAR(cy, c.centreY, 1e-4);
        }
        // Render changes the quad's size while it works, so a second Render would come out wrong
        // if the size were not put back.
        EXPECT_FLOAT_EQ(label.Quad.Size.x, 10);  // restored after the draw
    }
}

TEST(Label3DTest, EmptyTextsDrawNothingAndDepthTestIsRestored)
{
    EffectFixture f;
    Label3D label;
    label.Caption = "a";
    // The label has a caption but no index text yet, so there is no strip to cut cells from and no
    // draw may be sent.
    label.Render();
    EXPECT_EQ(f.device.Count("DrawPrimitiveUP"), 0);
    label.IndexText = "a";
    label.EnableZTest = true;
    // Turned off first, so that the draw has to switch the depth test on for EnableZTest and then
    // return to the value found, not to a fixed one.
    f.device.SetRenderState(kRsDepthTest, false);
    f.device.ClearCalls();
    label.Render();
    EXPECT_TRUE(f.device.Called("SetRenderState 0 1"));
    EXPECT_FALSE(f.device.GetRenderState(kRsDepthTest));

    Label3D copy;
    MarkupNode node("Label");
    // Both the caption and the depth test switch travel with the animatable properties, so this
    // one node is enough to copy them.
    label.SerializeAnimatable(node, true);
    copy.SerializeAnimatable(node, false);
    EXPECT_EQ(copy.Caption, "a");
    EXPECT_TRUE(copy.EnableZTest);
}

}  // namespace

namespace {

TEST(SpriteTest, UniformScaleScalesTheQuad)
{
    EffectFixture f;
    for (float s : {1.0f, 2.5f}) {
        Halo h;  // a one-layer halo keeps its vertices to look at
        h.SetLayerCount(1);
        h.Quad.Size = {3, 2};
        h.SetScale(s);
        h.Render();
        const std::vector<SpriteVertex>& v = h.Vertices();
        // Size is a half-extent, so the full width is 2 * 3 * s: 6 at scale 1 and 15 at scale 2.5.
        // The height goes from 4 to 10 by the same factor.
        EXPECT_NEAR(v[0].x - v[3].x, 2 * 3 * s, 1e-4) << s;
        EXPECT_NEAR(v[0].y - v[3].y, 2 * 2 * s, 1e-4) << s;
    }
}

}  // namespace
