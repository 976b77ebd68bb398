#pragma once
#include <cstdint>
#include <string>

#include "engine/device/matrix.h"

// One node of a model's transform tree. A frame owns its first child and its
// next sibling, so deleting the top frame deletes the whole tree.
class DcFrame {
public:
    // Returns 0 to stop the walk.
    using Callback = int (*)(DcFrame* frame, void* data);

    DcFrame();
    ~DcFrame();
    DcFrame(const DcFrame&) = delete;
    DcFrame& operator=(const DcFrame&) = delete;

    void DestroyChildren();
    // Moves child (with its subtree) to the end of this frame's children.
    void AddChild(DcFrame* child);
    bool Detach();
    // Deep copy of this frame and its descendants (not its siblings).
    DcFrame* CloneTree() const;
    // This frame with its following siblings and their descendants.
    DcFrame* CloneChain(DcFrame* parent, DcFrame* root) const;

    // Visits the frame, then its next sibling's walk, then its children; see
    // the file comment in dcframe.cpp for the exact order.
    int ForEach(Callback callback, void* data);
    // Descendants only, never this frame; names compare without case.
    DcFrame* FindById(int32_t id) const;
    DcFrame* FindByName(const std::string& name) const;
    // First match in walk order from this frame (the frame itself included).
    DcFrame* Find(int32_t id, const std::string* name) const;
    // This frame, its following siblings and all their descendants.
    int CountFrames() const;

    void UpdateWorldMatrix();
    static void UpdateChainWorldMatrices(DcFrame* frame, const Matrix* parentWorld);

    DcFrame* GetNextSibling() const { return next_; }
    DcFrame* GetFirstChild() const { return child_; }
    DcFrame* GetParent() const { return parent_; }
    DcFrame* GetRoot() const { return root_; }

    Matrix Local;
    Matrix World;
    int32_t Id = 0;
    std::string Name;

private:
    DcFrame* next_ = nullptr;
    DcFrame* child_ = nullptr;
    DcFrame* parent_ = nullptr;
    DcFrame* root_;
};

// Case-insensitive equality of frame and track names.
bool FrameNamesEqual(const std::string& a, const std::string& b);
