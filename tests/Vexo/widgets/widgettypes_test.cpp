// One layout project holding every widget type: each object gets a widget of
// its type's class, and the whole project lays out and draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Vexo/base/clock.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/animation.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/marquee.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/picture.h"
#include "Vexo/widgets/popupmenu.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/scrollbar.h"
#include "Vexo/widgets/trackbar.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

template <class T>
bool Is(Control* c)
{
    return dynamic_cast<T*>(c) != nullptr;
}

struct TypeCase {
    int type;
    std::function<bool(Control*)> isExpectedClass;
};

const TypeCase kTypes[] = {
    {YRTypeName::kButton, Is<Button>},         {YRTypeName::kBitButton, Is<BitButton>},
    {YRTypeName::kPanel, Is<Panel>},           {YRTypeName::kBitPanel, Is<BitPanel>},
    {YRTypeName::kCheckBox, Is<CheckBox>},     {YRTypeName::kBitCheckBox, Is<BitCheckBox>},
    {YRTypeName::kScrollBar, Is<ScrollBar>},   {YRTypeName::kTrackBar, Is<TrackBar>},
    {YRTypeName::kListBox, Is<ListBox>},       {YRTypeName::kMemo, Is<Memo>},
    {YRTypeName::kLabel, Is<Label>},           {YRTypeName::kEdit, Is<Edit>},
    {YRTypeName::kPicture, Is<Picture>},       {YRTypeName::kRichEdit, Is<RichEdit>},
    {YRTypeName::kPopupMenu, Is<PopupMenu>},   {YRTypeName::kBitLabel, Is<BitLabel>},
    {YRTypeName::kMarquee, Is<Marquee>},       {YRTypeName::kHTMLViewer, Is<HTMLViewer>},
    {YRTypeName::kAnimation, Is<Animation>},
};

std::string LayoutWithEveryType()
{
    std::string xml = "<YRProject><Objects>";
    for (const TypeCase& c : kTypes) {
        const int i = c.type;
        xml += "<Object><Name>W" + std::to_string(i) + "</Name><Type>" + std::to_string(i) +
               "</Type><Property><Left>" + std::to_string(10 + (i % 5) * 200) + "</Left><Top>" +
               std::to_string(10 + (i / 5) * 150) + "</Top><Width>180</Width><Height>120</Height>"
               "<Caption>" + YRTypeName::Short(i) + "</Caption></Property></Object>";
    }
    return xml + "</Objects></YRProject>";
}

TEST(WidgetTypes, OneLayoutCreatesEveryTypeAndDrawsIt)
{
    static_assert(sizeof kTypes / sizeof kTypes[0] == YRTypeName::kCount, "every type is listed");
    Clock::SetManual(true);
    RecordingDisplay display(1920, 1080);
    display.AddListener(std::make_unique<FixedMetricsFont>());
    ShapeDisplay::SetCurrent(&display);
    TextureCache cache;
    TextureCache::SetCurrent(&cache);
    {
        ControlManager manager;
        MarkupNode root;
        ASSERT_TRUE(root.ParseXml(LayoutWithEveryType()));
        YRProject project(&manager);
        ASSERT_TRUE(project.LoadTree(root));
        EXPECT_EQ(project.GetLoadReport().skippedObjects, 0);
        ASSERT_EQ(project.ObjectCount(), YRTypeName::kCount);
        for (const TypeCase& c : kTypes) {
            const std::string name = "W" + std::to_string(c.type);
            YRObject* object = project.FindObject(name);
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->GetType(), c.type) << name;
            Control* control = object->GetControl();
            ASSERT_NE(control, nullptr) << YRTypeName::Short(c.type);
            EXPECT_TRUE(c.isExpectedClass(control)) << YRTypeName::Short(c.type);
            EXPECT_EQ(control->Width, 180) << YRTypeName::Short(c.type);
        }
        project.AttachControls();
        display.Begin2D();
        manager.DrawAll();
        Clock::Advance(500);
        manager.DrawAll();
        display.End2D();
        EXPECT_GT(display.Calls().size(), 0u);
        EXPECT_GT(display.Count("TextOut"), 0) << "captions and texts are drawn";
        project.DetachControls();
    }
    TextureCache::SetCurrent(nullptr);
    ShapeDisplay::SetCurrent(nullptr);
    Clock::SetManual(false);
}

}  // namespace
