// The float march's map wrap in lanes at every Highway target: the whole
// wrap and the step-to-step follow-up against the truncating remainder.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "unit/march/wrap_lanes_test.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/wrap_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

typedef lanes<march_tag> L;

int lanes_here() { return L::WIDTH; }

// The whole wrap of n values (n a multiple of the width).
void wrap_whole_of(const int32_t *v, size_t n, int size, int32_t *out)
{
    // Lemire's constant, as the frame makes it (the one-lane wrap takes it).
    const wrap_axis axis(size, UINT64_MAX / uint64_t(size) + 1);
    alignas(64) int32_t in[L::WIDTH] = {}, got[L::WIDTH] = {};
    for (size_t i = 0; i < n; i += L::WIDTH) {
        std::copy(v + i, v + i + L::WIDTH, in);
        L::store(got, wrap_whole<L>(L::load(in), axis));
        std::copy(got, got + L::WIDTH, out + i);
    }
}

// One wrap_step of n lanes: last and wrapped move on, far[k] is whether
// lane k was flagged.
void wrap_step_of(const int32_t *t, int32_t *last, int32_t *wrapped, size_t n, int size, int32_t *far)
{
    typedef typename L::DI DI;
    alignas(64) int32_t a[L::WIDTH] = {}, l[L::WIDTH] = {}, w[L::WIDTH] = {}, f[L::WIDTH] = {};
    for (size_t i = 0; i < n; i += L::WIDTH) {
        std::copy(t + i, t + i + L::WIDTH, a);
        std::copy(last + i, last + i + L::WIDTH, l);
        std::copy(wrapped + i, wrapped + i + L::WIDTH, w);
        L::I last_t = L::load(l), wraps = L::load(w);
        L::M flags = hn::FirstN(L::DI(), 0);
        wrap_step<L>(L::load(a), last_t, wraps, hn::Set(DI(), size), flags);
        L::store(l, last_t);
        L::store(w, wraps);
        L::store(f, hn::VecFromMask(L::DI(), flags));
        std::copy(l, l + L::WIDTH, last + i);
        std::copy(w, w + L::WIDTH, wrapped + i);
        std::copy(f, f + L::WIDTH, far + i);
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

namespace voxel {
HWY_EXPORT(lanes_here);
HWY_EXPORT(wrap_whole_of);
HWY_EXPORT(wrap_step_of);
}  // namespace voxel

namespace {

class TargetWrap : public at_built_target {};

INSTANTIATE_TEST_SUITE_P(Targets, TargetWrap, testing::ValuesIn(built_targets()), target_test_name);

// On multiples of the size and beside them (where the double quotient is
// off by one), at the int limits and at random, for small and very large
// sizes.
TEST_P(TargetWrap, WholeWrapMatchesTheRemainder)
{
    const size_t width = size_t(HWY_DYNAMIC_DISPATCH(voxel::lanes_here)());
    std::mt19937 rng(11u);
    const int sizes[] = {1, 3, 37, 300, 500, 640, 4097, (1 << 21) + 1, 33554467, (1 << 29) - 3};
    for (int size : sizes) {
        std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, -1, 1};
        for (int i = 0; i < 40000; i++) {
            const int64_t k = int64_t(int32_t(rng())) / size;
            const int64_t near = k * size + int64_t(rng() % 3) - 1;
            values.push_back(near >= INT32_MIN && near <= INT32_MAX ? int32_t(near) : int32_t(rng()));
            values.push_back(int32_t(rng()));
        }
        while (values.size() % width)
            values.push_back(0);
        std::vector<int32_t> got(values.size());
        // clang-format off
        HWY_DYNAMIC_DISPATCH(voxel::wrap_whole_of)(values.data(), values.size(), size, got.data());
        // clang-format on
        for (size_t i = 0; i < values.size(); i++) {
            const int64_t want = ((int64_t(values[i]) % size) + size) % size;
            ASSERT_EQ(got[i], want) << values[i] << " wrapped into " << size;
        }
    }
}

// From the last truncation's wrap the step must give the remainder wrapped
// into the map wherever it does not flag a jump, and flag exactly the lanes
// that moved more than the map's size.
TEST_P(TargetWrap, WrapStepFollowsTheRemainder)
{
    const size_t width = size_t(HWY_DYNAMIC_DISPATCH(voxel::lanes_here)());
    const size_t n = 16 > width ? 16 : width;
    std::mt19937 rng(12u);
    auto wrap = [](int64_t v, int size) { return int32_t(((v % size) + size) % size); };
    for (int size : {1, 3, 37, 300, 500, 4097}) {
        std::vector<int32_t> last(n), wrapped(n), t(n), far(n);
        std::vector<int64_t> moves(n);
        for (size_t k = 0; k < n; k++) {
            last[k] = int32_t(rng() % 2000001) - 1000000;
            wrapped[k] = wrap(last[k], size);
        }
        for (int i = 0; i < 20000; i++) {
            for (size_t k = 0; k < n; k++) {
                // Mostly steps within a size either way, now and then a jump.
                const int64_t reach = rng() % 50 ? size : 40 * int64_t(size) + 100;
                moves[k] = int64_t(rng() % uint32_t(2 * reach + 1)) - reach;
                t[k] = int32_t(last[k] + moves[k]);
            }
            // clang-format off
            HWY_DYNAMIC_DISPATCH(voxel::wrap_step_of)(t.data(), last.data(), wrapped.data(), n, size,
                                                      far.data());
            // clang-format on
            for (size_t k = 0; k < n; k++) {
                const bool jumped = moves[k] > size || moves[k] < -size;
                ASSERT_EQ(far[k] != 0, jumped) << "a move of " << moves[k] << " on " << size;
                if (!jumped)
                    ASSERT_EQ(wrapped[k], wrap(t[k], size)) << t[k] << " wrapped into " << size;
                else
                    wrapped[k] = wrap(t[k], size);  // as the march takes the whole wrap
            }
        }
    }
}

}  // namespace
#endif
