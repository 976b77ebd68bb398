/*
 * Implements the control tree: children are owned by reference, and manager assignment, enabling,
 * updates, painting and hit tests travel down it recursively. Paint walks the children forwards
 * and HitTest backwards, so the child painted last is asked first. Focus and z-order requests go
 * through the manager. Input slots pass their arguments on through Fire, so an override must call
 * the base version if the handler should still run.
 */
#include "Vexo/ui/control.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"

Control::Control() = default;

Control::~Control()
{
    // Children first, in order; one kept alive elsewhere leaves its manager
    // when it goes itself.
    std::vector<RefPtr<Control>> children;
    // Emptied before the releases, so code that runs while a child is destroyed finds no children
    // here rather than a partly released list.
    children.swap(children_);
    for (auto& child : children)
        child.Reset();
    if (manager_)
        manager_->Detach(this, true);
}

void Control::AddChild(RefPtr<Control> child)
{
    if (!child)
        return;
    child->AssignManager(manager_);
    children_.push_back(std::move(child));
}

bool Control::IsOrContains(const Control* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    for (const auto& child : children_) {
        if (child->IsOrContains(other))
            return true;
    }
    return false;
}

void Control::OffsetChildren(int dx, int dy)
{
    for (auto& child : children_) {
        child->Left += dx;
        child->Top += dy;
    }
}

void Control::BringToFront()
{
    // With a null reference, false asks for the front and true for the back; PlaceAbove(nullptr)
    // therefore makes this same call.
    if (manager_)
        manager_->ChangeZOrder(this, nullptr, false);
}

void Control::SendToBack()
{
    if (manager_)
        manager_->ChangeZOrder(this, nullptr, true);
}

void Control::PlaceAbove(Control* reference)
{
    if (manager_)
        manager_->ChangeZOrder(this, reference, false);
}

void Control::PlaceBelow(Control* reference)
{
    if (manager_)
        manager_->ChangeZOrder(this, reference, true);
}

void Control::AssignManager(ControlManager* manager)
{
    manager_ = manager;
    for (auto& child : children_)
        child->AssignManager(manager);
}

void Control::Show()
{
    Visible = true;
    hovered_ = false;
}

void Control::Hide()
{
    Visible = false;
    underPointer_ = false;
    hovered_ = false;
    // Runs after Visible is cleared, so code reacting to the focus change already sees this
    // control hidden. A focused descendant counts too, though its own Visible stays as it was.
    if (manager_ && IsOrContains(manager_->GetFocused()))
        manager_->SetFocus(nullptr);
}

void Control::SetEnabled(bool enabled)
{
    Enabled = enabled;
    // By index with a reference held: a child's slot may add children.
    for (size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Control> child = children_[i];
        child->SetEnabled(enabled);
    }
    // Tests this control alone, because a focused child is handled by its own SetEnabled call in
    // the loop above.
    if (!enabled && manager_ && manager_->GetFocused() == this)
        manager_->SetFocus(nullptr);
}

void Control::SetFocus()
{
    if (manager_)
        manager_->SetFocus(this);
}

namespace {

// The design properties every control has, in the order they are registered
// and applied.
void ControlProperties(Control& c, PropertyWalk walk)
{
    // One list serves both applying and registering, so the names and their order cannot drift
    // apart.
    walk("Left", c.Left)("Top", c.Top)("Width", c.Width)("Height", c.Height)
        ("GroupId", c.GroupId)("Enabled", c.Enabled)("Visible", c.Visible)
        ("Draggable", c.Draggable)("Pickable", c.Pickable)("ShowHint", c.ShowHint)
        ("Hint", c.Hint);
}

}  // namespace

void Control::ApplyProperties(YRObject& object, const std::string& prefix)
{
    ControlProperties(*this, {object, prefix, PropertyWalk::Apply});
}

void Control::RegisterProperties(YRObject& object, const std::string& prefix)
{
    ControlProperties(*this, {object, prefix, PropertyWalk::Register});
}

Control* Control::HitTest(int x, int y)
{
    // Children are asked before this control's own rectangle is tested, so a child that sticks out
    // of its parent can still be hit there.
    for (size_t i = children_.size(); i-- > 0;) {
        Control* child = children_[i].Get();
        if (!child->Visible || !child->Pickable)
            continue;
        if (Control* hit = child->HitTest(x, y))
            return hit;
    }
    // Both edges count: with Left 10 and Width 20, x from 10 to 30 hits, which is 21 columns, so
    // adjoining controls share an edge.
    if (x >= Left && x <= Left + Width && y >= Top && y <= Top + Height)
        return this;
    return nullptr;
}

void Control::Update()
{
    // By index: a child's update may add children. No reference per child:
    // children leave only with their parent, which the caller holds.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->Update();
}

void Control::Paint()
{
    if (children_.empty())
        return;
    ShapeRect saved;
    canvas_.GetClipRect(saved);
    for (size_t i = 0; i < children_.size(); ++i) {
        Control* child = children_[i].Get();
        if (!child->Visible)
            continue;
        // The child's clip replaces the one in force; it does not intersect it.
        ShapeRect clip(0, 0, child->Width, child->Height);
        child->canvas_.SetClipRect(&clip);
        child->Paint();
    }
    // Each painted child leaves its own clip on the display; without this, later drawing by the
    // caller would be cut to the last child's rectangle.
    canvas_.SetClipRect(&saved);
}

void Control::OnMouseMove(int x, int y) { Fire(handlers.onMouseMove, x, y); }

void Control::OnMouseDown(int button, int x, int y) { Fire(handlers.onMouseDown, button, x, y); }

void Control::OnMouseUp(int button, int x, int y, bool cancelled)
{
    if (!cancelled)
        Fire(handlers.onMouseUp, button, x, y);
}

void Control::OnKeyDown(int key) { Fire(handlers.onKeyDown, key); }

void Control::OnKeyUp(int key) { Fire(handlers.onKeyUp, key); }

void Control::OnChar(const std::string& text) { Fire(handlers.onChar, text); }

void Control::OnEnter() { Fire(handlers.onEnter); }

void Control::OnExit() { Fire(handlers.onExit); }

void Control::OnClick() { Fire(handlers.onClick); }

void Control::OnDoubleClick(int button, int x, int y) { Fire(handlers.onDoubleClick, button, x, y); }

void Control::OnStartDrag(int x, int y) { Fire(handlers.onStartDrag, x, y); }

void Control::OnEndDrag(Control* target) { Fire(handlers.onEndDrag, target); }

void Control::OnDrag(int dx, int dy) { Fire(handlers.onDrag, dx, dy); }

void Control::OnScroll(int delta) { Fire(handlers.onScroll, delta); }
