// Value math on the per-actor, per-frame path: the matrix product, transforming
// a point, the general inverse (world-to-local) and an actor's local transform
// T * Rx * Ry * Rz * S. Peers in the same run: a textbook triple-loop product
// and a Gauss-Jordan inverse, so a regression shows as a ratio, not a guess.

#include "engine/math/Matrix4.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

namespace {

using M4 = Matrix4<float>;
using V3f = Vector3<float>;

// The calls run in the order of the product T * Rx * Ry * Rz * S, starting from the translation,
// so swapping any two of them gives a different matrix and breaks the match with what actors use.
M4 actorTransform(const V3f& position, const V3f& rotation, const V3f& scale) {
    M4 m = M4::createTranslate(position.x, position.y, position.z);
    m.rotateX(rotation.x);
    m.rotateY(rotation.y);
    m.rotateZ(rotation.z);
    m.scale(scale);
    return m;
}

M4 sampleMatrix() {
    // Rotations on all three axes and scales of 2, 0.5 and 1 give a determinant of 2 * 0.5 * 1 =
    // 1, so the inverse benchmarks always get an invertible matrix.
    return actorTransform(V3f(3, -2, 5), V3f(0.3f, -0.7f, 1.1f), V3f(2, 0.5f, 1));
}

void BM_MatrixProduct(benchmark::State& state) {
    M4 a = sampleMatrix();
    // A second, different matrix, so the product is not of a matrix with itself.
    M4 b = M4::createPerspective(1.0f, 1.5f, 0.1f, 100) * M4::createTranslate(0, 0, -10);
    for (auto _ : state) {
        // Marking the inputs as escaped on every iteration stops the compiler from treating them
        // as constants and lifting the product out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        M4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_MatrixProduct);

// Peer: the textbook loop over a 4x4 array, same summation order.
void BM_PeerLoopProduct(benchmark::State& state) {
    float a[4][4], b[4][4], c[4][4];
    const M4 ma = sampleMatrix();
    const M4 mb = M4::createPerspective(1.0f, 1.5f, 0.1f, 100) * M4::createTranslate(0, 0, -10);
    // Reads m as 16 floats where index 4 * r + c is row r, column c; for example m[6] goes to
    // a[1][2].
    for (int i = 0; i < 16; ++i) {
        a[i / 4][i % 4] = ma.m[i];
        b[i / 4][i % 4] = mb.m[i];
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Each c[i][j] sums a[i][k] * b[k][j] for k from 0 to 3, in ascending k.
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[i][k] * b[k][j];
                c[i][j] = sum;
            }
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_PeerLoopProduct);

void BM_MatrixTimesVector3(benchmark::State& state) {
    M4 m = sampleMatrix();
    V3f v(1.5f, -2.5f, 0.25f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(v);
        V3f r = m * v;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MatrixTimesVector3);

void BM_InverseGeneral(benchmark::State& state) {
    M4 m = sampleMatrix();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        M4 r = m.inverted();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_InverseGeneral);

// Peer: Gauss-Jordan elimination with partial pivoting.
bool gaussJordanInverse(const float* in, float* out) {
    // Builds the augmented 4x8 matrix [in | I]: the left half is the input, the right half the
    // identity.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? in[4 * r + c] : (c - 4 == r ? 1.0f : 0.0f);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // An exact zero pivot means the matrix is singular; the function returns false without
        // writing out.
        if (a[pivot][col] == 0) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Scaling the pivot row by its reciprocal makes the diagonal entry 1.
        const float inv = 1 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        // Clears this column from every other row, above and below, so once all four columns are
        // done the left half is the identity and the right half holds the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const float f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    // Copies the right half back in the same row-major layout, index 4 * r + c.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[r][c + 4];
    return true;
}

void BM_PeerGaussJordanInverse(benchmark::State& state) {
    M4 m = sampleMatrix();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        M4 r;
        // The returned flag is kept too, so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(gaussJordanInverse(m.m, r.m));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PeerGaussJordanInverse);

// An actor's local transform, including its sinf/cosf calls.
void BM_ActorComposition(benchmark::State& state) {
    // The inputs are escaped on every iteration, so the sine and cosine calls run each time
    // instead of being folded at compile time.
    V3f position(3, -2, 5), rotation(0.3f, -0.7f, 1.1f), scale(2, 0.5f, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(rotation);
        benchmark::DoNotOptimize(scale);
        M4 m = actorTransform(position, rotation, scale);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ActorComposition);

} // namespace

BENCHMARK_MAIN();
