/*
 * Turns a bone's matrix into the transform of the joint's children, and reads and writes the keys
 * that shape it. GetTransform does the main work: Update hands its result to the children, and
 * loading inverts it once the keys are known. The entity is reached only through the JointList;
 * without one GetTransform falls back to the plain group's, events go to the joint itself and
 * Update does nothing.
 */
#include "engine/scene/joint.h"

#include <cmath>

#include "engine/scene/entity.h"
#include "engine/scene/jointlist.h"
#include "engine/scene/scenexml.h"

namespace {

const char* const kAxisNames[] = {"x", "y", "z", "-x", "-y", "-z"};
const char* const kAxisUpper[] = {"X", "Y", "Z", "-X", "-Y", "-Z"};

// Accepts the lower or upper case name; a missing key or any other text leaves the axis as it was.
void ReadAxis(MarkupNode& node, const char* key, int32_t* axis)
{
    std::string text;
    if (!scenexml::ReadText(node, key, &text))
        return;
    for (int i = 0; i < 6; ++i) {
        if (text == kAxisNames[i] || text == kAxisUpper[i]) {
            *axis = i;
            return;
        }
    }
}

void WriteAxis(MarkupNode& node, const char* key, int32_t axis)
{
    scenexml::WriteText(node, key, axis >= 0 && axis < 6 ? kAxisNames[axis] : "");
}

// Row k of a rotation about axis (0 x, 1 y, 2 z) in the row-vector convention.
Matrix AxisRotation(int axis, float degrees)
{
    const float a = degrees * 0.017453292f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Relies on a new Matrix being the identity, as only the four cells of the turning plane are
    // set. At 90 degrees about z, row 0 becomes (0, 1, 0), so x turns onto y.
    Matrix r;
    if (axis == 0) {
        r(1, 1) = r(2, 2) = c;
        r(1, 2) = s;
        r(2, 1) = -s;
    } else if (axis == 1) {
        r(0, 0) = r(2, 2) = c;
        r(2, 0) = s;
        r(0, 2) = -s;
    } else {
        r(0, 0) = r(1, 1) = c;
        r(0, 1) = s;
        r(1, 0) = -s;
    }
    return r;
}

}  // namespace

Joint::Joint(const std::string& name)
{
    Name = name;
    InheritRotation = true;
}

Joint::Joint(const Joint& other) : Joint()
{
    Assign(other);
}

Joint::~Joint()
{
    PxObjectList::RemoveAll();
    // The list holds a plain pointer to the joint, which must not outlive it.
    if (jointList_)
        jointList_->Remove(this);
}

void Joint::Assign(const Joint& other)
{
    if (&other == this)
        return;
    CopyListFrom(other);
    Name = other.Name;
    // Only the link is copied: the copy follows the same entity but is not in the list's array, so
    // JointList::Assign clears the link before adding it.
    jointList_ = other.jointList_;
    BoneIndex = other.BoneIndex;
    BoneName = other.BoneName;
    Offset = other.Offset;
    Scale = other.Scale;
    AxisX = other.AxisX;
    AxisY = other.AxisY;
    AxisZ = other.AxisZ;
    BoneRotation = other.BoneRotation;
    Owner = nullptr;
    InheritRotation = true;
}

Entity* Joint::GetEntity() const
{
    return jointList_ ? jointList_->GetEntity() : nullptr;
}

Matrix Joint::GetTransform() const
{
    const Entity* entity = GetEntity();
    if (!entity)
        return PxObjectList::GetTransform();
    const Matrix bone = BoneName.empty() ? entity->GetBoneMatrixAt(BoneIndex) : entity->GetBoneMatrix(BoneName);
    Matrix b;
    const int32_t selectors[3] = {AxisX, AxisY, AxisZ};
    for (int k = 0; k < 3; ++k) {
        const int32_t sel = selectors[k];
        const bool valid = sel >= 0 && sel < 6;
        // Selectors 3 to 5 are the negated axes 0 to 2. With AxisX 4 and Scale 2, row 0 becomes
        // the bone's row 1 times -2. A selector out of range yields a zero row.
        const int row = valid ? sel % 3 : 0;
        const float s = !valid ? 0.0f : sel < 3 ? Scale : -Scale;
        for (int c = 0; c < 3; ++c)
            b(k, c) = s * bone(row, c);
        b(k, 3) = 0;
    }
    const float degrees[3] = {BoneRotation.x, BoneRotation.y, BoneRotation.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (degrees[axis] == 0)
            continue;
        // The turn is the left factor, so it works in the remapped axes rather than the bone's.
        MatrixMultiply(AxisRotation(axis, degrees[axis]), b, b);
    }
    // The offset passes through the scaled and turned axes: with Scale 2, default axes and no
    // turn, an Offset of (1, 0, 0) moves the joint by twice the bone's x row.
    Vec3 offset;
    b.TransformNormal(offset, Offset);
    b(3, 0) = bone(3, 0) + offset.x;
    b(3, 1) = bone(3, 1) + offset.y;
    b(3, 2) = bone(3, 2) + offset.z;
    b(3, 3) = 1;
    return b;
}

void Joint::Update(float dt)
{
    if (Children.empty() || !GetEntity())
        return;
    const Matrix t = GetTransform();
    // A child may post an event that removes another: walk a held copy.
    std::vector<RefPtr<PxObject>> held(Children.begin(), Children.end());
    for (const RefPtr<PxObject>& child : held) {
        // The transform comes first so that the child updates at the bone's current place.
        child->SetTransform(t);
        child->Update(dt);
    }
}

bool Joint::AddChild(PxObject* obj)
{
    if (!PxObjectList::AddChild(obj))
        return false;
    if (Entity* entity = GetEntity()) {
        if (entity->GetWorld())
            obj->SetWorld(entity->GetWorld());
        obj->LocalTransform = Matrix();
    }
    return true;
}

bool Joint::PostEvent(const PxEvent& event, PxObject* sender)
{
    if (Entity* entity = GetEntity())
        return entity->PostEvent(event, sender);
    return OnEvent(sender, event);
}

bool Joint::SerializeProperties(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::WriteText(node, "Name", Name);
        WriteAxis(node, "AxisX", AxisX);
        WriteAxis(node, "AxisY", AxisY);
        WriteAxis(node, "AxisZ", AxisZ);
        scenexml::Write(node, "BoneIndex", static_cast<int>(BoneIndex));
        scenexml::WriteText(node, "BoneName", BoneName);
        scenexml::Write(node, "Scale", Scale);
        scenexml::Write(node, "Offset", Offset);
        scenexml::Write(node, "BoneRotation", BoneRotation);
        return PxObjectList::SerializeProperties(node, true);
    }
    scenexml::ReadText(node, "Name", &Name);
    ReadAxis(node, "AxisX", &AxisX);
    ReadAxis(node, "AxisY", &AxisY);
    ReadAxis(node, "AxisZ", &AxisZ);
    int index = BoneIndex;
    if (scenexml::Read(node, "BoneIndex", &index))
        BoneIndex = index;
    scenexml::ReadText(node, "BoneName", &BoneName);
    scenexml::Read(node, "Scale", &Scale);
    scenexml::Read(node, "Offset", &Offset);
    scenexml::Read(node, "BoneRotation", &BoneRotation);
    if (!PxObjectList::SerializeProperties(node, false))
        return false;
    if (GetEntity()) {
        // Objects added later get local transforms relative to the bone.
        Matrix inverse;
        MatrixInverse(GetTransform(), inverse);
        // A result that is not finite, as a Scale of 0 can give, is dropped and the earlier
        // InverseTransform stays.
        if (inverse.IsFinite())
            InverseTransform = inverse;
    }
    return true;
}
