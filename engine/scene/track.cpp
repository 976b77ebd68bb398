/*
 * Holds one animated property as a name plus a key set whose class follows the value type. Work on
 * the keys goes through the TrackKeys interface, so only MakeKeys knows the concrete classes. A
 * track may have no key set, and evaluating, counting and serializing allow for that.
 */
#include "engine/scene/track.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/animcontroller.h"
#include "engine/scene/scenexml.h"

namespace {

std::unique_ptr<TrackKeys> MakeKeys(int type)
{
    switch (type) {
    case Track::kInt: return std::make_unique<IntKeys>();
    case Track::kFloat: return std::make_unique<FloatKeys>();
    case Track::kVec2: return std::make_unique<Vec2Keys>();
    case Track::kVec3: return std::make_unique<Vec3Keys>();
    case Track::kQuat: return std::make_unique<QuatKeys>();
    default: return nullptr;
    }
}

}  // namespace

Track::Track(std::string name, int type, int lerp) : Name(std::move(name))
{
    SetType(type);
    if (keys_)
        keys_->Lerp = lerp;
}

Track::Track(const Track& other) : Name(other.Name), Type(other.Type)
{
    // controller_ is not copied, so destroying the copy does not touch the controller of the
    // source.
    if (other.keys_)
        keys_ = other.keys_->Clone();
}

Track::~Track()
{
    if (controller_)
        controller_->RemoveTrack(this);
}

void Track::SetType(int type)
{
    if (keys_ && type == Type)
        return;
    // The new set is made before the old one is dropped, so an unknown type leaves both the keys
    // and Type as they were.
    std::unique_ptr<TrackKeys> keys = MakeKeys(type);
    if (!keys)
        return;
    keys_ = std::move(keys);
    Type = type;
}

std::string Track::Evaluate(float time)
{
    return keys_ ? keys_->Evaluate(time) : std::string();
}

void Track::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::WriteText(node, "Name", Name);
        scenexml::Write(node, "Type", Type);
        scenexml::Write(node, "Lerp", keys_ ? keys_->Lerp : 1);
        const int count = GetKeyCount();
        for (int i = 0; i < count; ++i) {
            float time = 0;
            const std::string value = keys_->GetKeyText(i, &time);
            std::string text;
            AppendValue(text, time);
            text += ' ';
            text += value;
            node.AddChild("Key", std::move(text));
        }
        return;
    }
    int type = 0;
    // The type comes first because SetType may replace the whole key set, which would lose a mode
    // or keys read earlier.
    if (scenexml::Read(node, "Type", &type) && type >= 0 && type <= 4)
        SetType(type);
    scenexml::ReadText(node, "Name", &Name);
    int lerp = 0;
    if (MarkupNode* child = node.FindChild("Lerp")) {
        // -1 lies outside the valid modes, so if parsing stores nothing, the current mode stays.
        lerp = -1;
        ParseValue(child->Value(), &lerp);
        if (keys_) {
            keys_->Clear();
            if (lerp >= 0 && lerp <= 2)
                keys_->Lerp = lerp;
        }
    }
    if (!keys_)
        return;
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() != "Key")
            continue;
        float time = 0;
        // The time is split off and the rest goes to the key set: "0.5 1 0 0" on a Vec3 track is
        // time 0.5 with value "1 0 0".
        const std::string rest = ParseValue(child.Value(), &time);
        keys_->SetKey(time, rest);
    }
}
