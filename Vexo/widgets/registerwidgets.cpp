/*
 * Fills the widget factory, so that a numeric layout type can be turned into a new control. Each
 * table row pairs a type with a creator function; RegisterWidgets passes the rows to WidgetFactory
 * one by one and then hands over a separate creator for the screen panel. Registering creates no
 * widget: the factory is given function pointers.
 */
#include "Vexo/widgets/registerwidgets.h"

#include "Vexo/ui/widgetfactory.h"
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
#include "Vexo/widgets/spanedit.h"
#include "Vexo/widgets/trackbar.h"

namespace {

// The flag has no name because these widgets are built alike for a loaded layout and for a copy;
// it is there so that the signature matches MakeEdit's.
template <class T>
RefPtr<Control> MakeWidget(bool)
{
    return RefPtr<Control>::Adopt(new T);
}

// Projects load type 11 as an edit that can carry spans; a copied design
// object gets a plain edit.
RefPtr<Control> MakeEdit(bool forCopy)
{
    if (forCopy) return RefPtr<Control>::Adopt(new Edit);
    return RefPtr<Control>::Adopt(new SpanEdit);
}

// Transparent and unbevelled: the desktop and the cursor.
RefPtr<Control> MakeScreenPanel()
{
    // Held as a BitPanel until the return, because the colour and bevel are set before it becomes
    // a plain Control.
    auto panel = RefPtr<BitPanel>::Adopt(new BitPanel);
    panel->Color = ::Color(0.0f, 0.0f, 0.0f, 0.0f);
    panel->BevelStyle = 0;
    return panel;
}

struct Entry {
    int type;
    // Takes the copy flag; in this table MakeEdit alone looks at it.
    WidgetFactory::Creator creator;
};

// One line per widget type of the layouts.
const Entry kWidgets[] = {
    {YRTypeName::kButton, &MakeWidget<Button>},
    {YRTypeName::kBitButton, &MakeWidget<BitButton>},
    {YRTypeName::kPanel, &MakeWidget<Panel>},
    {YRTypeName::kBitPanel, &MakeWidget<BitPanel>},
    {YRTypeName::kCheckBox, &MakeWidget<CheckBox>},
    {YRTypeName::kBitCheckBox, &MakeWidget<BitCheckBox>},
    {YRTypeName::kScrollBar, &MakeWidget<ScrollBar>},
    {YRTypeName::kTrackBar, &MakeWidget<TrackBar>},
    {YRTypeName::kLabel, &MakeWidget<Label>},
    {YRTypeName::kListBox, &MakeWidget<ListBox>},
    {YRTypeName::kMemo, &MakeWidget<Memo>},
    {YRTypeName::kPicture, &MakeWidget<Picture>},
    {YRTypeName::kPopupMenu, &MakeWidget<PopupMenu>},
    {YRTypeName::kBitLabel, &MakeWidget<BitLabel>},
    {YRTypeName::kMarquee, &MakeWidget<Marquee>},
    {YRTypeName::kAnimation, &MakeWidget<Animation>},
    {YRTypeName::kEdit, &MakeEdit},
    {YRTypeName::kRichEdit, &MakeWidget<RichEdit>},
};

} // namespace

void RegisterWidgets()
{
    // A new widget type needs one more table row and no change here.
    for (const Entry& e : kWidgets)
        WidgetFactory::Register(e.type, e.creator);
    WidgetFactory::RegisterScreenPanel(&MakeScreenPanel);
}
