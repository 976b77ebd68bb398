/*
 * Closes and opens a section of a loaded layout by moving objects between the owner's project and
 * the expander. The constructor picks the objects once, while the section is open; closing takes
 * them out and lifts what lies below, and opening reverses both. lastX_ and lastY_ keep the panel
 * position the detached controls were last placed by. The owner's project must outlive the
 * expander, which hands objects back when destroyed.
 */
#include "source/frame/panelexpander.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/frame/customui.h"

#include <algorithm>

PanelExpander::PanelExpander(CustomUI* owner, YRObject* panel, int height, bool columnOnly)
    : owner_(owner), panel_(panel), columnOnly_(columnOnly), height_(height)
{
    Control* p = PanelControl();
    if (!owner_ || !p)
        return;
    YRProject& project = owner_->GetProject();
    // The screen's ground (the anchor it is placed by) stays whatever its
    // size: a screen squeezed to the section's height would otherwise lose
    // its ground with the section, and get it back over its other controls.
    const YRObject* ground = owner_->GetCreateContext().Anchor;
    for (int i = 0; i < project.ObjectCount(); ++i) {
        YRObject* object = project.GetObject(i);
        Control* c = object->GetControl();
        if (object == panel_ || object == ground || !c)
            continue;
        // A control must fit the band whole: with panel top 100 and height 50, one from 110 to 150
        // is collected, one from 110 to 151 is not. Summing in long long avoids int overflow.
        const long long bottom = static_cast<long long>(c->Top) + c->Height;
        if (c->Top >= p->Top && bottom <= static_cast<long long>(p->Top) + height_ && InColumn(*c))
            collected_.push_back(object);
    }
    lastX_ = p->Left;
    lastY_ = p->Top;
}

PanelExpander::~PanelExpander()
{
    Release();
}

Control* PanelExpander::PanelControl() const
{
    return panel_ ? panel_->GetControl() : nullptr;
}

bool PanelExpander::InColumn(const Control& c) const
{
    const Control* p = PanelControl();
    if (!columnOnly_ || !p)
        return true;
    // Both edges count: for a panel from 100 to 300, a control from 250 to 301 is outside, so it
    // is neither collected nor shifted.
    const long long right = static_cast<long long>(c.Left) + c.Width;
    return c.Left >= p->Left && right <= static_cast<long long>(p->Left) + p->Width;
}

bool PanelExpander::Holds(const Control* control) const
{
    if (!control)
        return false;
    return std::any_of(collected_.begin(), collected_.end(),
                       [control](const YRObject* o) { return o->GetControl() == control; });
}

void PanelExpander::MoveCollected(int dx, int dy)
{
    for (YRObject* object : collected_) {
        if (Control* c = object->GetControl()) {
            c->Left += dx;
            c->Top += dy;
            c->OffsetChildren(dx, dy);
        }
    }
}

int PanelExpander::SetExpanded(bool expanded)
{
    Control* p = PanelControl();
    if (!owner_ || !p || expanded == expanded_)
        return 0;
    YRProject& project = owner_->GetProject();
    ControlManager* manager = project.GetControlManager();

    if (expanded) {
        if (!owner_->IsVisible())
            return 0;
        const int top = p->Top;
        p->Show();
        // This shift comes before the detached objects return to the project; otherwise they would
        // be pushed down by the height too.
        for (int i = 0; i < project.ObjectCount(); ++i) {
            YRObject* object = project.GetObject(i);
            Control* c = object->GetControl();
            if (object == panel_ || !c || c->Top < top || !InColumn(*c))
                continue;
            if (std::find(stayed_.begin(), stayed_.end(), object) != stayed_.end())
                continue;
            c->Top += height_;
            c->OffsetChildren(0, height_);
        }
        // Not zero when the panel was shifted while closed other than by MoveTo: if a section
        // above closed and took it from 300 to 250, dy is -50 and the detached controls follow.
        const int dx = p->Left - lastX_;
        const int dy = p->Top - lastY_;
        Control* previous = p;
        for (auto& object : detached_) {
            Control* c = object->GetControl();
            YRObject* raw = object.get();
            project.AddObject(std::move(object));
            (void)raw;
            if (!c)
                continue;
            c->Left += dx;
            c->Top += dy;
            c->OffsetChildren(dx, dy);
            if (manager) {
                manager->AddControl(c);
                manager->ChangeZOrder(c, previous, false);
            }
            previous = c;
        }
        detached_.clear();
        stayed_.clear();
    } else {
        p->Hide();
        for (YRObject* object : collected_) {
            // detached_ now owns the object while collected_ still points at it, so MoveTo and
            // SetEnabled reach it while the section is closed.
            std::unique_ptr<YRObject> taken = project.RemoveObject(object);
            if (!taken)
                continue;
            if (Control* c = taken->GetControl(); c && manager)
                manager->RemoveControl(c);
            detached_.push_back(std::move(taken));
        }
        // With panel top 100 and height 50, a control at 160 goes up to 110 and returns to 160 on
        // opening; one starting at 120 is noted in stayed_ and left alone both times.
        const long long bottom = static_cast<long long>(p->Top) + height_;
        stayed_.clear();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            YRObject* object = project.GetObject(i);
            Control* c = object->GetControl();
            if (object == panel_ || !c || c->Top < p->Top || !InColumn(*c))
                continue;
            if (c->Top < bottom) {
                stayed_.push_back(object);
                continue;
            }
            c->Top -= height_;
            c->OffsetChildren(0, -height_);
        }
    }
    lastX_ = p->Left;
    lastY_ = p->Top;
    expanded_ = expanded;
    return expanded ? height_ : -height_;
}

int PanelExpander::SetHeight(int height, bool reapply)
{
    const int old = height_;
    if (reapply && expanded_) {
        // Closing needs the old height, the distance the controls below must rise. From 50 to 80,
        // with the owner visible, they rise 50 and drop 80, ending 30 lower.
        SetExpanded(false);
        height_ = height;
        SetExpanded(true);
    } else {
        height_ = height;
    }
    return height - old;
}

void PanelExpander::MoveTo(int x, int y)
{
    Control* p = PanelControl();
    if (!p)
        return;
    // Detached controls stand relative to the last position, as the hidden panel may have been
    // shifted since. Controls below the section are not moved here.
    const int refX = expanded_ ? p->Left : lastX_;
    const int refY = expanded_ ? p->Top : lastY_;
    MoveCollected(x - refX, y - refY);
    p->OffsetChildren(x - p->Left, y - p->Top);
    p->Left = x;
    p->Top = y;
    lastX_ = x;
    lastY_ = y;
}

void PanelExpander::SetTop(int y)
{
    Control* p = PanelControl();
    if (p)
        MoveTo(expanded_ ? p->Left : lastX_, y);
}

void PanelExpander::SetEnabled(bool enabled)
{
    for (YRObject* object : collected_) {
        if (Control* c = object->GetControl())
            c->SetEnabled(enabled);
    }
}

void PanelExpander::BringToFront()
{
    if (Control* p = PanelControl())
        p->BringToFront();
    for (YRObject* object : collected_) {
        if (Control* c = object->GetControl())
            c->BringToFront();
    }
}

void PanelExpander::Release()
{
    if (owner_ && !detached_.empty()) {
        YRProject& project = owner_->GetProject();
        for (auto& object : detached_)
            project.AddObject(std::move(object));
    }
    // Emptied so that the destructor, running after an explicit Release, has nothing left to hand
    // back.
    detached_.clear();
    collected_.clear();
}
