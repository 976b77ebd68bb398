/*
 * Times the inverse and the product of 4 x 4 matrices. Both loops cycle through 64 seeded inputs
 * built before timing starts, so input generation is not measured and runs are repeatable.
 */
#include <benchmark/benchmark.h>

#include "Vexo/base/random15.h"
#include "engine/device/matrix.h"

namespace {

Matrix Seeded(Random15& random)
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.Data()[i] = (random.Next() - 16384) / 4096.0f;
    // Raising the diagonal by 10 makes a near-singular input less likely.
    for (int d = 0; d < 4; ++d)
        m(d, d) += 10;
    return m;
}

void BM_MatrixInverse(benchmark::State& state)
{
    Random15 random(3);
    Matrix inputs[64];
    for (Matrix& m : inputs)
        m = Seeded(random);
    Matrix out;
    size_t i = 0;
    for (auto _ : state) {
        MatrixInverse(inputs[i++ & 63], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_MatrixMultiply(benchmark::State& state)
{
    Random15 random(4);
    Matrix inputs[64];
    for (Matrix& m : inputs)
        m = Seeded(random);
    Matrix out;
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps both operands: at i = 63 the pair is inputs 63 and 0.
        MatrixMultiply(inputs[i & 63], out, inputs[(i + 1) & 63]);
        ++i;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixMultiply);

}  // namespace
