#include "Vexo/ui/widgetfactory.h"

#include <array>
#include <atomic>

#include "Vexo/widgets/animation.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/html/htmlformfield.h"
#include "Vexo/html/htmlviewer.h"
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
#include "Vexo/ui/yrtypename.h"

namespace {

template <class T>
RefPtr<Control> Make(bool)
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

struct Entry {
    int type;
    WidgetFactory::Creator creator;
};

// One line per widget type of the layouts.
const Entry kBuiltIn[] = {
    {YRTypeName::kButton, &Make<Button>},
    {YRTypeName::kBitButton, &Make<BitButton>},
    {YRTypeName::kPanel, &Make<Panel>},
    {YRTypeName::kBitPanel, &Make<BitPanel>},
    {YRTypeName::kCheckBox, &Make<CheckBox>},
    {YRTypeName::kBitCheckBox, &Make<BitCheckBox>},
    {YRTypeName::kScrollBar, &Make<ScrollBar>},
    {YRTypeName::kTrackBar, &Make<TrackBar>},
    {YRTypeName::kLabel, &Make<Label>},
    {YRTypeName::kListBox, &Make<ListBox>},
    {YRTypeName::kMemo, &Make<Memo>},
    {YRTypeName::kPicture, &Make<Picture>},
    {YRTypeName::kPopupMenu, &Make<PopupMenu>},
    {YRTypeName::kBitLabel, &Make<BitLabel>},
    {YRTypeName::kMarquee, &Make<Marquee>},
    {YRTypeName::kHTMLViewer, &Make<HTMLViewer>},
    {YRTypeName::kAnimation, &Make<Animation>},
    {YRTypeName::kEdit, &MakeEdit},
    {YRTypeName::kRichEdit, &Make<RichEdit>},
};

using Table = std::array<std::atomic<WidgetFactory::Creator>, YRTypeName::kCount>;

struct Registry {
    Registry()
    {
        // The form fields of HTML pages become real widgets.
        HTMLFormField::Install();
        for (auto& creator : creators)
            creator.store(nullptr);
        for (const Entry& e : kBuiltIn) {
            if (YRTypeName::IsValid(e.type))
                creators[static_cast<size_t>(e.type)].store(e.creator);
        }
    }
    Table creators;
};

Table& Creators()
{
    static Registry registry;
    return registry.creators;
}

} // namespace

RefPtr<Control> WidgetFactory::Create(int type, bool forCopy)
{
    if (!YRTypeName::IsValid(type))
        return nullptr;
    const Creator creator = Creators()[static_cast<size_t>(type)].load();
    return creator ? creator(forCopy) : nullptr;
}

bool WidgetFactory::CanCreate(int type)
{
    return YRTypeName::IsValid(type) && Creators()[static_cast<size_t>(type)].load() != nullptr;
}

WidgetFactory::Creator WidgetFactory::Register(int type, Creator creator)
{
    if (!YRTypeName::IsValid(type))
        return nullptr;
    return Creators()[static_cast<size_t>(type)].exchange(creator);
}
