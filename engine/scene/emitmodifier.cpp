#include "engine/scene/emitmodifier.h"

#include "Vexo/markup/markupnode.h"
#include "engine/scene/scenexml.h"

namespace {
// Modifier keys are looked up with the get-or-append lookup: a missing key
// is added empty and the value stays as it was.
template <class T>
void ReadKey(MarkupNode& node, const char* key, T* value)
{
    MarkupNode* child = node.Child(key);
    if (child && !child->Value().empty())
        scenexml::ParseText(child->Value(), value);
}
} // namespace

bool EmitModifier::SerializeAnimatable(MarkupNode& node, bool write)
{
    Dummy::SerializeAnimatable(node, write);
    if (write)
        scenexml::Write(node, "InEmitterSpace", InEmitterSpace);
    else
        ReadKey(node, "InEmitterSpace", &InEmitterSpace);
    return true;
}

PxObject* EmitModifier::Clone() const
{
    EmitModifier* copy = new EmitModifier();
    copy->CopyFrom(*this);
    return copy;
}

void EmitModifier::Apply(Emitter*, Particle&, float) {}

void EmitModifier::CopyFrom(const EmitModifier& other)
{
    Dummy::CopyFrom(other);
    InEmitterSpace = other.InEmitterSpace;
}
