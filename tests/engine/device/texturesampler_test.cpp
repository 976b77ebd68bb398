/*
 * Checks how a texture sampler turns file names into texture lookups, applies its address and
 * filter modes to the texture, and carries its state through copies and markup. Before each test
 * the fixture writes two PNG files to a temporary folder and points a texture manager at it; the
 * samplers are never handed that manager, only names. Samplers that load the same name hold the
 * same texture object, so a mode set through one is visible through the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Vexo/markup/markupnode.h"
#include "engine/device/texturemanager.h"
#include "engine/device/texturesampler.h"
#include "support/recordingdxdevice.h"
#include "texturefixtures.h"

namespace {

class TextureSamplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Init(nullptr);
        manager = std::make_unique<TextureManager>();
        manager->SetSearchPath(folder.Path());
        WriteTestPng(folder, "fire.png");
        WriteTestPng(folder, "smoke.png");
    }

    TempFolder folder;
    RecordingDxDevice device;
    // Declared last so that it is destroyed first, before the device and the folder.
    std::unique_ptr<TextureManager> manager;
};

TEST_F(TextureSamplerTest, NamesReachTheManager)
{
    TextureSampler withExtension, without;
    EXPECT_EQ(withExtension.AddressMode, 1);
    EXPECT_EQ(withExtension.FilterMode, 1);
    ASSERT_TRUE(withExtension.LoadTexture("fire.png"));
    ASSERT_TRUE(without.LoadTexture("fire"));
    EXPECT_EQ(withExtension.GetTexture(), without.GetTexture());
    EXPECT_EQ(withExtension.FileName, "fire.png") << "the name as given";
    EXPECT_EQ(without.FileName, "fire");
    // Loading applied the sampler's modes to the texture.
    EXPECT_EQ(without.GetTexture()->AddressU, 1);
    EXPECT_EQ(without.GetTexture()->Filter, 1);

    struct Case {
        const char* name;
        const char* key;
    };
    // The results fit a cut at a dot among the last four characters, with no regard to folders:
    // ".b/c" has four, so "a.b/c" becomes "a", while ".jpeg" has five and stays.
    const Case cases[] = {{"x.jpeg", "x.jpeg"}, {"x.png", "x"}, {"x.ab", "x"}, {"x.", "x"},
                          {"fx/x.tga", "fx/x"}, {"x", "x"},     {"a.b/c", "a"}, {"a.bc/de", "a.bc/de"}};
    for (const Case& c : cases)
        EXPECT_EQ(TextureSampler::LookupKey(c.name), c.key) << c.name;

    // Not found: false, nothing changes.
    EXPECT_FALSE(without.LoadTexture("nothing.png"));
    EXPECT_EQ(without.FileName, "fire");
    EXPECT_NE(without.GetTexture(), nullptr);
}

TEST_F(TextureSamplerTest, ModesLiveInTheSharedTexture)
{
    TextureSampler a, b;
    ASSERT_TRUE(a.LoadTexture("fire"));
    ASSERT_TRUE(b.LoadTexture("fire"));
    DcTexture* t = a.GetTexture();
    a.SetAddressMode(2);
    b.SetAddressMode(3);
    EXPECT_EQ(t->AddressU, 0);
    EXPECT_EQ(t->AddressV, 1) << "the last applier wins";
    // The sampler already stores 2, yet the call must still write to the texture, because the
    // other sampler has changed it since.
    a.SetAddressMode(2);
    EXPECT_EQ(t->AddressU, 1);
    EXPECT_EQ(t->AddressV, 0);
    a.SetAddressMode(9);
    EXPECT_EQ(a.AddressMode, 9) << "stored";
    EXPECT_EQ(t->AddressU, 1) << "but the texture is left alone";
    a.SetFilterMode(0);
    EXPECT_EQ(t->Filter, 0);
    a.SetFilterMode(5);
    // An unknown filter mode behaves like address mode 9 above: stored in the sampler, not passed
    // on.
    EXPECT_EQ(t->Filter, 0);
    EXPECT_EQ(a.FilterMode, 5);

    // SetTexture derives the modes from what the texture carries.
    struct Case {
        int u, v, filter;
        int addressMode, filterMode;
    };
    // Address pairs 0,0 and 1,1 and 1,0 and 0,1 and 2,2 give modes 0 to 4 in that order; other
    // pairs, such as 2,0 or 3,3, fall back to 0. Filters 0 to 2 are kept, and others, such as 7 or
    // -1, become 1.
    const Case cases[] = {{0, 0, 0, 0, 0}, {1, 1, 2, 1, 2}, {1, 0, 1, 2, 1}, {0, 1, 7, 3, 1},
                          {2, 2, 2, 4, 2}, {2, 0, 0, 0, 0}, {3, 3, -1, 0, 1}};
    for (const Case& c : cases) {
        TextureSampler s;
        t->AddressU = c.u;
        t->AddressV = c.v;
        t->Filter = c.filter;
        s.SetTexture(t);
        EXPECT_EQ(s.AddressMode, c.addressMode) << c.u << "," << c.v;
        EXPECT_EQ(s.FilterMode, c.filterMode) << c.filter;
        // This sampler loaded nothing by name, so the name can only come from the texture.
        EXPECT_EQ(s.FileName, "fire");
    }
    TextureSampler s;
    s.SetTexture(t);
    // Taken after the first SetTexture, so it already includes this sampler's reference.
    const int refs = t->RefCount();
    s.SetTexture(t);
    EXPECT_EQ(t->RefCount(), refs) << "the same texture does nothing";
    s.SetTexture(nullptr);
    EXPECT_EQ(s.GetTexture(), nullptr);
    EXPECT_EQ(s.FileName, "");
    EXPECT_EQ(s.GetMemorySize(), 0);
}

TEST_F(TextureSamplerTest, CopiesAndXml)
{
    TextureSampler a;
    ASSERT_TRUE(a.LoadTexture("smoke.png"));
    a.SetAddressMode(4);
    a.SetFilterMode(0);
    TextureSampler b;
    b.CopyFrom(a);
    EXPECT_EQ(b.GetTexture(), a.GetTexture());
    EXPECT_EQ(b.AddressMode, 4);
    EXPECT_EQ(b.FilterMode, 0);
    EXPECT_EQ(b.FileName, "smoke.png");
    EXPECT_EQ(b.GetMemorySize(), a.GetTexture()->GetMemorySize());
    TextureSampler copy(a);
    EXPECT_EQ(copy.GetTexture(), a.GetTexture());

    MarkupNode node("Texture");
    ASSERT_TRUE(a.Serialize(node, true));
    EXPECT_EQ(node.FindChild("AddressMode")->Value(), "4");
    EXPECT_EQ(node.FindChild("FilterMode")->Value(), "0");
    EXPECT_EQ(node.FindChild("FileName")->Value(), "smoke.png");
    TextureSampler read;
    ASSERT_TRUE(read.Serialize(node, false));
    EXPECT_EQ(read.GetTexture(), a.GetTexture());
    EXPECT_EQ(read.AddressMode, 4);

    // The element's own text names the file: its first word.
    MarkupNode bare("Texture", "  fire.png  second");
    TextureSampler fromText;
    ASSERT_TRUE(fromText.Serialize(bare, false));
    EXPECT_EQ(fromText.FileName, "fire.png");
    MarkupNode missing("Texture", "nothing.png");
    // A failed read must leave the earlier file name in place, just as a failed LoadTexture does.
    EXPECT_FALSE(fromText.Serialize(missing, false));
    EXPECT_EQ(fromText.FileName, "fire.png");
}

}  // namespace
