// The step_sum divisors of the fixed-point lanes: every 31-bit numerator's
// quotient exact, by the scalar formula and by the lanes' own multiply.
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>
#include "terrain/fixed/march_frame_fixed.h"
#if defined(__x86_64__)
#include "terrain/march/lanes.h"
#endif

namespace {

uint32_t by_magic(uint32_t n, step_divisor d)
{
    return uint32_t(uint64_t(n) * d.magic >> d.shift);
}

// Divisors where the rounding of the magic is tightest (just above a power
// of two) and loosest (powers of two), the largest and smallest, and the
// step sums of the demo's height_step.
const uint32_t DIVISORS[] = {1,          2,          3,          5,          7,         255,
                             256,        257,        1553,       3106,       397568,    65537,
                             (1u << 23) - 1, 1u << 23, (1u << 23) + 1, 0x40000001u, 0x7FFFFFFEu,
                             0x7FFFFFFFu, 0x55555555u, 1000003u};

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

#if defined(__x86_64__)
TEST(StepDivisor, TheLanesQuotientIsTheScalarOne)
{
    for (uint32_t s : DIVISORS) {
        const step_divisor d = divisor_of(s);
        alignas(16) int32_t n[4] = {0, int32_t(s - 1), 0x7FFFFFFF, int32_t(s / 2 + 12345u % s)};
        alignas(16) int32_t q[4];
        sse2_lanes::store(q, sse2_lanes::quotient(sse2_lanes::load(n), sse2_lanes::iset(int32_t(d.magic)),
                                                  _mm_cvtsi32_si128(d.shift)));
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(uint32_t(q[i]), uint32_t(n[i]) / s) << n[i] << " / " << s;
    }
}
#endif

}  // namespace
