/*
 * Saves screens to state trees and files, loads them back and checks that what was set on them
 * returns, while bad input leaves the open screens alone. The fixture registers a TestUI
 * prototype, because loading turns an element into a screen by looking its name up in the class
 * registry. A state holds only the path of a screen's project, so the layouts must first exist as
 * files on disk. Tests then save live screens or write the XML by hand, load it through the
 * manager and find the new screens by name. Screens closed by a load live on until the next
 * Update, after which old pointers to them are dead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uiclassregistry.h"
#include "Vexo/ui/uigroup.h"
#include "screenfixture.h"

namespace {

// A second registered class, so that a state element of one class never
// loads into a screen of another.
class OtherUI : public UI {
public:
    explicit OtherUI(const std::string& name) : UI(name) {}
    // The registry files the class under this string, and the loader compares an element's name
    // with it exactly.
    const char* GetClassName() const override { return "OtherUI"; }
    // The new screen takes over the prototype's name, which lets a test tell from a created screen
    // which prototype made it.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<OtherUI>(GetName()); }
};

// Screens saved to and rebuilt from state trees and files, with TestUI as
// the registered class.
class StateFileTest : public ScreenTest {
protected:
    // Runs anew for each test. As the manager empties the registry when it ends, a test starts
    // with exactly this one class registered.
    StateFileTest() { UI::RegisterClass(std::make_unique<TestUI>("prototype", log)); }

    // The layout as a binary project file, the form state files name. The
    // binary writer stores the widgets the control manager lists.
    std::string WriteBinaryLayout(const std::string& name, const std::vector<LayoutObject>& objects)
    {
        YRProject project(&manager->GetControlManager());
        EXPECT_TRUE(project.LoadXml(WriteLayout(name + ".xml", objects)));
        // Has to come before the save: a project that is loaded but not attached has no widgets in
        // the list the writer goes through.
        project.AttachControls();
        const std::string path = folder / (name + ".yrp");
        EXPECT_TRUE(project.SaveBinary(path));
        // Takes the widgets out of the shared control manager before the local project ends, so
        // the next layout written does not pick them up too.
        project.DetachControls();
        return path;
    }

    // The manager lists a screen once it has loaded and deletes it after it closes, so callers
    // hold a borrowed pointer. A screen that never loads stays the caller's to delete.
    TestUI* MakeBinary(const std::string& name, const std::vector<LayoutObject>& objects, const Roles& roles = {})
    {
        auto* ui = new TestUI(name, log);
        ui->roles = roles;
        EXPECT_TRUE(ui->LoadBinary(WriteBinaryLayout(name, objects)));
        return ui;
    }

    MarkupNode SaveManager()
    {
        MarkupNode tree;
        // The flag gives the direction: true writes the screens into the tree, false reads them
        // from it.
        EXPECT_TRUE(manager->Serialize(tree, true));
        return tree;
    }

    // Comparing whole documents covers whatever the tree holds in one check, including fields no
    // test looks at singly.
    std::string StateText() { return SaveManager().ToXmlDocument(); }

    // A state file written by hand: one TestUI element per (name, project).
    std::string WriteState(const std::string& file, const std::string& screens, const std::string& extra = {})
    {
        // The extra text lands beside the screen list, inside the root, which is where the groups
        // belong.
        return folder.Write(file, "<UIManager><UIList>" + screens + "</UIList>" + extra + "</UIManager>");
    }

    // The further text goes inside the same element, so screens can be nested by passing a Child
    // element built from other calls. Nothing is escaped, so names and paths must hold no markup
    // characters.
    static std::string ScreenXml(const std::string& name, const std::string& project, const std::string& more = {})
    {
        return "<TestUI><Name>" + name + "</Name><PrjFile>" + project + "</PrjFile>" + more + "</TestUI>";
    }

    // Sorted, so that comparisons do not depend on the manager's own order. Child screens are
    // listed like top ones, and screens that are closing are left out even before the next Update.
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (UI* ui : manager->Snapshot())
            names.push_back(ui->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- Class registry --------------------------------------------------------

TEST_F(StateFileTest, RegisteringAClassAgainKeepsOnlyTheSecondPrototype)
{
    UIClassRegistry& registry = UIClassRegistry::Instance();
    ASSERT_EQ(registry.Count(), 1u);
    UI::RegisterClass(std::make_unique<OtherUI>("first"));
    UI::RegisterClass(std::make_unique<TestUI>("replacement", log));
    // A replaced class keeps its place: TestUI was registered again after OtherUI and still comes
    // first.
    EXPECT_EQ(registry.ClassNames(), (std::vector<std::string>{"TestUI", "OtherUI"}));

    std::unique_ptr<UI> made = UI::CreateByName("TestUI");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "replacement");
    EXPECT_STREQ(made->GetClassName(), "TestUI");
    EXPECT_EQ(UI::CreateByName("OtherUI")->GetName(), "first");
    // Names are exact.
    EXPECT_EQ(UI::CreateByName("testui"), nullptr);
    EXPECT_EQ(UI::CreateByName(""), nullptr);

    UI::ClearRegistry();
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(UI::CreateByName("TestUI"), nullptr);
}

TEST_F(StateFileTest, AReplacedPrototypeIsDeleted)
{
    bool deleted = false;
    auto old = std::make_unique<TestUI>("old", log);
    old->onDelete = [&deleted] { deleted = true; };
    // This replaces the fixture's own prototype, which has no delete hook, so the flag must still
    // be false afterwards.
    UI::RegisterClass(std::move(old));
    EXPECT_FALSE(deleted);
    UI::RegisterClass(std::make_unique<TestUI>("new", log));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(UIClassRegistry::Instance().Count(), 1u);
}

TEST_F(StateFileTest, TheManagerDeletesThePrototypesAsItEnds)
{
    bool deleted = false;
    auto prototype = std::make_unique<TestUI>("p", log);
    prototype->onDelete = [&deleted] { deleted = true; };
    UI::RegisterClass(std::move(prototype));
    // The registry is a single instance that outlasts the manager. Emptying it here keeps
    // prototypes from passing from one test into the next.
    manager.reset();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(UIClassRegistry::Instance().Count(), 0u);
}

// ---- Saving ----------------------------------------------------------------

TEST_F(StateFileTest, AScreenWithoutChildrenWritesNoChildButAlwaysItsContext)
{
    TestUI* ui = MakeBinary("Lone", {{"Body", 100, 50, 300, 200}});
    MarkupNode node;
    ASSERT_TRUE(ui->Serialize(node, true));
    EXPECT_EQ(node.Name(), "TestUI");
    EXPECT_EQ(node.FindChild("Child"), nullptr);
    ASSERT_NE(node.FindChild("CreateContext"), nullptr);
    EXPECT_EQ(node.FindChild("CreateContext")->ChildCount(), 0u);
    // The screen takes its place and size from its one widget: Body at 100, 50 with 300 by 200
    // gives the position "100 50" and the client size "300 200". With both alignments 0 the anchor
    // equals the position.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Name", "Lone"},          {"PrjFile", folder / "Lone.yrp"}, {"IsVisible", "0"},
        {"IsEnabled", "1"},        {"Position", "100 50"},           {"AnchorPoint", "100 50"},
        {"ClientSize", "300 200"}, {"HAlign", "0"},                  {"VAlign", "0"},
    };
    for (const auto& entry : expected) {
        const MarkupNode* child = node.FindChild(entry.first);
        ASSERT_NE(child, nullptr) << entry.first;
        EXPECT_EQ(child->Value(), entry.second) << entry.first;
    }
}

TEST_F(StateFileTest, ChildrenAreSavedOnlyInsideTheirParents)
{
    TestUI* main = MakeBinary("Main", {{"Body", 0, 0, 100, 100}, {"OkButton", 10, 80, 20, 10}},
                              {{"Ok", "OkButton"}, {"Focus", "Body"}});
    TestUI* sub = MakeBinary("Sub", {{"Inner", 0, 0, 10, 10}});
    main->GetChildren().Add(sub);
    // A child stays in the manager's flat list as well. The writer must therefore skip screens
    // that have a parent, or Sub would be written twice and come back as two screens.
    ASSERT_EQ(manager->Count(), 2u);

    MarkupNode tree = SaveManager();
    EXPECT_EQ(tree.Name(), "UIManager");
    // Without a group the element is left out, so readers have to accept a state that lacks it.
    EXPECT_EQ(tree.FindChild("Groups"), nullptr);
    MarkupNode* top = tree.FindChild("UIList");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->ChildCount(), 1u);
    MarkupNode& saved = top->ChildAt(0);
    EXPECT_EQ(saved.FindChild("Name")->Value(), "Main");
    MarkupNode* children = saved.FindChild("Child");
    ASSERT_NE(children, nullptr);
    ASSERT_NE(children->FindChild("UIList"), nullptr);
    ASSERT_EQ(children->FindChild("UIList")->ChildCount(), 1u);
    EXPECT_EQ(children->FindChild("UIList")->ChildAt(0).FindChild("Name")->Value(), "Sub");
    MarkupNode* context = saved.FindChild("CreateContext");
    // Only the two roles that were filled are written, as widget names, which can be looked up
    // again in the project once it is reloaded.
    ASSERT_EQ(context->ChildCount(), 2u);
    EXPECT_EQ(context->FindChild("Focus")->Value(), "Body");
    EXPECT_EQ(context->FindChild("Ok")->Value(), "OkButton");
}

// ---- Round trips -----------------------------------------------------------

struct RoundTripCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool binaryLayouts;
    // Only the saving side looks at this. LoadFile is called the same way for both forms and has
    // to tell them apart by the contents.
    bool binaryStateFile;
};

// TEST_P needs a fixture that carries a parameter; the second base adds one to the state file
// fixture.
class StateRoundTripTest : public StateFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(StateRoundTripTest, ARegisteredScreenClassComesBackAsItWasSaved)
{
    const RoundTripCase& param = GetParam();
    const std::vector<LayoutObject> mainObjects = {{"Body", 100, 100, 400, 300}, {"OkButton", 120, 350, 80, 30}};
    const std::vector<LayoutObject> subObjects = {{"SubPanel", 0, 0, 50, 50}};
    const Roles roles = {{"Ok", "OkButton"}, {"Anchor", "Body"}};
    TestUI* main = param.binaryLayouts ? MakeBinary("Main", mainObjects, roles) : Make("Main", mainObjects, roles);
    TestUI* sub = param.binaryLayouts ? MakeBinary("Sub", subObjects) : Make("Sub", subObjects);
    main->GetChildren().Add(sub);
    main->MoveTo(300, 200);
    main->SetAlign(0, 3);
    sub->MoveTo(40, 60);
    sub->SetEnabled(false);
    // Two behaviours are joined in one value, and Main is added before Sub; the reloaded group
    // must show both the bits and that order.
    UIGroup* group = manager->AddGroup(std::make_unique<UIGroup>(UIGroup::kShowTogether | UIGroup::kExclusive, "Pair"));
    group->Add(main);
    group->Add(sub);
    int deleted = 0;
    main->onDelete = [&deleted] { ++deleted; };
    sub->onDelete = [&deleted] { ++deleted; };

    // Taken before the load, while the original screens are still the ones the manager writes.
    const std::string before = StateText();
    const std::string path = folder / "state.dat";
    if (param.binaryStateFile)
        ASSERT_TRUE(SaveManager().SaveFile(path, true, true));
    else
        ASSERT_TRUE(manager->SaveFile(path));

    ASSERT_TRUE(manager->LoadFile(path));
    // The old screens are closed and go with the next update.
    EXPECT_TRUE(main->IsClosing());
    EXPECT_TRUE(sub->IsClosing());
    EXPECT_EQ(deleted, 0);
    // From here on main and sub point to deleted screens, so the checks below go through main2 and
    // sub2.
    manager->Update(0.0f);
    EXPECT_EQ(deleted, 2);

    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Main", "Sub"}));
    UI* main2 = manager->FindByName("Main");
    ASSERT_NE(main2, nullptr);
    UI* sub2 = main2->FindChildDirect("Sub");
    ASSERT_NE(sub2, nullptr);
    EXPECT_EQ(sub2->GetParent(), main2);
    EXPECT_STREQ(main2->GetClassName(), "TestUI");
    EXPECT_TRUE(main2->IsLoaded());
    // The widgets are not part of the state. Finding two of them shows that the project file was
    // read again.
    EXPECT_EQ(main2->GetProject().ObjectCount(), 2);
    // MoveTo asked for 300, 200, but the vertical alignment 3 puts y at 390, while the horizontal
    // 0 leaves x as it was. The load must arrive at the same place and not shift the screen a
    // second time.
    EXPECT_EQ(main2->GetPosition(), Point(300, 390));
    EXPECT_EQ(sub2->GetPosition(), Point(40, 60));
    EXPECT_FALSE(sub2->IsEnabled());
    // Starts at a value no alignment here has, so an output left unwritten would fail the checks.
    int h = -1;
    int v = -1;
    main2->GetAlign(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 3);
    ASSERT_NE(main2->GetCreateContext().Ok, nullptr);
    EXPECT_EQ(main2->GetCreateContext().Ok->GetName(), "OkButton");
    EXPECT_EQ(main2->GetCreateContext().Anchor->GetName(), "Body");
    // No widget was given this role, so nothing was written for it and it stays null.
    EXPECT_EQ(main2->GetCreateContext().Close, nullptr);
    EXPECT_TRUE(main2->HasDialogButtons());

    UIGroup* group2 = manager->FindGroup("Pair");
    ASSERT_NE(group2, nullptr);
    EXPECT_EQ(manager->Groups().size(), 1u);
    // The joined enum values are cast to the unsigned type of GetBehaviors, so that the comparison
    // does not mix signs.
    EXPECT_EQ(group2->GetBehaviors(), static_cast<uint32_t>(UIGroup::kShowTogether | UIGroup::kExclusive));
    // The members must be the new screens; a group still holding the old ones would keep pointers
    // to deleted objects.
    EXPECT_EQ(group2->Snapshot(), (std::vector<UI*>{main2, sub2}));

    // Saving the rebuilt screens writes the same state again.
    EXPECT_EQ(StateText(), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, StateRoundTripTest,
                         ::testing::Values(RoundTripCase{"BinaryLayoutsXmlState", true, false},
                                           RoundTripCase{"BinaryLayoutsBinaryState", true, true},
                                           RoundTripCase{"XmlLayouts", false, false}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_F(StateFileTest, AManagerWithoutGroupsLoadsAndItsOldGroupsGo)
{
    MakeBinary("Solo", {{"Body", 0, 0, 10, 10}});
    const std::string path = folder / "state.xml";
    ASSERT_TRUE(manager->SaveFile(path));
    // Added after the save, so the file knows nothing of it. Loading replaces the groups rather
    // than adding to them.
    manager->AddGroup(std::make_unique<UIGroup>(UIGroup::kHideTogether, "Old"));
    EXPECT_TRUE(manager->LoadFile(path));
    EXPECT_EQ(manager->FindGroup("Old"), nullptr);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Solo"}));
}

TEST_F(StateFileTest, AVisibleFlagIsStoredWithoutShowingTheWidgets)
{
    TestUI* ui = MakeBinary("Shown", {{"Body", 0, 0, 10, 10}});
    ui->SetVisible(true);
    const std::string path = folder / "state.xml";
    ASSERT_TRUE(manager->SaveFile(path));
    ASSERT_TRUE(manager->LoadFile(path));
    UI* again = manager->FindByName("Shown");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsVisible());
    // The flag is true, yet the widget belongs to no control manager. After a load, IsVisible
    // alone is no proof that the widgets are on display.
    EXPECT_EQ(ControlNamed(again, "Body")->GetManager(), nullptr);
}

TEST_F(StateFileTest, TheMessageBoxRoleNamesAChild)
{
    const std::string project = WriteBinaryLayout("Panel", {{"Body", 0, 0, 10, 10}});
    const std::string path = WriteState(
        "state.xml",
        ScreenXml("Main", project,
                  "<Child><UIList>" + ScreenXml("Box", project) + ScreenXml("Other", project) +
                      "</UIList></Child><CreateContext><Ok>Body</Ok><Cancel>Missing</Cancel>"
                      "<MessageBox>Box</MessageBox></CreateContext>"));
    // All three screens name the same project file, and each gets widgets of its own from it. The
    // role that names a widget the project lacks does not fail the load.
    ASSERT_TRUE(manager->LoadFile(path));
    UI* main = manager->FindByName("Main");
    ASSERT_NE(main, nullptr);
    // Ok is looked up among the widgets, this role among the child screens. Two null pointers
    // would also be equal, hence the second check.
    EXPECT_EQ(main->GetMessageBoxUI(), main->FindChildDirect("Box"));
    EXPECT_NE(main->GetMessageBoxUI(), nullptr);
    EXPECT_EQ(main->GetCreateContext().Ok, main->GetProject().FindObject("Body"));
    EXPECT_EQ(main->GetCreateContext().Cancel, nullptr);
    EXPECT_EQ(main->GetChildren().Count(), 2u);
}

// ---- Bad input ------------------------------------------------------------

// Files that are not whole state files: the load answers false and every open
// screen stays as it was.
TEST_F(StateFileTest, AnUnreadableStateFileClosesNothing)
{
    TestUI* keep = MakeBinary("Keep", {{"Body", 0, 0, 10, 10}});
    const std::string project = WriteBinaryLayout("Panel", {{"Body", 0, 0, 10, 10}});
    const std::string whole = "<UIManager><UIList>" + ScreenXml("New", project) + "</UIList></UIManager>";
    MarkupNode good;
    ASSERT_TRUE(good.ParseXml(whole));
    std::string binary = "\xFF\xFF";
    ASSERT_TRUE(good.WriteBinary(binary, true));

    // Some cases are well-formed but not a manager's state: one lacks the screen list, which is
    // required although groups are optional, and one has a screen as its root. Taking 3 characters
    // off the whole text leaves it ending in "</UIManag", so even a cut inside the last tag must
    // be noticed.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut XML", whole.substr(0, whole.size() / 2)},
        {"cut before the last tag", whole.substr(0, whole.size() - 3)},
        {"no screen list", "<UIManager><Groups/></UIManager>"},
        {"a screen's own state", ScreenXml("New", project)},
        {"not XML", "just some text"},
        {"cut binary", binary.substr(0, binary.size() - 5)},
        {"binary garbage", std::string("\xFF\xFF\x7F\xFF\xFF\xFF\x01", 7)},
        {"invalid UTF-8 after a BOM", "\xEF\xBB\xBF<UIManager>\xC3</UIManager>"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Write("bad.dat", c.bytes);
        EXPECT_FALSE(manager->LoadFile(path)) << c.name;
        EXPECT_FALSE(keep->IsClosing()) << c.name;
        // Also shows that no screen from the file is left behind by a load that failed.
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Keep"})) << c.name;
    }
    EXPECT_FALSE(manager->LoadFile(folder / "missing.xml"));
    EXPECT_FALSE(keep->IsClosing());
    // The whole file, for contrast, replaces the screens.
    EXPECT_TRUE(manager->LoadFile(folder.Write("good.dat", whole)));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"New"}));
}

// Screens the file names but that cannot be made are skipped; the rest load.
TEST_F(StateFileTest, ScreensThatCannotBeMadeAreSkipped)
{
    const std::string project = WriteBinaryLayout("Panel", {{"Body", 0, 0, 10, 10}});
    // Opens like a project file and then ends, while the next one resembles neither form.
    const std::string garbage = folder.Write("garbage.yrp", "YR Builder Project File but nothing after");
    const std::string text = folder.Write("text.yrp", "neither a binary nor an XML project");
    // The good screens stand first and last, so a loader that gave up at the first failure would
    // lose Good2. The six between them fail by class name, by letter case, or by a project that is
    // absent, missing on disk or unreadable.
    const std::string screens =
        ScreenXml("Good", project) + "<Unregistered><Name>U</Name><PrjFile>" + project + "</PrjFile></Unregistered>" +
        "<testui><Name>Case</Name><PrjFile>" + project + "</PrjFile></testui>" +
        "<TestUI><Name>NoProject</Name></TestUI>" + ScreenXml("MissingProject", folder / "missing.yrp") +
        ScreenXml("BadProject", garbage) + ScreenXml("TextProject", text) + ScreenXml("Good2", project);
    const std::string path = WriteState("state.xml", screens,
                                        "<Groups><Group><Name>G</Name><Behaviors>2</Behaviors><UI>Good</UI>"
                                        "<UI>Nobody</UI><UI>Good2</UI></Group></Groups>");
    // True means that the state file itself was whole. It does not tell the caller that some
    // screens were skipped.
    ASSERT_TRUE(manager->LoadFile(path));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Good", "Good2"}));
    UIGroup* group = manager->FindGroup("G");
    ASSERT_NE(group, nullptr);
    // The name without a screen is dropped from the group, and the two around it stay.
    EXPECT_EQ(group->Count(), 2u);
    EXPECT_EQ(group->GetBehaviors(), static_cast<uint32_t>(UIGroup::kHideTogether));
}

TEST_F(StateFileTest, AStateOfAnotherClassLeavesTheScreenAsItWas)
{
    const std::string project = WriteBinaryLayout("Panel", {{"Body", 0, 0, 10, 10}});
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<OtherUI><Name>Renamed</Name><PrjFile>" + project + "</PrjFile></OtherUI>"));
    auto* ui = new TestUI("Mine", log);
    // The element's name decides before any field is taken over, so neither the new name nor the
    // project path reaches the screen.
    EXPECT_FALSE(ui->Serialize(node, false));
    EXPECT_FALSE(ui->IsLoaded());
    EXPECT_EQ(ui->GetName(), "Mine");
    EXPECT_EQ(ui->GetPrjFile(), "");
    EXPECT_EQ(ui->GetProject().ObjectCount(), 0);
    EXPECT_EQ(manager->Count(), 0u);
    // It never loaded, so the manager does not list it and would not delete it.
    delete ui;
}

TEST_F(StateFileTest, ExtremeCoordinatesAreKeptInRange)
{
    const std::string project = WriteBinaryLayout("Panel", {{"Body", 0, 0, 10, 10}});
    // The same pair serves as position, anchor and size. Together with alignments other than 0,
    // that puts the largest and smallest int into the placing arithmetic.
    const std::string huge = std::to_string(INT_MAX) + " " + std::to_string(INT_MIN);
    const std::string path =
        WriteState("state.xml", ScreenXml("Far", project,
                                          "<Position>" + huge + "</Position><AnchorPoint>" + huge +
                                              "</AnchorPoint><ClientSize>" + huge +
                                              "</ClientSize><HAlign>3</HAlign><VAlign>2</VAlign>"));
    ASSERT_TRUE(manager->LoadFile(path));
    UI* far = manager->FindByName("Far");
    ASSERT_NE(far, nullptr);
    const Point position = far->GetPosition();
    // The bound is 4194304, far enough inside int that adding ordinary sizes to a coordinate
    // cannot overflow.
    EXPECT_LE(std::abs(position.x), 1 << 22);
    EXPECT_LE(std::abs(position.y), 1 << 22);
}

} // namespace
