#pragma once
#include <cstdint>

// Wrappers around the GL ES entry points the device calls per draw. Linked
// into a benchmark, they take the place of the library's symbols for code
// in the same executable: every call is counted and, unless forwarding is
// off, passed on to the real function.
namespace GlCallCounter {
void Reset();
uint64_t Total();
// Calls that set texture-stage state: active unit, binding, GL_TEXTURE_2D
// switching, texture environment and texture parameters.
uint64_t StageCalls();
// Off: calls are only counted (queries answer 0), so a benchmark times the
// caller alone.
void SetForwarding(bool on);
}  // namespace GlCallCounter
