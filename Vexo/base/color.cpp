/*
 * Converts colours between float components and packed 32-bit values. ToRGBA32 clamps each
 * component before joining the bytes with OR, while Pack adds scaled components so that carries
 * and borrows reach the higher bytes. Unpacking divides each byte by 255.
 */
#include "Vexo/base/color.h"

#include <cmath>

namespace {

// Component times 255, truncated; NaN gives 0 and huge values are held to a
// range that converts without overflow.
int64_t Scaled(float component)
{
    if (std::isnan(component)) return 0;
    const double v = static_cast<double>(component) * 255.0;
    if (v <= -4294967296.0) return -4294967296LL;
    if (v >= 4294967296.0) return 4294967296LL;
    return static_cast<int64_t>(v);
}

uint32_t ClampedByte(float component)
{
    if (!(component > 0.0f)) return 0;  // below 0, or NaN
    if (component > 1.0f) component = 1.0f;
    return static_cast<uint32_t>(component * 255.0);
}

float ByteAt(uint32_t packed, int shift)
{
    return static_cast<float>(((packed >> shift) & 0xFF) / 255.0);
}

}  // namespace

uint32_t Color::ToRGBA32() const
{
    return ClampedByte(r) | ClampedByte(g) << 8 | ClampedByte(b) << 16 | ClampedByte(a) << 24;
}

void Color::FromRGBA32(uint32_t packed)
{
    *this = FromPacked(packed);
}

uint32_t Color::Pack(const Color& c)
{
    // A red of 2.0 scales to 510, which leaves 254 in the red byte and adds 1 to green. The sum
    // needs 64 bits: alpha alone can reach 2^56.
    const int64_t sum = Scaled(c.r) + Scaled(c.g) * 256 + Scaled(c.b) * 65536 + Scaled(c.a) * 16777216;
    return static_cast<uint32_t>(static_cast<uint64_t>(sum));
}

Color Color::FromPacked(uint32_t packed)
{
    return Color(ByteAt(packed, 0), ByteAt(packed, 8), ByteAt(packed, 16), ByteAt(packed, 24));
}

Color Color::FromRGB24(uint32_t rgb)
{
    return Color(ByteAt(rgb, 0), ByteAt(rgb, 8), ByteAt(rgb, 16), 1.0f);
}
