// The step_sum divisors of the fixed-point lanes: every 31-bit numerator's
// quotient exact, by the scalar formula and by the lanes' own multiply at
// every Highway target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "unit/terrain/fixed/step_divisor_test.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// The lanes' quotients of n values by one divisor (n a multiple of 16).
void lane_quotients(const int32_t *n, size_t count, uint32_t magic, int shift, int32_t *q)
{
    typedef lanes<march_tag> L;
    typedef L::DI DI;
    alignas(64) int32_t in[L::WIDTH] = {}, out[L::WIDTH] = {};
    for (size_t i = 0; i < count; i += L::WIDTH) {
        std::copy(n + i, n + i + L::WIDTH, in);
        L::store(out, L::quotient(L::load(in), hn::Set(DI(), int32_t(magic)), shift));
        std::copy(out, out + L::WIDTH, q + i);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>
#include "support/hwy_targets.h"
#include "terrain/march/march_frame_fixed.h"

namespace voxel {
HWY_EXPORT(lane_quotients);
}

namespace {

uint32_t by_magic(uint32_t n, step_divisor d)
{
    return uint32_t(uint64_t(n) * d.magic >> d.shift);
}

// Divisors where the rounding of the magic is tightest (just above a power
// of two) and loosest (powers of two), the largest and smallest, and the
// step sums of the demo's height_step.
// clang-format off
const uint32_t DIVISORS[] = {1,          2,          3,          5,          7,         255,
                             256,        257,        1553,       3106,       397568,    65537,
                             (1u << 23) - 1, 1u << 23, (1u << 23) + 1, 0x40000001u, 0x7FFFFFFEu,
                             0x7FFFFFFFu, 0x55555555u, 1000003u};
// clang-format on

TEST(StepDivisor, QuotientsOfEveryKindOfNumeratorAreExact)
{
    std::mt19937 rng(31u);
    for (uint32_t s : DIVISORS) {
        const step_divisor d = divisor_of(s);
        std::vector<uint32_t> numerators = {0, 1, s - 1, s, 0x7FFFFFFFu, 0x7FFFFFFEu};
        for (int k = 0; k < 2000; k++) {
            // Around multiples of s, where a quotient one too large or too
            // small shows first, and anywhere.
            const uint64_t multiple = uint64_t(rng() % (0x7FFFFFFFu / s + 1)) * s;
            for (uint64_t n : {multiple, multiple + 1, multiple - 1, multiple + s - 1})
                if (n <= 0x7FFFFFFFu)
                    numerators.push_back(uint32_t(n));
            numerators.push_back(uint32_t(rng() & 0x7FFFFFFFu));
        }
        for (uint32_t n : numerators)
            ASSERT_EQ(by_magic(n, d), n / s) << n << " / " << s;
    }
}

class TargetStepDivisor : public at_built_target {};

INSTANTIATE_TEST_SUITE_P(Targets, TargetStepDivisor, testing::ValuesIn(built_targets()),
                         target_test_name);

// Even and odd lanes alike (they are multiplied apart): each numerator in
// every lane position of sixteen.
TEST_P(TargetStepDivisor, TheLanesQuotientIsTheScalarOne)
{
    for (uint32_t s : DIVISORS) {
        const step_divisor d = divisor_of(s);
        const int32_t kinds[4] = {0, int32_t(s - 1), 0x7FFFFFFF, int32_t(s / 2 + 12345u % s)};
        int32_t n[16], q[16];
        for (int i = 0; i < 16; i++)
            n[i] = kinds[(i + i / 4) % 4];
        // clang-format off
        HWY_DYNAMIC_DISPATCH(voxel::lane_quotients)(n, 16, d.magic, d.shift, q);
        // clang-format on
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(uint32_t(q[i]), uint32_t(n[i]) / s) << n[i] << " / " << s << " in lane " << i;
    }
}

}  // namespace
#endif
