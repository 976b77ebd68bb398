#pragma once
#include <cstdint>

// The drawing colour: red, green, blue and alpha, nominally 0 to 1.
// Packed colours hold red in the low byte, then green, blue, and alpha in the
// high byte.
struct Color {
    Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Each component clamped to 0..1, times 255, truncated.
    uint32_t ToRGBA32() const;
    // Sets all four components from a packed colour (each byte / 255).
    void FromRGBA32(uint32_t packed);

    // Packs without clamping: a component outside 0..1 spills into the
    // neighbouring bytes, as layout files have always stored it.
    static uint32_t Pack(const Color& c);
    static Color FromPacked(uint32_t packed);
    // Red in the low byte, then green and blue; the top byte is ignored and
    // alpha is 1.
    static Color FromRGB24(uint32_t rgb);

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }

    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};
