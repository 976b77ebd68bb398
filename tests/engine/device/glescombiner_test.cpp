#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/glesdevicefixture.h"

namespace {

// Stage 0 combines a 1 x 1 texel T (argument 1) with the vertex colour D
// (argument 2); the stage constant is K. Every pixel must match the
// operation's formula within 2 of 255.
struct Rgba {
    float r, g, b, a;
};

const Rgba kT = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 160 / 255.0f};
const Rgba kD = {60 / 255.0f, 120 / 255.0f, 240 / 255.0f, 100 / 255.0f};
const Rgba kK = {40 / 255.0f, 80 / 255.0f, 160 / 255.0f, 200 / 255.0f};

float Clamp(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// The formula of an operation on one channel, t and d the arguments, ta/da/ka
// the alphas that blend operations weigh by.
float Formula(int op, float t, float d, float ta, float da, float ka)
{
    switch (op) {
    case kTopDefault: return t * d;
    case kTopDisable: return d;
    case kTopSelectArg1: return t;
    case kTopSelectArg2: return d;
    case kTopModulate: return t * d;
    case kTopModulate2x: return Clamp(2 * t * d);
    case kTopModulate4x: return Clamp(4 * t * d);
    case kTopAdd: return Clamp(t + d);
    case kTopAddSigned: return Clamp(t + d - 0.5f);
    case kTopAddSigned2x: return Clamp(2 * (t + d - 0.5f));
    case kTopSubtract: return Clamp(t - d);
    case kTopBlendDiffuseAlpha: return t * da + d * (1 - da);
    case kTopBlendTextureAlpha: return t * ta + d * (1 - ta);
    case kTopBlendFactorAlpha: return t * ka + d * (1 - ka);
    case kTopBlendCurrentAlpha: return t * da + d * (1 - da);  // stage 0: the previous result is the vertex colour
    default: return 0;
    }
}

class CombinerTest : public GlesDeviceTest {
protected:
    CombinerTest() : GlesDeviceTest(8, 8, 0) {}

    void SetUp() override
    {
        GlesDeviceTest::SetUp();
        if (IsSkipped())
            return;
        ScreenSpace();
        texel = Texel(200, 100, 50, 160);
        ASSERT_TRUE(device->SetTexture(0, texel.Get()));
        const float k[4] = {kK.r, kK.g, kK.b, kK.a};
        ASSERT_TRUE(device->SetTextureFactor(0, k));
    }

    uint32_t Draw()
    {
        ClearTo(0, 0, 0, 0);
        EXPECT_TRUE(DrawQuad(Quad(0, 0, 8, 8, 0x3C78F064u)));  // D = 60, 120, 240, 100
        return Pixel(4, 4);
    }

    RefPtr<DxTexture> texel;
};

TEST_F(CombinerTest, ColourOperations)
{
    for (int op = 0; op <= 15; ++op) {
        ASSERT_TRUE(device->SetTextureColorOp(0, op, kTaTexture, kTaDiffuse));
        const uint32_t p = Draw();
        float expected[3];
        if (op == kTopDotProduct3) {
            const float dot = 4 * ((kT.r - 0.5f) * (kD.r - 0.5f) + (kT.g - 0.5f) * (kD.g - 0.5f) +
                                   (kT.b - 0.5f) * (kD.b - 0.5f));
            expected[0] = expected[1] = expected[2] = Clamp(dot);
        } else {
            expected[0] = Formula(op, kT.r, kD.r, kT.a, kD.a, kK.a);
            expected[1] = Formula(op, kT.g, kD.g, kT.a, kD.a, kK.a);
            expected[2] = Formula(op, kT.b, kD.b, kT.a, kD.a, kK.a);
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(p, c), expected[c] * 255, 2.01) << "colour op " << op << " channel " << c;
    }
}

TEST_F(CombinerTest, AlphaOperations)
{
    for (int op = 0; op <= 15; ++op) {
        ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
        ASSERT_TRUE(device->SetTextureAlphaOp(0, op, kTaTexture, kTaDiffuse));
        const uint32_t p = Draw();
        // 0 and 15 make no alpha call: the unit keeps the alpha combiner it
        // had (GL's texture x previous at first, op 14's before op 15).
        const int formulaOp = (op == kTopDotProduct3) ? kTopBlendCurrentAlpha : op;
        const float expected = Formula(formulaOp, kT.a, kD.a, kT.a, kD.a, kK.a);
        EXPECT_NEAR(Channel(p, 3), expected * 255, 2.01) << "alpha op " << op;
        if (op == kTopDisable) {
            // Alpha op 1 switches the unit off: the vertex colour comes through.
            EXPECT_TRUE(Near(p, 60, 120, 240, 100)) << std::hex << p;
        }
    }
}

TEST_F(CombinerTest, StageAfterADisabledStageDrawsDisabled)
{
    auto red = Texel(255, 0, 0, 255);
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopDisable, 0, 0));
    ASSERT_TRUE(device->SetTexture(1, red.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(1, kTopModulate, kTaTexture, kTaCurrent));
    const uint32_t p = Draw();
    EXPECT_TRUE(Near(p, 60, 120, 240, 100)) << std::hex << p;
    int op = -1;
    EXPECT_TRUE(device->GetTextureColorOp(1, &op, nullptr, nullptr));
    EXPECT_EQ(op, kTopDisable);
}

TEST_F(CombinerTest, SecondStageTakesThePreviousResult)
{
    // Stage 0 selects T, stage 1 adds its own texel to the previous result.
    auto blue = Texel(0, 0, 40, 255);
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(device->SetTexture(1, blue.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(1, kTopAdd, kTaTexture, kTaCurrent));
    ASSERT_TRUE(device->SetTexCoordIndex(1, 0));
    const uint32_t p = Draw();
    EXPECT_NEAR(Channel(p, 0), 200, 2);
    EXPECT_NEAR(Channel(p, 1), 100, 2);
    EXPECT_NEAR(Channel(p, 2), 90, 2);
}

}  // namespace
