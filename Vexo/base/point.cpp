/*
 * Parses two whitespace-separated integers; failure shows in the returned stream's state.
 */
#include "Vexo/base/point.h"

#include <istream>

std::istream& ReadPoint(std::istream& in, Point& p)
{
    return in >> p.x >> p.y;
}
