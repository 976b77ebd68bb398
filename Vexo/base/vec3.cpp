#include "Vexo/base/vec3.h"

#include <istream>
#include <ostream>

std::istream& ReadVector3(std::istream& in, Vec3& v)
{
    return in >> v.x >> v.y >> v.z;
}

std::ostream& WriteVector3(std::ostream& out, const Vec3& v)
{
    return out << v.x << " " << v.y << " " << v.z;
}
