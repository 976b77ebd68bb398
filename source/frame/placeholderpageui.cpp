/*
 * Shows a class name in place of a page and logs the page calls made on it. OnCreate fits the
 * shared layout to the class, binds the two labels and fills in the name; Relayout centres them on
 * each resize. The page operations overridden here turn their arguments into one line of text and
 * pass it to Record, so the calls can be read back in order.
 */
#include "source/frame/placeholderpageui.h"

#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"

namespace {

// Stand-ins that are not pages: the index strip and the dialogs. They take
// the width of the design and only the height they need; a dialog has a
// button that closes it.
struct StandInShape {
    const char* className;
    int height;
    bool dialog;
};

constexpr StandInShape kShapes[] = {
    {"ViewExponentUI", 120, false}, {"NotePopupUI", 200, true}, {"SearchUI", 300, true},
    {"AddStockUI", 300, true},      {"AddStockBatchUI", 300, true},
};

// Null means an ordinary page: OnCreate then keeps the layout's own size and hides the close
// button.
const StandInShape* ShapeOf(const std::string& className)
{
    for (const StandInShape& shape : kShapes)
        if (className == shape.className)
            return &shape;
    return nullptr;
}

} // namespace

PlaceholderPageUI::PlaceholderPageUI(std::string className, int argument)
    : className_(std::move(className)), argument_(argument)
{
}

// The new instance gets the class name and argument, but not the recorded calls or the chosen
// line.
std::unique_ptr<UI> PlaceholderPageUI::CreateInstance() const
{
    return std::make_unique<PlaceholderPageUI>(className_, argument_);
}

std::string PlaceholderPageUI::GetCaption() const { return nameLabel_ ? nameLabel_->Caption : std::string(); }

void PlaceholderPageUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    const StandInShape* shape = ShapeOf(className_);
    Control* close = Bind("CloseButton");
    if (close)
        close->Visible = shape && shape->dialog;
    if (shape) {
        // The design shrinks to the stand-in's height, so the fitting gives
        // it no more of the window than that.
        for (const char* name : {"BasePanel", "BgPanel"}) {
            YRObject* object = GetProject().FindObject(name);
            Control* panel = object ? object->GetControl() : nullptr;
            if (!panel)
                continue;
            panel->Height = shape->height;
            object->RebuildProperties();
        }
        // The design width comes from the base panel, or is 1920 when the layout has none.
        SetDesignSize(GetWidget("BasePanel") ? GetWidget("BasePanel")->Width : 1920, shape->height);
        if (context && shape->dialog && close)
            context->Close = GetProject().FindObject("CloseButton");
    }
    if (Control* panel = Bind("BgPanel"))
        panel->Pickable = false;
    nameLabel_ = Bind<Label>("NameLabel");
    callLabel_ = Bind<Label>("CallLabel");
    // Argument 0 shows the bare name; argument 2 on SearchUI would show "SearchUI (2)".
    if (nameLabel_)
        nameLabel_->Caption = argument_ ? className_ + " (" + std::to_string(argument_) + ")" : className_;
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void PlaceholderPageUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    Relayout();
}

void PlaceholderPageUI::Relayout()
{
    // The name stays in the middle of whatever area the frame gives.
    const Point size = GetClientSize();
    const Point origin = GetPosition();
    for (Label* label : {nameLabel_, callLabel_}) {
        if (!label)
            continue;
        // Centred within the client area: origin 100, width 800 and a label 200 wide give 100 +
        // 300 = 400.
        label->Left = origin.x + (size.x - label->Width) / 2;
    }
    // The name's lower edge sits on the middle line: origin 0, height 600 and a label 40 high give
    // a top of 260, and the call label follows at 300.
    if (nameLabel_)
        nameLabel_->Top = origin.y + size.y / 2 - nameLabel_->Height;
    if (callLabel_ && nameLabel_)
        callLabel_->Top = nameLabel_->Top + nameLabel_->Height;
}

// The label is null until OnCreate binds it, so an earlier call goes into the list without being
// shown. The list keeps every call, while the label holds just the latest.
void PlaceholderPageUI::Record(const std::string& call)
{
    calls_.push_back(call);
    if (callLabel_)
        callLabel_->Caption = call;
}

void PlaceholderPageUI::SelectStock(const std::string& code) { Record("SelectStock " + code); }
void PlaceholderPageUI::ShowStock(const std::string& code) { Record("ShowStock " + code); }

void PlaceholderPageUI::SetBrowseList(const std::vector<std::string>& codes)
{
    // Codes follow the name, separated by spaces; an empty list records the name alone.
    std::string call = "SetBrowseList";
    for (const std::string& code : codes)
        call += " " + code;
    Record(call);
}

void PlaceholderPageUI::SetStock(const std::string& code) { Record("SetStock " + code); }

void PlaceholderPageUI::SetStocks(const std::vector<std::string>& codes)
{
    std::string call = "SetStocks";
    for (const std::string& code : codes)
        call += " " + code;
    Record(call);
}

void PlaceholderPageUI::SetPage(int tab) { Record("SetPage " + std::to_string(tab)); }

void PlaceholderPageUI::ShowPage(int tab, bool reset)
{
    Record("ShowPage " + std::to_string(tab) + (reset ? " reset" : ""));
}

void PlaceholderPageUI::SelectGroupById(int id) { Record("SelectGroupById " + std::to_string(id)); }
void PlaceholderPageUI::SelectGroupByName(const std::string& name) { Record("SelectGroupByName " + name); }
void PlaceholderPageUI::Expand(bool expand) { Record(expand ? "Expand 1" : "Expand 0"); }
void PlaceholderPageUI::SubscribePools() { Record("SubscribePools"); }
