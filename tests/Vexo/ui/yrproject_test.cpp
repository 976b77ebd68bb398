/*
 * Builds projects of probe widgets in memory and checks how a YRProject and its YRObjects behave
 * without touching a layout file. An object pairs a widget with a list of properties, and the two
 * sides are synchronised by explicit calls: ApplyProperties writes the list into the widget,
 * RebuildProperties reads the widget back into the list. The project owns its objects, while the
 * manager from the fixture shows their controls only between AttachControls and DetachControls.
 * The manager also holds a desktop and a cursor of its own, so its control counts start at two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Vexo/widgets/bitpanel.h"
#include "layoutfixture.h"

namespace {

class YRProjectTest : public LayoutFixture {
protected:
    // Adds a probe object with a child control, placed at (x, y).
    YRObject* AddProbe(YRProject& project, const std::string& name, int x = 0, int y = 0)
    {
        // The project takes ownership, so the returned pointer is good only while the object stays
        // in the project or whoever removed it keeps it alive.
        std::unique_ptr<YRObject> object = YRObject::Create(&project, kProbeType, name);
        Control* control = object->GetControl();
        control->Left = x;
        control->Top = y;
        control->AddChild(RefPtr<Control>::Adopt(new ProbeWidget));
        // The child sits one pixel off its parent, so a move that reached only the parent, or
        // reached the child twice, would show in the numbers.
        control->GetChildren()[0]->Left = x + 1;
        control->GetChildren()[0]->Top = y + 1;
        // Taken before the move, because the unique_ptr is null afterwards.
        YRObject* raw = object.get();
        project.AddObject(std::move(object));
        return raw;
    }

    // Positions of the listed controls, front first.
    int ListPosition(Control* control)
    {
        // The local list gives both iterators one container. A control that is not listed yields
        // the size of the list, not -1.
        const std::vector<Control*> list = manager_.GetControls();
        return static_cast<int>(std::find(list.begin(), list.end(), control) - list.begin());
    }
};

TEST_F(YRProjectTest, CreateRegistersClassTypeNameAndTheWidgetsProperties)
{
    YRProject project(&manager_);
    std::unique_ptr<YRObject> object = YRObject::Create(&project, kProbeType, "Probe1");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(Probe(object.get()), nullptr);
    EXPECT_EQ(object->GetControlManager(), &manager_);
    ASSERT_GE(object->PropertyCount(), 3);
    // Index order is part of the contract: ClassType and Name come first, then the widget's own
    // properties. The binary file tests expect the same order in the saved bytes.
    EXPECT_EQ(object->GetProperty(0)->GetName(), "ClassType");
    EXPECT_EQ(object->GetProperty(0)->GetText(), "YR_Picture");
    EXPECT_EQ(object->GetProperty(1)->GetName(), "Name");
    EXPECT_EQ(object->GetProperty(1)->GetText(), "Probe1");
    EXPECT_EQ(object->GetProperty(2)->GetName(), "Left");
    EXPECT_EQ(object->FindProperty("SoundName"), object->PropertyCount() - 1);
    EXPECT_EQ(object->FindProperty("soundname"), -1);
    EXPECT_EQ(object->GetProperty(object->PropertyCount()), nullptr);
    EXPECT_EQ(object->GetProperty(-1), nullptr);
}

TEST_F(YRProjectTest, TypesWithoutAWidgetCreateNothing)
{
    YRProject project(&manager_);
    // A type that does have a widget in this build is passed over, so the list may name types
    // whose support varies.
    for (int type : {-1, 19, 1000, static_cast<int>(YRTypeName::kHTMLViewer)}) {
        if (WidgetFactory::CanCreate(type))
            continue;
        EXPECT_EQ(YRObject::Create(&project, type, "x"), nullptr) << type;
    }
    // Registering a maker for this number has no effect: CanCreate still says no afterwards.
    EXPECT_EQ(WidgetFactory::Register(19, &ProbeWidget::Make), nullptr);
    EXPECT_FALSE(WidgetFactory::CanCreate(19));
}

TEST_F(YRProjectTest, TypedValuesAreReadOnlyFromTheirOwnKind)
{
    YRProject project(&manager_);
    std::unique_ptr<YRObject> object = YRObject::Create(&project, kProbeType, "P");
    // Both variables start with recognisable values, so a failed read that wrote to its output
    // would be noticed.
    int32_t i = 5;
    std::string s = "keep";
    EXPECT_FALSE(object->GetValue("Caption", i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(object->GetValue("Missing", s));
    EXPECT_TRUE(object->GetValue("SoundName", s)); // a file name reads as a string
    EXPECT_EQ(s, "");
    EXPECT_TRUE(object->GetValue("Caption", s));
    EXPECT_EQ(s, "probe");
}

TEST_F(YRProjectTest, LookupsByIndexNameAndControl)
{
    YRProject project(&manager_);
    // Names need not be unique. FindObject returns the earliest object of that name, so the second
    // "Same" is reachable only by index, pointer or control.
    YRObject* first = AddProbe(project, "Same");
    YRObject* second = AddProbe(project, "Same");
    YRObject* other = AddProbe(project, "Other");
    EXPECT_EQ(project.ObjectCount(), 3);
    EXPECT_EQ(project.GetObject(-1), nullptr);
    EXPECT_EQ(project.GetObject(3), nullptr);
    EXPECT_EQ(project.GetObject(1), second);
    EXPECT_EQ(project.FindObject("Same"), first);
    EXPECT_EQ(project.FindObject("same"), nullptr);
    EXPECT_EQ(project.FindObjectByControl(other->GetControl()), other);
    EXPECT_EQ(project.FindControl<ProbeWidget>("Other"), Probe(other));
    // The object exists but its widget is of another class, which gives null just as an unknown
    // name does.
    EXPECT_EQ(project.FindControl<BitPanel>("Other"), nullptr);

    // Removal hands ownership back and closes the gap: "Other" moves from index 2 to index 1.
    // Because taken keeps the object alive, its pointer can be passed in again below, where it is
    // no longer found.
    std::unique_ptr<YRObject> taken = project.RemoveObject(second);
    EXPECT_EQ(taken.get(), second);
    EXPECT_EQ(project.GetObject(1), other);
    EXPECT_EQ(project.RemoveObject(second), nullptr);
}

TEST_F(YRProjectTest, MovingThereAndBackRestoresEveryWidget)
{
    YRProject project(&manager_);
    YRObject* a = AddProbe(project, "A", 5, 6);
    YRObject* b = AddProbe(project, "B", 50, 60);
    // MoveTo shifts by the difference to the current origin, here (0, 0): A goes from 5 to 15, and
    // B's child from 51 to 61.
    project.MoveTo(10, 20);
    EXPECT_EQ(a->GetControl()->Left, 15);
    EXPECT_EQ(a->GetControl()->Top, 26);
    EXPECT_EQ(b->GetControl()->GetChildren()[0]->Left, 61);
    project.MoveBy(-10, -20);
    int32_t x = -1, y = -1;
    project.GetOrigin(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(a->GetControl()->Left, 5);
    EXPECT_EQ(a->GetControl()->Top, 6);
    EXPECT_EQ(b->GetControl()->GetChildren()[0]->Top, 61);
    project.MoveTo(3, 3);
    // ResetOrigin declares the present place to be the origin and moves nothing: A stays at 5 + 3
    // = 8 while the origin reads 0 again.
    project.ResetOrigin();
    project.GetOrigin(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(a->GetControl()->Left, 8);
}

TEST_F(YRProjectTest, AttachDetachAndStacking)
{
    YRProject project(&manager_);
    YRObject* a = AddProbe(project, "A");
    YRObject* b = AddProbe(project, "B");
    YRObject* c = AddProbe(project, "C");
    project.AttachControls();
    ASSERT_EQ(manager_.GetControls().size(), 5u); // with the desktop and the cursor
    // Sending the project back puts its controls behind the desktop and cursor but keeps their
    // order among themselves. Objects added later lie nearer the front, so A, the first, ends at
    // index 4 of five.
    project.SendToBack();
    EXPECT_LT(ListPosition(c->GetControl()), ListPosition(b->GetControl()));
    EXPECT_LT(ListPosition(b->GetControl()), ListPosition(a->GetControl()));
    EXPECT_EQ(ListPosition(a->GetControl()), 4);
    project.BringToFront();
    EXPECT_EQ(ListPosition(c->GetControl()), 0);
    EXPECT_EQ(ListPosition(b->GetControl()), 1);
    EXPECT_EQ(ListPosition(a->GetControl()), 2);
    project.DetachControls();
    EXPECT_EQ(manager_.GetControls().size(), 2u);
}

TEST_F(YRProjectTest, EnableAllRestoresWhatTheLayoutSaid)
{
    YRProject project(&manager_);
    YRObject* on = AddProbe(project, "On");
    YRObject* off = AddProbe(project, "Off");
    // The property is the record of what the layout said. EnableAll(true) goes back to that
    // record, so changing only the widget's flag would not be enough here.
    off->PropertyNamed("Enabled")->SetBool(false);
    off->ApplyProperties();
    project.EnableAll(false);
    EXPECT_FALSE(on->GetControl()->Enabled);
    EXPECT_FALSE(off->GetControl()->Enabled);
    project.EnableAll(true);
    EXPECT_TRUE(on->GetControl()->Enabled);
    EXPECT_FALSE(off->GetControl()->Enabled);
}

TEST_F(YRProjectTest, OpacityReachesEveryCanvasAndACopyStartsOpaque)
{
    YRProject project(&manager_);
    YRObject* a = AddProbe(project, "A", 7, 8);
    Probe(a)->Caption = "changed";
    // Records the caption and the position 7 in the property list. The move that follows changes
    // the widget to 8 but not the list, which is why the copy below starts at 7 although it takes
    // over the origin (1, 2).
    a->RebuildProperties();
    a->ExtraAttributes().emplace_back("k", "v");
    project.MoveTo(1, 2);
    project.SetOpacity(0.25f);
    EXPECT_EQ(a->GetControl()->GetCanvas().GetOpacity(), 0.25f);

    YRProject copy(project);
    EXPECT_EQ(copy.GetOpacity(), 1.0f);
    int32_t x = 0, y = 0;
    copy.GetOrigin(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    ASSERT_EQ(copy.ObjectCount(), 1);
    YRObject* c = copy.GetObject(0);
    // The copy has widgets of its own, so clearing it later leaves the source project whole.
    EXPECT_NE(c->GetControl(), a->GetControl());
    EXPECT_EQ(c->GetProject(), &copy);
    EXPECT_EQ(c->GetName(), "A");
    EXPECT_TRUE(Probe(c)->madeForCopy);
    EXPECT_EQ(Probe(c)->Caption, "changed");
    // The copy takes the state the object recorded, before the move.
    EXPECT_EQ(c->GetControl()->Left, 7);
    ASSERT_EQ(c->ExtraAttributes().size(), 1u);

    copy.Clear();
    EXPECT_EQ(copy.ObjectCount(), 0);
    EXPECT_EQ(project.ObjectCount(), 1);
}

TEST_F(YRProjectTest, ObjectsReleaseTheirWidgetsButWrappedControlsLiveOn)
{
    const int aliveBefore = ProbeWidget::Alive();
    {
        YRProject project(&manager_);
        AddProbe(project, "A");
        EXPECT_EQ(ProbeWidget::Alive(), aliveBefore + 2); // the widget and its child
        // This constructor wraps an existing control and shares it by reference count. The object
        // is not added to the project, so AttachControls brings in just A: one control plus
        // desktop and cursor makes three.
        YRObject desktop(&project, RefPtr<Control>(manager_.GetDesktop()), YRTypeName::kBitPanel, "Desktop");
        EXPECT_GT(desktop.FindProperty("Glyph"), 0);
        project.AttachControls();
        EXPECT_EQ(manager_.GetControls().size(), 3u);
    }
    // The widgets are gone and left the manager; the desktop stays.
    EXPECT_EQ(ProbeWidget::Alive(), aliveBefore);
    EXPECT_EQ(manager_.GetControls().size(), 2u);
    // The wrapper gave back its reference when the scope ended, leaving the manager's own.
    EXPECT_EQ(manager_.GetDesktop()->RefCount(), 1);
}

} // namespace
