// The model file: the generated cube and strip, a save and load round trip,
// and damaged and hostile files built byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/dcgeometry.h"
#include "engine/device/debugoutput.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcmeshserializer.h"
#include "modelbytes.h"
#include "support/recordingdxdevice.h"

using namespace modelbytes;

namespace {

// An empty name gives the fixtures directory itself with its trailing slash, which SetUp uses as
// the texture search path.
std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// Reads the whole file in binary mode, so that no platform translates line ends inside the model
// data. A file that cannot be opened gives empty Bytes, not an error; the tests notice that only
// because an empty file does not load.
Bytes Fixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every test gets a fresh device and, after the device is initialised, a texture manager that
// looks in the fixtures directory. Clumps are locals of the test bodies, so they are gone before
// TearDown drops the manager, and the manager goes before the device.
class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Init(nullptr));
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(FixturePath(""));
    }
    void TearDown() override { textures.reset(); }

    // Returns only whether the file as a whole was accepted. A true result can still leave an
    // atomic whose geometry is null, so tests of damaged geometry must check GetGeometry() as
    // well.
    bool Load(DcClump& clump, const Bytes& bytes)
    {
        DcMeshSerializer reader(&clump);
        return reader.ReadFromMemory(bytes.data(), bytes.size());
    }
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns Bytes. After a failed write the bytes written so far are still
    // returned.
    Bytes Save(DcClump& clump)
    {
        DcMeshSerializer writer(&clump);
        DcSerializer::OutputStream out;
        EXPECT_TRUE(writer.WriteToStream(out));
        return out.Bytes();
    }

    // Faces as sorted triples of positions, so that orders can differ.
    static std::vector<std::vector<float>> FaceShapes(DcGeometry* g)
    {
        // Three floats per vertex, so vertex v starts at v * 3. The positions come from the mesh,
        // not from a morph target.
        std::vector<float> xyz;
        EXPECT_TRUE(g->GetMesh()->ReadPositions(xyz));
        std::vector<std::vector<float>> shapes;
        for (int f = 0; f < g->GetFaceCount(); ++f) {
            uint32_t c[3];
            uint32_t material = 0;
            EXPECT_TRUE(g->GetFace(f, c));
            EXPECT_TRUE(g->GetFaceMaterial(f, &material));
            // The material index leads each shape, which makes ten floats in all: one material and
            // three corners of three. Two faces with equal corners but swapped materials therefore
            // compare as different.
            std::vector<float> shape = {static_cast<float>(material)};
            for (uint32_t v : c)
                shape.insert(shape.end(), {xyz[v * 3], xyz[v * 3 + 1], xyz[v * 3 + 2]});
            shapes.push_back(shape);
        }
        // Only the order of the faces is levelled out here. The corners inside a face stay in
        // their stored order, so a face whose winding was turned round in a save would still show
        // as a difference.
        std::sort(shapes.begin(), shapes.end());
        return shapes;
    }

    // Declared before the texture manager, so it is destroyed after it whatever TearDown does.
    RecordingDxDevice device;
    std::unique_ptr<TextureManager> textures;
};

}  // namespace

TEST_F(ModelFileTest, CubeLoads)
{
    DcClump clump;
    DebugOutput::Capture log;
    ASSERT_TRUE(Load(clump, Fixture("model_cube.mdl")));
    // A sound file must load without a word in the log, so a new warning in the reader breaks this
    // test too.
    EXPECT_EQ(log.Text(), "");
    ASSERT_EQ(clump.GetAtomicCount(), 1);
    DcAtomic* atomic = clump.GetAtomic(0);
    ASSERT_EQ(atomic->GetFrame(), clump.GetFrameHierarchy());
    EXPECT_EQ(atomic->GetFrame()->Name, "Cube");
    DcGeometry* g = atomic->GetGeometry();
    ASSERT_NE(g, nullptr);
    // A cube with corners split per side has 6 * 4 = 24 vertices, and 6 * 2 = 12 triangles.
    EXPECT_EQ(g->GetVertexCount(), 24);
    EXPECT_EQ(g->GetFaceCount(), 12);
    EXPECT_EQ(g->GetFormatFlags(), 0x16);
    ASSERT_EQ(g->GetMaterialCount(), 2);
    EXPECT_EQ(g->GetMaterial(0)->Textures[0].Get(), nullptr);
    ASSERT_NE(g->GetMaterial(1)->Textures[0].Get(), nullptr);
    EXPECT_EQ(g->GetMaterial(1)->Textures[0]->GetName(), "cube_green");
    // File code 1 repeats: per-axis value 0.
    EXPECT_EQ(g->GetMaterial(1)->Textures[0]->AddressU, 0);
    EXPECT_EQ(g->GetMaterial(1)->GetTextureTransform(0), nullptr);  // identity in the file
    ASSERT_EQ(g->GetMesh()->GetGroupCount(), 2);
    // The mesh holds one group per material, and together the groups cover each face once: 8 + 4 =
    // 12.
    EXPECT_EQ(g->GetMesh()->GetGroup(0)->FaceCount, 8u);
    EXPECT_EQ(g->GetMesh()->GetGroup(1)->FaceCount, 4u);
    ASSERT_EQ(g->GetMorphTargetCount(), 2);
    // The second shape is the cube at twice the size. Its corner (2, 2, 2) lies sqrt(4 + 4 + 4) =
    // 2 * sqrt(3) from the centre, which is the sphere radius expected below.
    EXPECT_FLOAT_EQ(g->GetMorphTarget(0)->GetBoundingBox().Max().x, 1);
    EXPECT_FLOAT_EQ(g->GetMorphTarget(1)->GetBoundingBox().Max().x, 2);
    EXPECT_NEAR(g->GetMorphTarget(1)->GetBoundingSphere().Radius(), 2 * std::sqrt(3.0f), 1e-5f);
    // The second target must own a separate buffer, since its positions differ from those the mesh
    // already holds.
    EXPECT_NE(g->GetMorphTarget(1)->GetVertexBuffer(), g->GetMesh()->GetVertexBuffer());
    float* uv = g->GetTexCoords(0);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv[0], 0);
    EXPECT_EQ(uv[1], 1);
}

TEST_F(ModelFileTest, SaveThenLoadKeepsTheModel)
{
    // The second pass drops the system copies before saving, so the writer has to get its data
    // without them and still produce a complete file.
    for (bool released : {false, true}) {
        SCOPED_TRACE(released ? "copies released" : "copies kept");
        DcClump first;
        ASSERT_TRUE(Load(first, Fixture("model_cube.mdl")));
        if (released)
            first.ReleaseSystemCopies();
        const Bytes saved = Save(first);
        DcClump second;
        ASSERT_TRUE(Load(second, saved));
        // In the released pass everything read from this geometry, by FaceShapes and GetTexCoords
        // alike, is read after its system copies were dropped, so these calls must still deliver.
        DcGeometry* a = first.GetAtomic(0)->GetGeometry();
        DcGeometry* b = second.GetAtomic(0)->GetGeometry();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetVertexCount(), 24);
        EXPECT_EQ(FaceShapes(a), FaceShapes(b));
        EXPECT_EQ(b->GetMaterialCount(), 2);
        EXPECT_EQ(b->GetMaterial(0)->Colors.diffuse[0], 1);
        // Pointer equality: both clumps must share the one texture object, so loading the same
        // name again may not create a second texture.
        EXPECT_EQ(b->GetMaterial(1)->Textures[0].Get(), a->GetMaterial(1)->Textures[0].Get());
        ASSERT_EQ(b->GetMorphTargetCount(), 2);
        EXPECT_FLOAT_EQ(b->GetMorphTarget(1)->GetBoundingBox().Min().y, -2);
        EXPECT_EQ(second.GetFrameHierarchy()->Name, "Cube");
        // 24 vertices with two 4-byte floats each. Unlike the faces, the vertices are compared in
        // place, so a save must keep their order.
        EXPECT_EQ(memcmp(b->GetTexCoords(0), a->GetTexCoords(0), 24 * 8), 0);
        // A second save of what was loaded gives the same bytes.
        EXPECT_EQ(Save(second), saved);
    }
}

TEST_F(ModelFileTest, StripHasItsSkinAndFrames)
{
    DcClump clump;
    ASSERT_TRUE(Load(clump, Fixture("model_strip.mdl")));
    DcFrame* root = clump.GetFrameHierarchy();
    // The root with Bone1 and, below that, Bone2. The bones are ordinary frames of the hierarchy,
    // which is why they can be found by name and by id.
    EXPECT_EQ(root->CountFrames(), 3);
    ASSERT_NE(root->FindByName("Bone2"), nullptr);
    EXPECT_EQ(root->FindByName("Bone2")->GetParent()->Name, "Bone1");
    EXPECT_EQ(root->FindById(2), root->FindByName("Bone2"));
    DcAtomic* atomic = clump.GetAtomic(0);
    DcGeometry* g = atomic->GetGeometry();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetSkin(), nullptr);
    EXPECT_EQ(g->GetSkin()->GetBoneCount(), 2);
    EXPECT_EQ(g->GetSkin()->GetInfo()->GetBone(1)->name, "Bone2");
    // Row 3 of a matrix holds the translation, so this offset moves by -1 along x.
    EXPECT_FLOAT_EQ(g->GetSkin()->GetInfo()->GetBone(1)->offset(3, 0), -1);
    ASSERT_NE(atomic->GetSkinState(), nullptr);
    // The palette is looked at only after BindSkin, which ties the skin's bones to the frames of
    // this clump.
    ASSERT_TRUE(atomic->BindSkin());
    // The palette stores the address of the frame's World matrix, not a copy. Moving a frame and
    // updating its matrices therefore reaches the skin without a new bind, but the frame must
    // outlive the palette entry.
    EXPECT_EQ(atomic->GetSkinState()->GetPalette()[1], &root->FindByName("Bone2")->World);
    // Skinned bounds through the first bone: the rest pose.
    EXPECT_FLOAT_EQ(g->GetMorphTarget(0)->GetBoundingBox().Max().x, 2);
    // Round trip keeps the bones.
    const Bytes saved = Save(clump);
    DcClump again;
    ASSERT_TRUE(Load(again, saved));
    ASSERT_NE(again.GetAtomic(0)->GetGeometry()->GetSkin(), nullptr);
    EXPECT_EQ(again.GetAtomic(0)->GetGeometry()->GetSkin()->GetInfo()->GetBone(0)->vertices.size(), 4u);
}

TEST_F(ModelFileTest, DamagedFilesGiveTheirLine)
{
    // One damaged file and what must come of it. The geometry field counts only when Load succeeds
    // and the clump has an atomic; the line is looked for anywhere in the log, so other lines may
    // stand beside it.
    struct Case {
        const char* name;
        Bytes file;
        bool result;
        bool geometry;     // the atomic keeps a geometry
        const char* line;  // expected in the log ("" = no line)
    };
    // The same kind of stray chunk has different results by place: inside a material it is passed
    // over and the geometry stays, while directly inside a geometry it costs the atomic its
    // geometry.
    const Bytes unknownInMaterial =
        File(Frame(0, "Root", 0),
             {Atomic("Root", Geometry(3, 1, 0,
                                      {MaterialSet({Material(0, 1, 0, Chunk(0x7777, U32(5)))}),
                                       Faces(1, {0}, {0, 1, 2}), MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))});
    // One map more than a material can hold. The extra one is logged and left out, and the
    // material and its geometry are kept.
    Bytes fiveMaps;
    for (int i = 0; i < 5; ++i)
        fiveMaps << DiffuseMap("");
    const Bytes fifthMap =
        File(Frame(0, "Root", 0), {Atomic("Root", Geometry(3, 1, 0, {MaterialSet({Material(1, 1, 1, fiveMaps)}),
                                                                     Faces(1, {0}, {0, 1, 2}),
                                                                     MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))});
    // Two levels of failure are told apart. Damage inside a geometry loses that geometry only, and
    // Load still returns true; a wrong version or a bad root frame fails the whole load. As an
    // example of the first, three vertices allow corners 0 to 2, so a face with corners 0, 1, 3 is
    // refused, one past the end.
    const Case cases[] = {
        {"valid triangle", TriangleFile(), true, true, ""},
        {"version 1.0", File(Frame(0, "Root", 0), {}, "1.0"), false, false, ""},
        {"unknown chunk in a geometry", TriangleFile({Chunk(0x100B, U32(1))}), true, false,
         "DcMeshSerializer: Atomic has no geometry.\n"},
        {"unknown chunk in a material", unknownInMaterial, true, true, ""},
        {"face-count mismatch", TriangleFile({}, 2), true, false,
         "DcMeshSerializer: Read faces failed(invalid face count).\n"},
        {"sibling flag on the root frame", File(Frame(0, "Root", 1, Frame(1, "B", 0)), {}), false, false,
         "DcMeshSerializer: Sibling frame ignored (no parent frame).\n"},
        {"zero bones", TriangleFile({Skin({})}), true, false, "DcMeshSerializer: Zero bones of SkinInfo.\n"},
        {"set-count mismatch", TriangleFile({Chunk(0x100A, U8(1))}), true, false,
         "DcMeshSerializer: Read texture coordinates failed(invalid set count).\n"},
        {"fifth diffuse map", fifthMap, true, true,
         "DcMeshSerializer: number of diffuse map exceeding MAX_DUAL_TEXTURES.\n"},
        {"colours without a colour element", TriangleFile({Chunk(0x1009, U32(0) << U32(0) << U32(0))}), true, false,
         "DcMeshSerializer: Atomic has no geometry.\n"},
        {"zero influences", TriangleFile({Skin({Bone("Root", {}, {})})}), true, true,
         "DcMeshSerializer: Zero influence of skin bone.\n"},
        {"corner past the vertices", File(Frame(0, "Root", 0), {Atomic("Root", Geometry(3, 1, 0, {Faces(1, {0}, {0, 1, 3}),
                                                                     MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))}),
         true, false, "DcMeshSerializer: Read faces failed(vertex index out of range).\n"},
        {"zero vertices", File(Frame(0, "Root", 0), {Atomic("Root", Geometry(0, 1, 0, {}))}), true, false,
         "DcMeshSerializer: Read geometry failed(invalid vertex/face count).\n"},
        {"environment map not found", TriangleFile({}, 1, Chunk(0x1016, Str("nomap"))), true, true,
         "DcMeshSerializer: Read enviornment map nomap failed.\n"},
        {"zero faces", File(Frame(0, "Root", 0), {Atomic("Root", Geometry(3, 0, 0, {MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))}),
         true, false, "DcMeshSerializer: Read geometry failed(invalid vertex/face count).\n"},
        {"counts of 2^32 - 1", File(Frame(0, "Root", 0), {Atomic("Root", Geometry(0xFFFFFFFFu, 0xFFFFFFFFu, 0, {}))}),
         true, false, "DcMeshSerializer: Read geometry failed(invalid vertex/face count).\n"},
        {"atomic with an unknown frame", File(Frame(5, "Root", 0), {Atomic("Nowhere", Bytes())}), true, false,
         "DcMeshSerializer: Atomic has no frame.\n"},
        {"clump id wrong", Bytes(), false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcClump clump;
        DebugOutput::Capture log;
        EXPECT_EQ(Load(clump, c.file), c.result);
        // A case without an expected line does not demand an empty log, only that nothing in it
        // says "failed".
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        } else {
            EXPECT_EQ(log.Text().find("failed"), std::string::npos) << log.Text();
        }
        // A file may hold no atomics at all, and then there is no geometry to ask about.
        if (c.result && clump.GetAtomicCount() > 0) {
            EXPECT_EQ(clump.GetAtomic(0)->GetGeometry() != nullptr, c.geometry);
        }
        // After a refused load nothing is assumed about the clump's contents, so its frame
        // hierarchy is not touched.
        if (!c.result)
            continue;
        // World matrices come first, because Render places the atomics by them. An atomic left
        // without a geometry has to be passed over here without a crash.
        clump.GetFrameHierarchy()->UpdateWorldMatrix();
        clump.Render();  // draws what was kept, nothing of what was refused
    }
}

TEST_F(ModelFileTest, MapChunksChooseTheMaterialKind)
{
    // The maps are the raw chunks placed inside the only material of a one-triangle file, and the
    // kind is what the reader must have made of them.
    struct Case {
        const char* name;
        Bytes maps;
        int kind;
    };
    // A chunk alone does not decide the kind: an environment map whose texture cannot be found
    // leaves the material plain, while a light map chunk makes a light map material even with
    // nothing in it.
    const Case cases[] = {
        {"one diffuse map", DiffuseMap("cube_green"), MeshMaterial::kPlain},
        {"light map without its byte", Chunk(0x1017, {}), MeshMaterial::kLightmap},
        {"light map on set 0", Chunk(0x1017, U8(0)), MeshMaterial::kLightmap},
        {"environment map not found", Chunk(0x1016, Str("nomap")), MeshMaterial::kPlain},
        {"environment map", Chunk(0x1016, Str("cube_green") << Str("")), MeshMaterial::kBumpEnv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcClump clump;
        DebugOutput::Capture log;
        ASSERT_TRUE(Load(clump, TriangleFile({}, 1, c.maps)));
        MeshMaterial* m = clump.GetAtomic(0)->GetGeometry()->GetMaterial(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetKind(), c.kind);
        EXPECT_EQ(m->Colors.diffuse[0], 1);  // the base fields survive an upgrade
        if (c.kind == MeshMaterial::kLightmap) {
            // A chunk header takes 6 bytes, 2 for the id and 4 for the size. A light map chunk of
            // exactly 6 bytes names no set and gets the default, 1; with its one byte it is 7 long
            // and the set is the 0 it holds.
            EXPECT_EQ(static_cast<LightmapMaterial*>(m)->LightMapTexCoordSet, c.maps.size() > 6 ? 0 : 1);
        }
        // Written and read again, the kind stays.
        DcClump again;
        ASSERT_TRUE(Load(again, Save(clump)));
        EXPECT_EQ(again.GetAtomic(0)->GetGeometry()->GetMaterial(0)->GetKind(), c.kind);
    }
}

TEST_F(ModelFileTest, DualTextureMaterialKeepsTheBaseFields)
{
    const Bytes file = TriangleFile();
    // The first diffuse map goes to the base Textures[0]. The second one turns the material into
    // the dual texture kind and lands in Maps[0] of the derived class.
    Bytes maps = DiffuseMap("cube_green");
    maps << DiffuseMap("cube_green");
    // Three different diffuse values, so that a base field lost or moved to another channel in the
    // upgrade cannot pass unseen.
    const Bytes two = File(Frame(0, "Root", 0), {Atomic("Root", Geometry(3, 1, 0, {MaterialSet({Material(0.5f, 0.25f, 1, maps)}),
                                                                                  Faces(1, {0}, {0, 1, 2}),
                                                                                  MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))});
    DcClump clump;
    ASSERT_TRUE(Load(clump, two));
    MeshMaterial* m = clump.GetAtomic(0)->GetGeometry()->GetMaterial(0);
    // ASSERT, since the static_cast below is valid only for this kind.
    ASSERT_EQ(m->GetKind(), MeshMaterial::kDualTexture);
    EXPECT_EQ(m->Colors.diffuse[1], 0.25f);
    EXPECT_NE(m->Textures[0].Get(), nullptr);
    EXPECT_NE(static_cast<DualTextureMaterial*>(m)->Maps[0].Get(), nullptr);
}

TEST_F(ModelFileTest, EveryTruncationFails)
{
    for (const char* name : {"model_cube.mdl", "model_strip.mdl"}) {
        const Bytes whole = Fixture(name);
        // Without this a fixture that could not be read would pass, because both loops below would
        // run zero times.
        ASSERT_GT(whole.size(), 100u);
        DebugOutput::Capture quiet;
        // Runs from the empty file to one byte short of the whole; the whole file is left out
        // because that one must load.
        for (size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + n);
            DcClump clump;
            EXPECT_FALSE(Load(clump, cut)) << name << " cut at " << n;
        }
        // The same cuts with the clump's size patched to fit: the damage is
        // then met inside, by the nested readers. Whatever loads draws.
        const size_t clumpSize = 6 + 2 + 3 + 2;  // root header, version "1.1", clump id
        // The size field sits at offset 6 + 2 + 3 + 2 = 13 and takes 4 bytes, so the shortest cut
        // here is 17 bytes, a clump with size 0. A cut at 100 gets the size 100 - 13 - 4 = 83. The
        // root header keeps its old size.
        for (size_t n = clumpSize + 4; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + n);
            const uint32_t size = static_cast<uint32_t>(n - clumpSize - 4);
            // Offset 13 is not aligned for a 4-byte integer, so the value is copied in as bytes.
            std::memcpy(&cut[clumpSize], &size, 4);
            DcClump clump;
            // Either answer is accepted. The test is that no cut crashes the reader, and that a
            // clump it does accept can be drawn.
            if (Load(clump, cut)) {
                clump.GetFrameHierarchy()->UpdateWorldMatrix();
                clump.Render();
            }
        }
    }
}

TEST_F(ModelFileTest, HostileStructures)
{
    DebugOutput::Capture quiet;
    {
        // Frames nested 10,000 deep: refused, without exhausting the stack.
        // Each level is its header and fields followed by the level below, so
        // the levels' heads are laid out first and the sizes run outward.
        const int depth = 10000;
        const Bytes leaf = Frame(9999, "leaf", 0);
        // The fields shared by every level but the last: id, name, matrix and the flag 2, which
        // says that a child frame follows. The levels are identical, so one copy of these bytes
        // serves for all.
        Bytes head = U16(0);
        head << Str("f") << Identity() << U8(2);
        std::vector<Bytes> heads(depth - 1);
        uint32_t inner = static_cast<uint32_t>(leaf.size());
        // Works from the innermost level out, since a level's size must include everything below
        // it. Each step adds its own fields to inner, and then 6 bytes for the id and size in
        // front, so the cost stays linear in the depth.
        for (int i = depth - 2; i >= 0; --i) {
            const uint32_t size = static_cast<uint32_t>(head.size()) + inner;
            heads[i] = U16(0x1004);
            heads[i] << U32(size) << head;
            inner = size + 6;
        }
        Bytes nested;
        // After the loop inner is the full length of the outermost frame, header included. It
        // sizes the buffer here and checks the layout arithmetic below.
        nested.reserve(inner);
        for (const Bytes& h : heads)
            nested << h;
        nested << leaf;
        ASSERT_EQ(nested.size(), inner);
        DcClump clump;
        EXPECT_FALSE(Load(clump, File(nested, {})));
        EXPECT_TRUE(quiet.Contains("DcMeshSerializer: Read clump failed(invalid frame).\n"));
    }
    {
        // NaN positions and 300 bones on one vertex load and draw.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // All 300 bones hang on vertex 0 with weight 1/300, so the weights still add up to about
        // 1. They all name the root frame, which exists, so the skin can be bound.
        std::vector<Bytes> bones;
        for (int b = 0; b < 300; ++b)
            bones.push_back(Bone("Root", {0}, {1.0f / 300}));
        const Bytes file = File(Frame(0, "Root", 0),
                                {Atomic("Root", Geometry(3, 1, 0x2, {Faces(1, {0}, {0, 1, 2}),
                                                                      MorphTargetSet({MorphTarget({nan, 0, 0, 0, nan, 0, 1, 0, 0})}),
                                                                      Skin(bones)}))});
        DcClump clump;
        ASSERT_TRUE(Load(clump, file));
        DcAtomic* atomic = clump.GetAtomic(0);
        ASSERT_NE(atomic->GetGeometry(), nullptr);
        // 300 does not fit in a byte; a count kept in one would come out as 300 - 256 = 44.
        EXPECT_EQ(atomic->GetGeometry()->GetSkin()->GetInfo()->GetMaxVertexInfluences(), 300);
        clump.GetFrameHierarchy()->UpdateWorldMatrix();
        clump.Render();
    }
    {
        // A bone claiming 2^32 - 1 influences in a few bytes.
        Bytes bone = Str("Root");
        // The influence count is followed by just four bytes. The chunk around it has a correct
        // size, so only the bone's own count is false: the load goes on and the atomic loses its
        // geometry.
        bone << U32(0xFFFFFFFFu) << U32(0);
        DcClump clump;
        EXPECT_TRUE(Load(clump, TriangleFile({Skin({Chunk(0x1012, bone)})})));
        EXPECT_EQ(clump.GetAtomic(0)->GetGeometry(), nullptr);
    }
}

TEST_F(ModelFileTest, MapAddressCodesAndTransforms)
{
    // Fetched before the loop because the address modes are kept on the texture, not on the
    // material, and every load below resolves to this same object.
    DcTexture* texture = textures->GetTexture("cube_green");
    ASSERT_NE(texture, nullptr);
    struct Case {
        uint8_t code;
        int address;  // per-axis value after reading (-5: left as it was)
        std::vector<float> transform;
        bool matrix;
    };
    // File codes and per-axis values are not the same numbers: 0 and 1 change places, 2 stays 2,
    // and a code outside the known ones, here 7, leaves the texture alone. The transform is stored
    // as a matrix only when it is not the identity.
    const Case cases[] = {
        {0, 1, {1, 0, 0, 1, 0, 0}, false},
        {1, 0, {1, 0, 0, 1, 0, 0}, false},
        {2, 2, {2, 0, 0, 1, 0.5f, 0}, true},
        {7, -5, {1, 0.5f, 0, 1, 0, 0.25f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Must be set again for each case. The texture is shared, so the value of the previous
        // case would otherwise hide a reader that sets nothing.
        texture->AddressU = texture->AddressV = -5;
        Bytes map = Str("cube_green");
        // After the name come the two address codes, the texture coordinate set and six floats.
        map << U8(c.code) << U8(c.code) << U8(1);
        for (float f : c.transform)
            map << F32({f});
        const Bytes file = File(Frame(0, "Root", 0),
                                {Atomic("Root", Geometry(3, 1, 0x10, {MaterialSet({Material(1, 1, 1, Chunk(0x1015, map))}),
                                                                       Faces(1, {0}, {0, 1, 2}),
                                                                       MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})}))});
        DcClump clump;
        ASSERT_TRUE(Load(clump, file));
        MeshMaterial* m = clump.GetAtomic(0)->GetGeometry()->GetMaterial(0);
        EXPECT_EQ(m->Textures[0].Get(), texture);
        EXPECT_EQ(texture->AddressU, c.address);
        EXPECT_EQ(m->TexCoordSet, 1);
        const Matrix* t = m->GetTextureTransform(0);
        ASSERT_EQ(t != nullptr, c.matrix);
        if (t) {
            // The six floats are three rows of two, and the last pair is the translation in row 3.
            // For {2, 0, 0, 1, 0.5, 0} that gives (0,0) = 2 and (3,0) = 0.5.
            EXPECT_EQ((*t)(0, 0), c.transform[0]);
            EXPECT_EQ((*t)(0, 1), c.transform[1]);
            EXPECT_EQ((*t)(3, 0), c.transform[4]);
            EXPECT_EQ((*t)(3, 1), c.transform[5]);
        }
        // The marker -5 corresponds to no file code, so this case is not saved again.
        if (c.address < 0)
            continue;
        // Written back with the same code and transform.
        DcClump again;
        ASSERT_TRUE(Load(again, Save(clump)));
        MeshMaterial* m2 = again.GetAtomic(0)->GetGeometry()->GetMaterial(0);
        EXPECT_EQ(texture->AddressU, c.address);
        EXPECT_EQ(m2->GetTextureTransform(0) != nullptr, c.matrix);
    }
}

TEST_F(ModelFileTest, AtomicFramesAreWrittenByNameWithIdZero)
{
    // Root (id 0) > "Hand" (id 3) > unnamed (id 4); atomics on the named and
    // on the unnamed frame.
    Bytes inner = Frame(4, "", 0);
    // The ids 0, 3 and 4 leave a gap, so that an id cannot be mistaken for a position in the
    // hierarchy.
    const Bytes frames = Frame(0, "Root", 2, Frame(3, "Hand", 2, inner));
    const Bytes geometry = Geometry(3, 1, 0, {Faces(1, {0}, {0, 1, 2}),
                                              MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})});
    // An atomic that finds its frame by number: an empty name followed by the id 4. The other
    // atomic finds its frame by name.
    Bytes byId = Str("");
    byId << U16(4) << geometry;
    DcClump clump;
    // The file says "hand" and the frame is called "Hand", so the lookup by name must ignore case.
    ASSERT_TRUE(Load(clump, File(frames, {Atomic("hand", geometry), Chunk(0x1003, byId)})));
    DcFrame* root = clump.GetFrameHierarchy();
    EXPECT_EQ(clump.GetAtomic(0)->GetFrame(), root->FindByName("Hand"));
    EXPECT_EQ(clump.GetAtomic(1)->GetFrame(), root->FindById(4));
    DcClump again;
    ASSERT_TRUE(Load(again, Save(clump)));
    // The name comes back in the frame's own spelling, not in the one the first atomic used.
    EXPECT_EQ(again.GetAtomic(0)->GetFrame()->Name, "Hand");
    // The unnamed frame's atomic comes back on the frame whose id is 0.
    EXPECT_EQ(again.GetAtomic(1)->GetFrame(), again.GetFrameHierarchy());
    EXPECT_EQ(again.GetFrameHierarchy()->CountFrames(), 3);
}
