/*
 * Checks the parts of the device layer that need no graphics context: vertex declaration
 * arithmetic, primitive and texture format tables, the resource registry, debug output capture and
 * the state cache of RecordingDxDevice. The registry is static and shared by the whole process, so
 * its tests clear it before and after they run. Resources are entered with Register(true),
 * RestoreAll walks them in list order, and HookResource lets a test change the registry or release
 * a resource in the middle of that walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/device/deviceresource.h"
#include "engine/device/devicetypes.h"
#include "engine/device/vertexdeclaration.h"
#include "support/recordingdxdevice.h"

namespace {

TEST(VertexDeclarationTest, SizeCountAndFind)
{
    // The entry with usage 255 ends the list and is not counted. The two texture coordinate
    // entries of different types let the search tell the first set from the second.
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {kUsageTexCoord, kTypeFloat2},
                                  {kUsageColor, kTypeColor},     {kUsageTexCoord, kTypeShort2},
                                  {255, 0}};
    EXPECT_EQ(VertexDeclaration::GetSize(decl), 12 + 8 + 4 + 4);
    EXPECT_EQ(VertexDeclaration::GetCount(decl), 4);
    int index = -1, offset = -1;
    ASSERT_TRUE(VertexDeclaration::FindElement(decl, kUsageTexCoord, &index, &offset, 0));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(offset, 12);
    // First index 2 skips the first set; the offset counts every element before.
    ASSERT_TRUE(VertexDeclaration::FindElement(decl, kUsageTexCoord, &index, &offset, 2));
    // The search starts at element 2, yet the offset is still measured from the start of the
    // vertex: 12 + 8 + 4 = 24.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(offset, 24);
    EXPECT_FALSE(VertexDeclaration::FindElement(decl, kUsageNormal, &index, &offset, 0));

    // The type 8 entry follows a valid 12-byte one, so the expected 0 shows that one unknown type
    // voids the whole size and that no partial sum is returned.
    const VertexElement bad[] = {{kUsagePosition, kTypeFloat3}, {kUsageNormal, 8}, {255, 0}};
    EXPECT_EQ(VertexDeclaration::GetSize(bad), 0) << "a type above 7 makes the size 0";
    EXPECT_EQ(VertexDeclaration::GetSize(nullptr), 0);
    EXPECT_EQ(VertexDeclaration::GetCount(nullptr), 0);
}

TEST(PrimitiveCountTest, VerticesForPrimitives)
{
    struct Case {
        int type, count;
        long long expected;
    };
    // Strips and fans share vertices: 4 line strip primitives need 5, and 4 triangles in a strip
    // need 6. Unknown types give 0. The last row comes to 6442450941, which does not fit in 32
    // bits, so the product has to be formed in a wider type.
    const Case cases[] = {
        {kPtPointList, 4, 4}, {kPtLineList, 4, 8},     {kPtLineStrip, 4, 5}, {kPtTriangleList, 4, 12},
        {kPtTriangleStrip, 4, 6}, {kPtTriangleFan, 4, 6}, {6, 4, 0},         {-1, 4, 0},
        {kPtTriangleList, 0x7FFFFFFF, 3LL * 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrimitiveVertexCount(c.type, c.count), c.expected) << "type " << c.type;
}

TEST(TextureFormatTest, BitsAndAlpha)
{
    struct Case {
        int format, bits;
        bool alpha;
    };
    // Formats 6 and 7 both report 0 bits but differ in alpha, so one answer cannot be derived from
    // the other. The numbers 13 and -1 give 0 bits and no alpha.
    const Case cases[] = {{0, 24, false}, {1, 32, true}, {2, 8, true},  {3, 8, false},  {6, 0, true},
                          {7, 0, false},  {9, 2, false}, {10, 2, true}, {11, 4, false}, {12, 4, true},
                          {13, 0, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextureFormatBits(c.format), c.bits) << c.format;
        EXPECT_EQ(TextureFormatHasAlpha(c.format), c.alpha) << c.format;
    }
}

// A resource that runs a hook from its OnRestore.
class HookResource : public DeviceResource {
public:
    explicit HookResource(std::vector<int>* log, int id) : log_(log), id_(id) {}
    // The id is logged before the hook runs, so the log shows the order of the calls whatever the
    // hook then does to the registry. An empty hook has to be tested for, since calling an empty
    // std::function throws.
    void OnRestore() override
    {
        log_->push_back(id_);
        if (hook)
            hook();
    }
    std::function<void()> hook;

private:
    // Not owned. It points at the log of the test fixture, which outlives the resources created
    // inside a test body.
    std::vector<int>* log_;
    int id_;
};

class RegistryTest : public ::testing::Test {
protected:
    // Entries left by another test would change the counts and positions checked here, so the list
    // is emptied on both sides of each test.
    void SetUp() override { DeviceResource::ClearRegistry(); }
    void TearDown() override { DeviceResource::ClearRegistry(); }
    std::vector<int> log;
};

TEST_F(RegistryTest, RegisterTwiceAndUnknownRemoval)
{
    auto a = RefPtr<HookResource>::Adopt(new HookResource(&log, 1));
    EXPECT_TRUE(a->Register(true));
    EXPECT_FALSE(a->Register(true));
    EXPECT_EQ(DeviceResource::RegisteredCount(), 1);
    auto b = RefPtr<HookResource>::Adopt(new HookResource(&log, 2));
    // The answer tells whether the list changed: removing something that was not in it gives
    // false, just as adding an entry twice does.
    EXPECT_FALSE(b->Register(false)) << "never registered";
    EXPECT_TRUE(a->Register(false));
    EXPECT_EQ(DeviceResource::RegisteredCount(), 0);
}

TEST_F(RegistryTest, RestoreRunsInOrderAndRefusesRegistering)
{
    auto a = RefPtr<HookResource>::Adopt(new HookResource(&log, 1));
    auto b = RefPtr<HookResource>::Adopt(new HookResource(&log, 2));
    a->Register(true);
    b->Register(true);
    auto d = RefPtr<HookResource>::Adopt(new HookResource(&log, 4));
    // Both start as true, so the false values checked later can only come from the refused calls
    // inside the hook.
    bool again = true, fresh = true;
    bool inPass = false;
    a->hook = [&] {
        inPass = DeviceResource::InRestorePass();
        // Registering from inside the pass is refused, again or anew.
        again = a->Register(true);
        fresh = d->Register(true);
    };
    DeviceResource::RestoreAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(inPass);
    EXPECT_FALSE(again);
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(d->IsRegistered());
    EXPECT_EQ(DeviceResource::RegisteredCount(), 2);
    EXPECT_FALSE(DeviceResource::InRestorePass());
}

TEST_F(RegistryTest, ResourceReleasedDuringRestoreIsNotCalledAndLeavesNoEntry)
{
    auto a = RefPtr<HookResource>::Adopt(new HookResource(&log, 1));
    // Held by a plain pointer so that the hook can drop its one reference. Being registered does
    // not keep the resource alive.
    auto* b = new HookResource(&log, 2);
    auto c = RefPtr<HookResource>::Adopt(new HookResource(&log, 3));
    a->Register(true);
    b->Register(true);
    c->Register(true);
    // a's restore lets go of b: b must not be called, and must not stay listed.
    a->hook = [&] { b->Release(); };
    DeviceResource::RestoreAll();
    // Taking b out in the middle of the walk must not make the walk step over c, which moves up by
    // one place.
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    EXPECT_EQ(DeviceResource::RegisteredCount(), 2);
    EXPECT_EQ(DeviceResource::RegisteredAt(0), a.Get());
    EXPECT_EQ(DeviceResource::RegisteredAt(1), c.Get());
    log.clear();
    // The hook has to go before the second pass: b no longer exists, and releasing it again would
    // touch freed memory.
    a->hook = nullptr;
    DeviceResource::RestoreAll();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST_F(RegistryTest, ClearKeepsFlags)
{
    auto a = RefPtr<HookResource>::Adopt(new HookResource(&log, 1));
    a->Register(true);
    DeviceResource::ClearRegistry();
    // Clearing empties the list but does not visit the resources, so a still says it is registered
    // while the list no longer holds it.
    EXPECT_TRUE(a->IsRegistered());
    EXPECT_FALSE(a->Register(false)) << "nothing left to remove";
}

TEST_F(RegistryTest, DeviceComesFirstAndResourcesFollowInCreationOrder)
{
    auto early = RefPtr<HookResource>::Adopt(new HookResource(&log, 1));
    // Registered before the device exists, yet the device is expected at position 0. Init
    // therefore puts the device in front of resources that are already listed, so that it is
    // restored before they are.
    early->Register(true);
    RecordingDxDevice device;
    ASSERT_TRUE(device.Init(nullptr));
    auto late = RefPtr<HookResource>::Adopt(new HookResource(&log, 2));
    late->Register(true);
    EXPECT_EQ(DeviceResource::RegisteredAt(0), &device);
    DeviceResource::RestoreAll();
    EXPECT_EQ(device.Count("Restore"), 1);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(DebugOutputTest, CaptureTakesLinesVerbatim)
{
    DebugOutput::Capture outer;
    {
        // Captures nest: while the inner one lives it takes the lines, and the outer one does not
        // see them. When it goes out of scope the outer one receives lines again.
        DebugOutput::Capture inner;
        DebugOutput::Write("Restore vertex buffer failed!\n");
        EXPECT_EQ(inner.Text(), "Restore vertex buffer failed!\n");
    }
    DebugOutput::Write(std::string("DxRenderTarget: Failed to create render texture!\n"));
    EXPECT_EQ(outer.Text(), "DxRenderTarget: Failed to create render texture!\n");
    DebugOutput::Write(nullptr);
    EXPECT_TRUE(outer.Contains("render texture"));
}

// The colour and the alpha combiner of a stage are kept apart: setting one
// leaves the other, and each reads back all three values.
TEST(RecordingDxDeviceTest, ColorAndAlphaCombinersAreKeptApart)
{
    // Pointers to the setter and the getter let one loop body run the same checks with colour and
    // alpha in either role. On the first round colour is set and alpha must stay; on the second
    // the roles swap.
    struct Combiner {
        const char* name;
        bool (DxDevice::*set)(int, int, int, int);
        bool (DxDevice::*get)(int, int*, int*, int*) const;
    };
    const Combiner combiners[] = {
        {"colour", &DxDevice::SetTextureColorOp, &DxDevice::GetTextureColorOp},
        {"alpha", &DxDevice::SetTextureAlphaOp, &DxDevice::GetTextureAlphaOp},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Combiner& c = combiners[i];
        const Combiner& other = combiners[1 - i];
        SCOPED_TRACE(c.name);
        RecordingDxDevice device;
        ASSERT_TRUE(device.Init(nullptr));
        int before[3] = {0, 0, 0};
        ASSERT_TRUE((device.*other.get)(1, &before[0], &before[1], &before[2]));

        EXPECT_TRUE((device.*c.set)(1, kTopModulate, kTaTexture, kTaCurrent));
        int op = -1, a1 = -1, a2 = -1;
        EXPECT_TRUE((device.*c.get)(1, &op, &a1, &a2));
        EXPECT_EQ(op, kTopModulate);
        EXPECT_EQ(a1, kTaTexture);
        EXPECT_EQ(a2, kTaCurrent);
        EXPECT_TRUE((device.*c.get)(1, nullptr, nullptr, &a2)) << "null outputs are skipped";

        // Starts from other values than before does, so a getter that wrote nothing would show up
        // as a difference.
        int after[3] = {-1, -1, -1};
        ASSERT_TRUE((device.*other.get)(1, &after[0], &after[1], &after[2]));
        EXPECT_EQ(std::vector<int>(after, after + 3), std::vector<int>(before, before + 3));

        EXPECT_FALSE((device.*c.set)(-1, kTopModulate, kTaTexture, kTaCurrent));
        EXPECT_FALSE((device.*c.set)(8, kTopModulate, kTaTexture, kTaCurrent));
        EXPECT_FALSE((device.*c.get)(8, &op, &a1, &a2));
    }
}

TEST(RecordingDxDeviceTest, RecordsCallsAndKeepsTheCache)
{
    RecordingDxDevice device;
    // The device is the current one as soon as it is constructed, before Init has been called.
    EXPECT_EQ(DxDevice::Get(), &device);
    ASSERT_TRUE(device.Init(nullptr));
    EXPECT_TRUE(device.GetRenderState(kRsDepthTest));
    EXPECT_TRUE(device.SetRenderState(kRsAlphaBlend, true));
    EXPECT_FALSE(device.SetRenderState(15, true));
    EXPECT_TRUE(device.GetRenderState(kRsAlphaBlend));
    EXPECT_TRUE(device.SetTextureColorOp(1, kTopModulate, kTaTexture, kTaCurrent));
    EXPECT_FALSE(device.SetTextureColorOp(8, kTopModulate, kTaTexture, kTaCurrent));
    int op = 0, a1 = 0, a2 = 0;
    EXPECT_TRUE(device.GetTextureColorOp(1, &op, &a1, &a2));
    EXPECT_EQ(op, kTopModulate);
    device.SetTweenFactor(-0.5f);
    EXPECT_EQ(device.GetTweenFactor(), 0);
    device.SetTweenFactor(2);
    EXPECT_EQ(device.GetTweenFactor(), 1);

    static const VertexElement kDecl[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device.CreateVertexBuffer());
    // Room for nine 12-byte vertices and no data. Two triangles from vertex 4 would need vertices
    // 4 to 9, one too many, while from vertex 3 they end exactly at vertex 8.
    ASSERT_TRUE(vb->Create(nullptr, 9 * 12, kDecl, false));
    ASSERT_TRUE(device.SetStreamSource(vb.Get()));
    EXPECT_FALSE(device.DrawPrimitive(kPtTriangleList, 4, 2));
    EXPECT_TRUE(device.DrawPrimitive(kPtTriangleList, 3, 2));
    // The refused draw is recorded too, which makes two. The trailing space keeps longer call
    // names with the same beginning out of the count.
    EXPECT_EQ(device.Count("DrawPrimitive "), 2);
    EXPECT_TRUE(device.Called("SetRenderState 3 1"));
    Matrix m;
    device.GetTransform(kTsWorld, &m);
    EXPECT_EQ(m, Matrix());
    // The diagonal of 2 makes an unwanted overwrite with the default matrix visible.
    Matrix untouched(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    device.GetTransform(3, &untouched);
    EXPECT_EQ(untouched(0, 0), 2) << "an unknown type leaves the output";
}

}  // namespace
