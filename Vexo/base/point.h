#pragma once
#include <iosfwd>

// A position or size in whole pixels.
struct Point {
    Point() = default;
    constexpr Point(int x_, int y_) : x(x_), y(y_) {}

    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }

    int x = 0;
    int y = 0;
};

// Reads x then y; once one fails the other is left as it was.
std::istream& ReadPoint(std::istream& in, Point& p);
