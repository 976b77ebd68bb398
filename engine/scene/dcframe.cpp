/*
 * Keeps a transform tree in first-child and next-sibling links, and walks, copies, searches and
 * frees it. Several operations started on a frame inside a tree also cover the siblings after it,
 * not just its subtree. Moving a frame or changing Local does not refresh World: UpdateWorldMatrix
 * has to run afterwards, and it builds on the parent's World as it stands.
 */
#include "engine/scene/dcframe.h"

#include <cctype>

// Walk order from a frame F: F, then the whole walk of F's next sibling,
// then F's first child, whose own sibling walk follows, and so on down the
// first-child line. For R with children A (A1) and B (B1): R, A, B, B1, A1.

bool FrameNamesEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

DcFrame::DcFrame() : root_(this) {}

DcFrame::~DcFrame() { DestroyChildren(); }

void DcFrame::DestroyChildren()
{
    // Siblings are freed along the chain rather than recursively, so a long
    // chain cannot exhaust the stack.
    DcFrame* sibling = next_;
    next_ = nullptr;
    while (sibling) {
        DcFrame* following = sibling->next_;
        sibling->next_ = nullptr;
        sibling->parent_ = nullptr;
        delete sibling;
        sibling = following;
    }
    DcFrame* child = child_;
    child_ = nullptr;
    if (child) {
        child->parent_ = nullptr;
        delete child;
    }
    // next_ is already null here, so the parent's list now ends just before this frame. Deleting a
    // frame thus takes its later siblings along; call Detach first to delete only the frame and
    // its subtree.
    Detach();
    Name.clear();
}

void DcFrame::AddChild(DcFrame* child)
{
    if (!child || child == this)
        return;
    // Detaching before the search for the last child lets a frame be added again to the same
    // parent: with children A and B, adding A gives B, A. The child must not be an ancestor of
    // this frame, or the links would form a loop.
    child->Detach();
    if (!child_) {
        child_ = child;
    } else {
        DcFrame* last = child_;
        while (last->next_)
            last = last->next_;
        last->next_ = child;
    }
    child->parent_ = this;
    child->next_ = nullptr;
    child->root_ = root_;
}

bool DcFrame::Detach()
{
    if (!parent_)
        return false;
    // link points at the pointer that holds this frame, either the parent's child_ or a sibling's
    // next_, so both cases unlink the same way.
    DcFrame** link = &parent_->child_;
    while (*link && *link != this)
        link = &(*link)->next_;
    if (!*link)
        return false;
    *link = next_;
    parent_ = nullptr;
    next_ = nullptr;
    root_ = this;
    return true;
}

DcFrame* DcFrame::CloneChain(DcFrame* parent, DcFrame* root) const
{
    DcFrame* first = nullptr;
    DcFrame* previous = nullptr;
    for (const DcFrame* from = this; from; from = from->next_) {
        DcFrame* copy = new DcFrame();
        copy->Local = from->Local;
        copy->World = from->World;
        copy->Id = from->Id;
        copy->Name = from->Name;
        copy->parent_ = parent;
        copy->root_ = root ? root : copy;
        if (from->child_)
            copy->child_ = from->child_->CloneChain(copy, root ? root : copy);
        if (previous)
            previous->next_ = copy;
        else
            first = copy;
        previous = copy;
    }
    return first;
}

DcFrame* DcFrame::CloneTree() const
{
    DcFrame* copy = new DcFrame();
    copy->Local = Local;
    copy->World = World;
    copy->Id = Id;
    copy->Name = Name;
    if (child_)
        copy->child_ = child_->CloneChain(copy, copy);
    return copy;
}

int DcFrame::ForEach(Callback callback, void* data)
{
    DcFrame* f = this;
    // The links are read after the callback returns, so it must not delete the frame it is given.
    int r = callback(f, data);
    if (r == 0)
        return 0;
    for (;;) {
        if (f->next_)
            f->next_->ForEach(callback, data);
        f = f->child_;
        if (!f)
            return r;
        r = callback(f, data);
        if (r == 0)
            return 0;
    }
}

DcFrame* DcFrame::Find(int32_t id, const std::string* name) const
{
    const bool match = name ? FrameNamesEqual(Name, *name) : Id == id;
    if (match)
        return const_cast<DcFrame*>(this);
    // Siblings are searched before children: if A1 and B1 of the tree above share a name, a search
    // from A answers B1.
    for (const DcFrame* f = this;;) {
        if (f->next_) {
            if (DcFrame* found = f->next_->Find(id, name))
                return found;
        }
        f = f->child_;
        if (!f)
            return nullptr;
        if (name ? FrameNamesEqual(f->Name, *name) : f->Id == id)
            return const_cast<DcFrame*>(f);
    }
}

DcFrame* DcFrame::FindById(int32_t id) const { return child_ ? child_->Find(id, nullptr) : nullptr; }

DcFrame* DcFrame::FindByName(const std::string& name) const { return child_ ? child_->Find(0, &name) : nullptr; }

// Called on A of the tree above, it answers 4: A, A1, B and B1.
int DcFrame::CountFrames() const
{
    int n = 0;
    for (const DcFrame* f = this; f; f = f->next_) {
        ++n;
        if (f->child_)
            n += f->child_->CountFrames();
    }
    return n;
}

void DcFrame::UpdateChainWorldMatrices(DcFrame* frame, const Matrix* parentWorld)
{
    for (DcFrame* f = frame; f;) {
        if (parentWorld)
            MatrixMultiply(f->Local, f->World, *parentWorld);
        else
            f->World = f->Local;
        // Siblings need the same parentWorld as f, so they are done before it is redirected to f's
        // World for the children.
        if (f->next_)
            UpdateChainWorldMatrices(f->next_, parentWorld);
        parentWorld = &f->World;
        f = f->child_;
    }
}

void DcFrame::UpdateWorldMatrix() { UpdateChainWorldMatrices(this, parent_ ? &parent_->World : nullptr); }
