/*
 * Tests template files from parsing to the finished object. Loading a file registers a library of
 * named entries without building anything; the first request for a name builds a prototype from
 * its description, and callers receive clones of it. The tests follow that path through the shared
 * registry, the limit on built prototypes, damaged and very large files, and templates that cannot
 * be built. The last fixture adds a texture manager to check which folder and search path are in
 * force while a prototype loads. Registry and prototypes are global, so the fixtures empty them
 * around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Vexo/files/filesystem.h"
#include "engine/device/texturefixtures.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/templatelibrary.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"
#include "templatetesting.h"

namespace {

// Looks its "Texture" up while it loads, recording what it saw.
class TexturedObject : public Dummy {
public:
    static constexpr PxTypeId kTypeId{201, 16};
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Textured"; }
    // Found is declared in this class, so it is copied by hand after CopyFrom. Without that a
    // clone would report false although its prototype had found the texture.
    PxObject* Clone() const override
    {
        auto* copy = new TexturedObject();
        copy->CopyFrom(*this);
        copy->Found = Found;
        return copy;
    }
    bool SerializeProperties(MarkupNode& node, bool write) override
    {
        Dummy::SerializeProperties(node, write);
        std::string name;
        // The lookup happens on reading alone, so Lookups counts how often an object was loaded
        // from its description; cloning does not add to it.
        if (!write && scenexml::ReadText(node, "Texture", &name)) {
            ++Lookups;
            // Path and directory are noted at the moment of the lookup, because both are put back
            // before CreateFromTemplate returns and a test could not see them afterwards.
            SearchPathSeen = TextureManager::Get()->GetSearchPath();
            DirectorySeen = FileSystem::GetCurrentDirectory();
            Found = TextureManager::Get()->GetTexture(name) != nullptr;
        }
        return true;
    }
    bool Found = false;
    // Static, because the test cannot reach the prototype that did the loading, just its clones.
    // The values outlive a test.
    static inline int Lookups = 0;
    static inline std::string SearchPathSeen;
    static inline std::string DirectorySeen;
};

class TemplatesTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the scene with its children first, then the template
    // registry, then the prototypes.
    PrototypeScope prototypes;
    TemplateScope templates;
    Area scene;
};

TEST_F(TemplatesTest, TwoInstancesBuildOnceAndAreIndependent)
{
    std::string path = templates.WriteFile("fx/a.xml", "<TestObject><Name>spark</Name><Position>1 2 3</Position></TestObject>");
    TemplateLibrary* library = LoadTemplateFile(path);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->EntryCount(), 1);
    EXPECT_EQ(Log().constructed, 0) << "nothing is built while parsing";

    PxObject* first = scene.CreateFromTemplate("spark");
    PxObject* second = scene.CreateFromTemplate("spark");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Log().constructed, 3) << "one prototype, then two clones";
    EXPECT_EQ(first->TemplateName, "spark");
    EXPECT_EQ(second->TemplateName, "spark");
    EXPECT_EQ(first->Name, "spark");
    EXPECT_EQ(first->Parent, nullptr) << "not added to the scene";
    EXPECT_EQ(scene.GetChildCount(), 0);

    // Moving one clone must not show in the other, which keeps the position read from the file.
    static_cast<Dummy*>(first)->SetPosition(Vec3(9, 9, 9));
    EXPECT_EQ(static_cast<Dummy*>(second)->GetPosition(), Vec3(1, 2, 3));
    // Objects from CreateFromTemplate have no parent, so the test gives up their references
    // itself. Those made by CreateChildFromTemplate are left to the scene.
    first->Release();
    second->Release();

    // Rebuilding the prototype leaves earlier clones alone.
    PxObject* third = scene.CreateFromTemplate("spark");
    // The entry and its description stay; just the built object goes, and the next request builds
    // it anew.
    library->FindEntry("spark")->ReleasePrototype();
    PxObject* fourth = scene.CreateFromTemplate("spark");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(static_cast<Dummy*>(third)->GetPosition(), Vec3(1, 2, 3));
    third->Release();
    fourth->Release();

    EXPECT_EQ(scene.CreateFromTemplate("nothing"), nullptr);
    EXPECT_EQ(scene.CreateChildFromTemplate("nothing", nullptr), nullptr);
    EXPECT_EQ(scene.GetChildCount(), 0);
}

TEST_F(TemplatesTest, CreateChildFromTemplateNamesAndAdds)
{
    LoadTemplateFile(templates.WriteFile("t.xml", DummyTemplate("d")));
    std::string name = "renamed";
    // A given name replaces the template's name on the new child; with a null pointer, as below,
    // the child keeps the name from the file.
    PxObject* obj = scene.CreateChildFromTemplate("d", &name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Name, "renamed");
    EXPECT_EQ(scene.FindChild("renamed"), obj);
    PxObject* kept = scene.CreateChildFromTemplate("d", nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Name, "d");
    EXPECT_EQ(scene.GetChildCount(), 2);
}

TEST_F(TemplatesTest, LeastRecentlyUsedPrototypesAreEvicted)
{
    std::string objects;
    // One more than the limit of 256 that TemplateScope sets, so building the last one must push
    // out exactly one.
    for (int i = 0; i < 257; ++i)
        objects += DummyTemplate("t" + std::to_string(i));
    TemplateLibrary* library = LoadTemplateFile(templates.WriteFile("many.xml", objects));
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->EntryCount(), 257);
    for (int i = 0; i < 257; ++i) {
        PxObject* obj = scene.CreateFromTemplate("t" + std::to_string(i));
        ASSERT_NE(obj, nullptr) << i;
        // Releasing the clone does not release the prototype, which stays counted among the built
        // templates.
        obj->Release();
    }
    EXPECT_EQ(GetBuiltTemplateCount(), 256);
    // t0 was requested first and not again, so it is the oldest when t256 is built.
    EXPECT_FALSE(library->FindEntry("t0")->HasPrototype()) << "the least recently used went";
    EXPECT_TRUE(library->FindEntry("t1")->HasPrototype());
    EXPECT_TRUE(library->FindEntry("t256")->HasPrototype());

    PxObject* again = scene.CreateFromTemplate("t0");
    ASSERT_NE(again, nullptr) << "rebuilt from its description";
    again->Release();
    EXPECT_TRUE(library->FindEntry("t0")->HasPrototype());
    // Building t0 again needs room, and t1 is now the oldest. The HasPrototype call on t1 above
    // did not count as a use.
    EXPECT_FALSE(library->FindEntry("t1")->HasPrototype());
    EXPECT_EQ(GetBuiltTemplateCount(), 256);
}

TEST_F(TemplatesTest, RegistryKeyedByBareFileName)
{
    std::string a = templates.WriteFile("one/fx.xml", DummyTemplate("a"));
    std::string b = templates.WriteFile("two/fx.xml", DummyTemplate("b"));
    TemplateLibrary* first = LoadTemplateFile(a);
    ASSERT_NE(first, nullptr);
    // This one reference belongs to the registry. LoadTemplateFile returns the pointer without
    // adding another, so a caller who wants to keep the library must call AddRef.
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(LoadTemplateFile(a), first);
    EXPECT_EQ(LoadTemplateFile(b), first) << "another folder, same file name";
    // No such file was written: a known file name is answered from the registry, whatever folder
    // is given.
    EXPECT_EQ(LoadTemplateFile("nowhere/fx.xml"), first);
    EXPECT_EQ(first->RefCount(), 1) << "no new reference";
    EXPECT_EQ(TemplateLibrary::Count(), 1);
    EXPECT_EQ(first->FileName, "fx.xml");
    EXPECT_EQ(first->Directory, templates.folder.Path() + "/one/");
    // The second fx.xml was taken for the first, so its templates were not read.
    EXPECT_EQ(TemplateLibrary::Find("b"), nullptr);

    // A name in two files resolves to the file loaded first.
    std::string c = templates.WriteFile("c.xml", DummyTemplate("a", "<Position>5 5 5</Position>"));
    TemplateLibrary* second = LoadTemplateFile(c);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TemplateLibrary::Find("a")->GetLibrary(), first);
    EXPECT_EQ(TemplateLibrary::GetAt(0), first);
    EXPECT_EQ(TemplateLibrary::GetAt(1), second);
    // Libraries are listed in loading order, and an index outside the list gives null on either
    // side.
    EXPECT_EQ(TemplateLibrary::GetAt(2), nullptr);
    EXPECT_EQ(TemplateLibrary::GetAt(-1), nullptr);

    // Purging keeps a library somebody else holds.
    second->AddRef();
    TemplateLibrary::PurgeUnused();
    EXPECT_EQ(TemplateLibrary::Count(), 1);
    EXPECT_EQ(TemplateLibrary::GetAt(0), second);
    // Purging takes a reference from this library as well, from two down to one, but leaves it
    // listed. The first library had just the registry's reference and is gone.
    EXPECT_EQ(second->RefCount(), 1);
}

TEST_F(TemplatesTest, FilesThatGiveNoOrFewTemplates)
{
    struct Case {
        const char* name;
        std::string text;
        int entries;  // at most; -1: no library
    };
    // Missing or empty Objects still give a library, just an empty one, and a file cut off in the
    // middle keeps what was complete. Elements without a name share one entry at most.
    const Case cases[] = {
        {"no Objects", "<T><ImagePath>x</ImagePath></T>", 0},
        {"empty Objects", "<T><Objects/></T>", 0},
        {"duplicate names", "<T><Objects>" + DummyTemplate("a", "<Position>1 0 0</Position>") +
                                DummyTemplate("a", "<Position>2 0 0</Position>") + "</Objects></T>",
         1},
        {"many unnamed", "<T><Objects><Dummy><Scale>1</Scale></Dummy><Dummy></Dummy></Objects></T>", 1},
        {"unnamed", "<T><Objects><Dummy/><Dummy/></Objects></T>", 1},
        {"cut short", "<T><Objects><Dummy><Name>a</Name></Dummy><Dummy><Na", 1},
        {"binary junk", std::string("\xFF\xFF\x01\x02\x03", 5), -1},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The number in the file name is needed: the registry goes by bare file name, so reusing a
        // name would return the library of an earlier case and leave the new text unread.
        std::string path = templates.folder.Write("case" + std::to_string(i++) + ".xml", c.text);
        TemplateLibrary* library = LoadTemplateFile(path);
        if (c.entries < 0) {
            EXPECT_EQ(library, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(library, nullptr) << c.name;
        EXPECT_LE(library->EntryCount(), c.entries) << c.name;
    }
    // The first definition of a name wins.
    PxObject* a = scene.CreateFromTemplate("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<Dummy*>(a)->GetPosition(), Vec3(1, 0, 0));
    a->Release();

    int before = TemplateLibrary::Count();
    EXPECT_EQ(LoadTemplateFile(templates.folder / "missing.xml"), nullptr);
    EXPECT_EQ(TemplateLibrary::Count(), before) << "nothing registered";
}

TEST_F(TemplatesTest, UnregisteredTypeFailsOnceNeverRetried)
{
    LoadTemplateFile(templates.WriteFile("t.xml",
                                         "<Unknown><Name>u</Name></Unknown>"
                                         "<Textured><Name>later</Name></Textured>"
                                         "<Area><Name>scene</Name></Area>"));
    // An entry exists even for a type nobody registered, because the type is looked up at the
    // first attempt to build.
    TemplateEntry* unknown = TemplateLibrary::Find("u");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(scene.CreateFromTemplate("u"), nullptr);
    EXPECT_TRUE(unknown->BuildFailed);

    EXPECT_EQ(scene.CreateFromTemplate("later"), nullptr) << "type not registered yet";
    // BuildFailed stays set on the entry, so a type must be registered before its templates are
    // first asked for.
    RegisterPrototype(new TexturedObject());
    EXPECT_EQ(scene.CreateFromTemplate("later"), nullptr) << "a failed template is not tried again";

    // A whole scene is never built from a template, even with Area registered.
    RegisterPrototype(new Area());
    EXPECT_EQ(scene.CreateFromTemplate("scene"), nullptr);
    EXPECT_TRUE(TemplateLibrary::Find("scene")->BuildFailed);
    EXPECT_EQ(TemplateLibrary::Count(), 1) << "the registry is left alone";
}

TEST_F(TemplatesTest, SceneInsideAGroupIsSkipped)
{
    RegisterPrototype(new Area());
    // The inner Area names a template file of its own. The checks below show that it is left out
    // while its neighbours d and e are kept, and that the registry is not changed by building the
    // group.
    LoadTemplateFile(templates.WriteFile("fx.xml", "<Group><Name>g</Name><Objects>" + DummyTemplate("d") +
                                                       "<Area><Name>inner</Name><Templates>x.xml</Templates></Area>" +
                                                       DummyTemplate("e") + "</Objects></Group>"));
    PxObject* group = scene.CreateFromTemplate("g");
    ASSERT_NE(group, nullptr);
    auto* list = static_cast<PxObjectList*>(group);
    EXPECT_EQ(list->GetChildCount(), 2);
    EXPECT_EQ(list->FindChild("inner"), nullptr);
    EXPECT_EQ(TemplateLibrary::Count(), 1);
    EXPECT_NE(TemplateLibrary::Find("g"), nullptr) << "fx.xml still registered";
    group->Release();
}

TEST_F(TemplatesTest, DeepAndLargeFilesStayBounded)
{
    // With the named outer group this makes 201 groups inside one another. The test asks just that
    // the outermost one is built, not how many levels survive.
    std::string nested = DummyTemplate("leaf");
    for (int i = 0; i < 200; ++i)
        nested = "<Group><Objects>" + nested + "</Objects></Group>";
    std::string objects = "<Group><Name>deep</Name><Objects>" + nested + "</Objects></Group>";
    for (int i = 0; i < 10000; ++i)
        objects += DummyTemplate("n" + std::to_string(i));
    TemplateLibrary* library = LoadTemplateFile(templates.WriteFile("big.xml", objects));
    ASSERT_NE(library, nullptr);
    // The 10000 small templates and "deep". Objects nested inside a group do not become entries of
    // their own.
    EXPECT_EQ(library->EntryCount(), 10001);
    PxObject* deep = scene.CreateFromTemplate("deep");
    ASSERT_NE(deep, nullptr);
    deep->Release();
    // Every seventh template gives 1429 builds, far more than the cache holds, so prototypes are
    // evicted throughout the loop.
    for (int i = 0; i < 10000; i += 7) {
        PxObject* obj = scene.CreateFromTemplate("n" + std::to_string(i));
        ASSERT_NE(obj, nullptr);
        obj->Release();
    }
    EXPECT_EQ(GetBuiltTemplateCount(), 256);
}

// Textures named by a template are looked up with the template file's folder
// current and its "ImagePath" behind the scene's image path.
class TemplateTextureTest : public TemplatesTest {
protected:
    void SetUp() override
    {
        FileSystem::PushDirectory();  // the test moves the current directory
        device.Init(nullptr);
        // The templates reach this same manager through TextureManager::Get(), so it has to exist
        // before the first one is built.
        manager = std::make_unique<TextureManager>();
        RegisterPrototype(new TexturedObject());
        // The counter is static and would otherwise carry over from an earlier test.
        TexturedObject::Lookups = 0;
    }
    void TearDown() override
    {
        // The base fixture's members are destroyed after those of this class, so without this step
        // prototypes would outlive the texture manager they looked their textures up in. The order
        // here is templates, prototypes, manager.
        TemplateScope::Drop();
        ClearPrototypes();
        manager.reset();
        FileSystem::PopDirectory();
    }
    RecordingDxDevice device;
    std::unique_ptr<TextureManager> manager;
};

TEST_F(TemplateTextureTest, RelativeTextureFoundAndDirectoryRestored)
{
    const TempFolder& f = templates.folder;
    WriteTestPng(f, "fx/img/spark.png");
    std::filesystem::create_directories(f / "elsewhere");
    std::string path = templates.WriteFile("fx/fx.xml", "<Textured><Name>s</Name><Texture>spark</Texture></Textured>",
                                           "img");
    // The current directory is moved away from the template's folder, so "spark" can be found in
    // fx/img just by switching to fx/ for the load.
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory((f / "elsewhere").c_str()), 0);
    const std::string before = FileSystem::GetCurrentDirectory();
    manager->SetSearchPath("$/first");
    scene.SetImagePath("sceneimages");
    ASSERT_NE(LoadTemplateFile(path), nullptr);

    PxObject* obj = scene.CreateFromTemplate("s");
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(static_cast<TexturedObject*>(obj)->Found);
    EXPECT_EQ(TexturedObject::DirectorySeen, f.Path() + "/fx/");
    // Position 2 means that the manager's own "$/first" still stands at the front of the path.
    EXPECT_EQ(TexturedObject::SearchPathSeen.find("first"), 2u) << TexturedObject::SearchPathSeen;
    const size_t sceneAt = TexturedObject::SearchPathSeen.find("sceneimages");
    // "sceneimages" is 11 characters long, so this search starts right behind it and finds the
    // file's folder only if it comes later in the path.
    const size_t fileAt = TexturedObject::SearchPathSeen.find("img", sceneAt + 11);
    EXPECT_NE(sceneAt, std::string::npos);
    EXPECT_NE(fileAt, std::string::npos) << "the file's ImagePath comes after the scene's";
    // Directory and search path were changed for the load alone; both must be back as they were
    // before the request.
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), before);
    EXPECT_EQ(manager->GetSearchPath(), "$/first");
    obj->Release();

    // The clone carries the lookup's result: no second lookup.
    PxObject* second = scene.CreateFromTemplate("s");
    ASSERT_NE(second, nullptr);
    // The single lookup was made while the prototype was loaded; obj and second are both clones of
    // it.
    EXPECT_EQ(TexturedObject::Lookups, 1);
    second->Release();
}

}  // namespace
