#pragma once
#include <string>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/entity.h"

// Helpers of the entity, joint and shadow tests.
inline std::string EntityFixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// An entity read from XML text (a reference the caller releases); null
// when the text does not parse.
inline Entity* ReadEntity(const std::string& xml)
{
    MarkupNode node;
    if (!node.ParseXml(xml))
        return nullptr;
    Entity* entity = new Entity();
    entity->Load(node);
    return entity;
}

inline Vec3 MatrixRow(const Matrix& m, int r)
{
    return Vec3(m.m[r][0], m.m[r][1], m.m[r][2]);
}
