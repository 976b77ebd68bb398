// Layout projects with the library's own widgets: an XML layout creates,
// places and configures them, and both file forms carry their state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/display/texturecache.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "layoutfixture.h"
#include "tempfolder.h"

namespace {

// Six objects whose type numbers become a Panel, a Label, a Button, a CheckBox and a ScrollBar, in
// that order; type 17 is the one that gets refused. Colours are written alpha, blue, green, red,
// so 80ff0000 is a half-transparent blue and ff00ffff an opaque yellow. NotAProperty is there to
// be dropped and counted: adding or removing such an entry changes the load report the first test
// expects.
const char kLayout[] =
    "<?xml version='1.0'?>\r\n"
    "<YRProject>\r\n"
    "  <Objects>\r\n"
    "    <Object><Name>Back</Name><Type>2</Type><Property>\r\n"
    "      <Left>10</Left><Top>20</Top><Width>300</Width><Height>200</Height>\r\n"
    "      <Color>80ff0000</Color><BevelStyle>BEVEL_FLAT</BevelStyle>\r\n"
    "    </Property></Object>\r\n"
    "    <Object><Name>Title</Name><Type>10</Type><Property>\r\n"
    "      <Left>20</Left><Top>30</Top><Width>200</Width><Height>24</Height>\r\n"
    "      <Caption>Quotes &amp; charts</Caption><TruncateType>TRUNCATE_ELLIPSIS</TruncateType>\r\n"
    "      <Font><Name>Noto Sans</Name><Size>18</Size><Color>ff00ffff</Color><Flags>21</Flags></Font>\r\n"
    "    </Property></Object>\r\n"
    "    <Object><Name>OkButton</Name><Type>0</Type><Property>\r\n"
    "      <Left>30</Left><Top>150</Top><Width>80</Width><Height>30</Height>\r\n"
    "      <Caption>OK</Caption><Enabled>false</Enabled><Hint>Press %s</Hint>\r\n"
    "      <SoundName>click</SoundName><DownSoundName>snd/down.wav</DownSoundName>\r\n"
    "    </Property></Object>\r\n"
    "    <Object><Name>Remember</Name><Type>4</Type><Property>\r\n"
    "      <Left>30</Left><Top>100</Top><Width>12</Width><Height>12</Height>\r\n"
    "      <Caption>Remember me</Caption><Checked>true</Checked><CaptionPadding>6</CaptionPadding>\r\n"
    "      <OnCheckedSound>snd/on.wav</OnCheckedSound>\r\n"
    "    </Property></Object>\r\n"
    "    <Object><Name>VBar</Name><Type>6</Type><Property>\r\n"
    "      <Left>290</Left><Top>20</Top><Width>16</Width><Height>200</Height>\r\n"
    "      <Orientation>VERTICAL</Orientation><Max>50</Max><Position>7</Position><PageSize>5</PageSize>\r\n"
    "      <DragBar.Visible>false</DragBar.Visible><NotAProperty>1</NotAProperty>\r\n"
    "    </Property></Object>\r\n"
    "    <Object><Name>Later</Name><Type>17</Type></Object>\r\n"
    "  </Objects>\r\n"
    "</YRProject>\r\n";

// The manager is a fixture member so that it outlives the projects the tests build on its address.
// The texture cache is published through a static pointer, so the two hooks below have to stay a
// pair.
class WidgetLayouts : public ::testing::Test {
protected:
    void SetUp() override { TextureCache::SetCurrent(&cache_); }
    // Runs before cache_ is destroyed; otherwise the static pointer would outlive the cache it
    // names.
    void TearDown() override { TextureCache::SetCurrent(nullptr); }


    // "Later" stands for a widget type this build has no class for.
    WithoutWidgetType noViewer_{YRTypeName::kHTMLViewer};
    ControlManager manager_;
    TextureCache cache_;
    TempFolder folder_;
};

TEST_F(WidgetLayouts, AnXmlLayoutCreatesPlacesAndConfiguresItsWidgets)
{
    folder_.Write("screen.xml", kLayout);
    YRProject project(&manager_);
    // Fatal on failure, because the lookups below depend on the loaded objects.
    ASSERT_TRUE(project.LoadXml(folder_ / "screen.xml"));
    // The HTML viewer has no widget class yet: skipped, not fatal.
    EXPECT_EQ(project.ObjectCount(), 5);
    EXPECT_EQ(project.GetLoadReport().skippedObjects, 1);
    // NotAProperty is the one counted. The dotted DragBar.Visible is not, since it reaches a child
    // of the scroll bar.
    EXPECT_EQ(project.GetLoadReport().droppedProperties, 1);

    Panel* back = project.FindControl<Panel>("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Left, 10);
    EXPECT_EQ(back->Height, 200);
    EXPECT_EQ(back->BevelStyle, Panel::BEVEL_FLAT);
    EXPECT_FLOAT_EQ(back->Color.a, 128.0f / 255.0f);
    // The last byte pair is 00, so red is 0 here. Read in the order alpha, red, green, blue, the
    // same digits would give 1.
    EXPECT_EQ(back->Color.r, 0.0f);

    Label* title = project.FindControl<Label>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Caption, "Quotes & charts");
    EXPECT_EQ(title->Font.face, "Noto Sans");
    EXPECT_EQ(title->Font.size, 18);
    EXPECT_EQ(title->Font.textColor, Color(1, 1, 0, 1));
    EXPECT_TRUE(title->Font.bold);
    EXPECT_EQ(title->Font.hAlign, 2);
    EXPECT_EQ(title->TruncateType, Label::TRUNCATE_ELLIPSIS);

    Button* ok = project.FindControl<Button>("OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Caption, "OK");
    EXPECT_FALSE(ok->Enabled);
    // The percent sign arrives untouched: a hint is plain text to the loader, not a format string.
    EXPECT_EQ(ok->Hint, "Press %s");
    EXPECT_EQ(ok->SoundName, "click");
    EXPECT_EQ(ok->DownSoundName, "snd/down.wav");
    // The XML holds only text, so the file kind has to come from the property the button
    // registered.
    EXPECT_EQ(project.FindObject("OkButton")->PropertyNamed("DownSoundName")->GetKind(), PROP_FILE);

    CheckBox* remember = project.FindControl<CheckBox>("Remember");
    ASSERT_NE(remember, nullptr);
    EXPECT_TRUE(remember->Checked);
    EXPECT_EQ(remember->Caption, "Remember me");
    EXPECT_EQ(remember->OnCheckedSound, "snd/on.wav");

    ScrollBar* bar = project.FindControl<ScrollBar>("VBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsHorizontal());
    EXPECT_EQ(bar->Max, 50);
    EXPECT_EQ(bar->Position, 7);
    EXPECT_EQ(bar->PageSize, 5);
    // Guards the index below. The third child is the drag bar that the layout made invisible.
    ASSERT_EQ(bar->GetChildren().size(), 3u);
    EXPECT_FALSE(bar->GetChildren()[2]->Visible);
    // Back exists, but as a Panel: a lookup with the wrong widget type gives null instead of a bad
    // cast.
    EXPECT_EQ(project.FindControl<Label>("Back"), nullptr);

    // Attached, they are drawn, updated and hit-tested through the manager.
    project.AttachControls();
    manager_.DrawAll();
    // The point lies inside both Back (10 to 310 by 20 to 220) and OkButton (30 to 110 by 150 to
    // 180). The later object wins, even though it is disabled.
    EXPECT_EQ(manager_.ControlAtPoint(35, 155), ok);
    project.EnableAll(false);
    EXPECT_FALSE(remember->Enabled);
    project.EnableAll(true);
    EXPECT_TRUE(remember->Enabled);
    // Enabling all again brings back the earlier states and does not force them on: the button was
    // disabled by the layout, so it stays disabled.
    EXPECT_FALSE(ok->Enabled);
}

TEST_F(WidgetLayouts, BothFileFormsCarryTheWidgetsState)
{
    folder_.Write("screen.xml", kLayout);
    YRProject project(&manager_);
    ASSERT_TRUE(project.LoadXml(folder_ / "screen.xml"));
    // Changed on the widgets themselves, away from the layout's 7 and true, so that saving has to
    // read the live controls and not the values once loaded.
    project.FindControl<ScrollBar>("VBar")->Position = 9;
    project.FindControl<CheckBox>("Remember")->Checked = false;
    project.AttachControls();
    ASSERT_TRUE(project.SaveBinary(folder_ / "screen.bin"));
    ASSERT_TRUE(project.SaveXml(folder_ / "again.xml", false));
    project.DetachControls();

    for (const bool binary : {true, false}) {
        YRProject loaded(&manager_);
        ASSERT_TRUE(binary ? loaded.LoadBinary(folder_ / "screen.bin") : loaded.LoadXml(folder_ / "again.xml"));
        ASSERT_EQ(loaded.ObjectCount(), 5);
        // The first load dropped NotAProperty, so a saved file must no longer contain it.
        EXPECT_EQ(loaded.GetLoadReport().droppedProperties, 0);
        for (int i = 0; i < loaded.ObjectCount(); ++i) {
            YRObject* object = loaded.GetObject(i);
            // Matched by name, so the comparison does not depend on both projects keeping the same
            // order.
            YRObject* original = project.FindObject(object->GetName());
            ASSERT_NE(original, nullptr) << object->GetName();
            EXPECT_EQ(object->GetType(), original->GetType());
            EXPECT_EQ(PropertyTexts(object), PropertyTexts(original))
                << object->GetName() << (binary ? " binary" : " xml");
        }
        // Checked as numbers too: the text comparison alone would also pass if both sides still
        // held the layout's old values.
        EXPECT_EQ(loaded.FindControl<ScrollBar>("VBar")->Position, 9);
        EXPECT_FALSE(loaded.FindControl<CheckBox>("Remember")->Checked);
    }
}

TEST_F(WidgetLayouts, ALabelOutlivingItsProjectForgetsItsDesignObject)
{
    folder_.Write("screen.xml", kLayout);
    // Declared outside the block, so this reference keeps the label alive after the project that
    // created it is gone.
    RefPtr<Label> title;
    {
        YRProject project(&manager_);
        ASSERT_TRUE(project.LoadXml(folder_ / "screen.xml"));
        title = project.FindControl<Label>("Title");
        ASSERT_TRUE(title);
        EXPECT_NE(title->GetDesignObject(), nullptr);
    }
    // The label only points at its design object and does not own it, so the link must be cut when
    // the project destroys that object.
    EXPECT_EQ(title->GetDesignObject(), nullptr);
    // Names a label to follow and turns on automatic sizing, so the next layout has a reason to
    // look for the design object that is gone.
    title->FollowLabelName = "Back";
    title->AutoSize = true;
    title->Relayout();
    title->Update();  // lays out without its follower; must not touch the freed object
}

} // namespace
