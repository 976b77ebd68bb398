#include "Vexo/html/htmlformfield.h"

#include <algorithm>
#include <vector>

#include "Vexo/display/pixelmath.h"
#include "Vexo/html/htmlcheckbox.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlsubmitbutton.h"
#include "Vexo/html/htmltextarea.h"
#include "Vexo/html/htmltextinput.h"
#include "Vexo/ui/controlmanager.h"

namespace {

// Form fields sit this far into the viewer, whatever its ClientMargin.
constexpr int kOffsetX = 6;
constexpr int kOffsetY = 4;
// The control is this much smaller than its item.
constexpr int kInset = 4;

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

RefPtr<Control> HTMLFormField::Create(HTMLViewer* viewer, HTMLItem* item)
{
    if (!viewer || !item) return nullptr;
    switch (item->kind) {
    case HTMLItem::ITEM_SUBMIT:
        return RefPtr<Control>::Adopt(new HTMLSubmitButton(viewer, item));
    case HTMLItem::ITEM_CHECK_BOX:
        return RefPtr<Control>::Adopt(new HTMLCheckBox(viewer, item));
    case HTMLItem::ITEM_TEXT_INPUT:
        return RefPtr<Control>::Adopt(new HTMLTextInput(viewer, item));
    case HTMLItem::ITEM_TEXT_AREA:
        return RefPtr<Control>::Adopt(new HTMLTextArea(viewer, item));
    default:
        return nullptr;
    }
}

void HTMLFormField::Install() { HTMLViewer::SetFormControlFactory(&HTMLFormField::Create); }

HTMLFormField::HTMLFormField(HTMLViewer* viewer, HTMLItem* item)
    : viewer_(viewer), item_(item), slot_(viewer ? viewer->GetFormControls().size() : 0)
{
    if (!item) return;
    // Form item texts always hold an '='; one without gives a name alone.
    const size_t equals = item->text.find('=');
    name_ = item->text.substr(0, equals);
    if (equals != std::string::npos) initialValue_ = item->text.substr(equals + 1);
}

bool HTMLFormField::IsLinked(const Control* control) const
{
    if (!viewer_ || !item_ || !control) return false;
    const std::vector<RefPtr<Control>>& controls = viewer_->GetFormControls();
    if (slot_ < controls.size() && controls[slot_].Get() == control) return true;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].Get() == control) {
            slot_ = i;
            return true;
        }
    }
    return false;
}

void HTMLFormField::SetValue(const Control* control, const std::string& value)
{
    if (IsLinked(control)) item_->text = name_ + "=" + value;
}

void HTMLFormField::Attach(Control& control)
{
    if (!viewer_) return;
    ControlManager* manager = viewer_->GetManager();
    if (control.GetManager() == manager) {
        // A screen that comes to the front brings the viewer in front of
        // its fields: they go back in front of it.
        if (manager && inFront_ && control.GetZIndex() >= viewer_->GetZIndex()) PutInFront(control);
        return;
    }
    RefPtr<Control> keep(&control);
    if (ControlManager* old = control.GetManager()) old->RemoveControl(&control);
    if (!manager) return;
    manager->AddControl(&control);
    PutInFront(control);
}

void HTMLFormField::PutInFront(Control& control)
{
    // In front of the viewer, so that it takes the pointer first. A viewer
    // inside another control is not in the manager's list: then the field
    // stays where it went rather than moving every frame.
    control.PlaceAbove(viewer_);
    inFront_ = control.GetZIndex() < viewer_->GetZIndex();
}

void HTMLFormField::PutOverItem(Control& control) const
{
    const HTMLViewer& viewer = *viewer_;
    const HTMLItem& item = *item_;
    control.Left = PixelMath::Clamp(static_cast<int64_t>(viewer.Left) + kOffsetX + item.x - viewer.ScrollX());
    control.Top = PixelMath::Clamp(static_cast<int64_t>(viewer.Top) + kOffsetY + item.y - viewer.ScrollY());
    // The box keeps within int, so Left + Width and Top + Height mean
    // something wherever a huge item above pushed the field.
    const int64_t left = control.Left, top = control.Top;
    control.Width = PixelMath::Clamp(std::clamp<int64_t>(static_cast<int64_t>(item.width) - kInset, 0, INT32_MAX - std::max<int64_t>(left, 0)));
    control.Height = PixelMath::Clamp(std::clamp<int64_t>(static_cast<int64_t>(item.height) - kInset, 0, INT32_MAX - std::max<int64_t>(top, 0)));
}

void HTMLFormField::PlaceNew(Control& control) const
{
    if (viewer_ && item_) PutOverItem(control);
}

bool HTMLFormField::Place(Control& control) const
{
    if (!IsLinked(&control)) return false;
    PutOverItem(control);
    const HTMLViewer& viewer = *viewer_;
    if (!viewer.Visible) return false;
    // Wholly scrolled out: the clip would leave nothing.
    const int64_t left = control.Left, top = control.Top;
    return left <= static_cast<int64_t>(viewer.Left) + viewer.Width && left + control.Width >= viewer.Left &&
           top <= static_cast<int64_t>(viewer.Top) + viewer.Height && top + control.Height >= viewer.Top;
}

bool HTMLFormField::TakesPointerAt(const Control* control, int x, int y) const
{
    if (!IsLinked(control) || !viewer_->Visible) return false;
    const HTMLViewer& viewer = *viewer_;
    return x >= viewer.Left && static_cast<int64_t>(x) <= static_cast<int64_t>(viewer.Left) + viewer.Width &&
           y >= viewer.Top && static_cast<int64_t>(y) <= static_cast<int64_t>(viewer.Top) + viewer.Height;
}

std::string HTMLFormField::BuildQuery(const std::string& formKey) const
{
    std::string query;
    HTMLDocument* document = viewer_ ? viewer_->GetDocument() : nullptr;
    if (!document) return query;
    for (const HTMLItem* item : document->GetItems()) {
        if (item->link != formKey) continue;
        if (item->kind == HTMLItem::ITEM_TEXT || item->kind == HTMLItem::ITEM_IMAGE ||
            item->kind == HTMLItem::ITEM_SUBMIT)
            continue;
        // An empty field (a page feed) still takes its place between '&'s.
        if (!query.empty()) query += '&';
        query += EncodeField(item->text);
    }
    return query;
}

std::string HTMLFormField::EncodeQueryPart(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string HTMLFormField::EncodeField(const std::string& field)
{
    const size_t equals = field.find('=');
    if (equals == std::string::npos) return EncodeQueryPart(field);
    return EncodeQueryPart(field.substr(0, equals)) + "=" + EncodeQueryPart(field.substr(equals + 1));
}
