// The Highway targets a test runs at: every one the build compiled the fast
// path for, each a test of its own named by hwy::TargetName, and the
// one-lane path beside them. A target this processor does not run is
// reported as skipped, never as passed.
#pragma once
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <cstdint>
#include <string>
#include <vector>

// In a list of targets: the one-lane path, the column renderers.
constexpr int64_t ONE_LANE = 0;

// The targets this processor runs, asked once before any test forces one
// (Highway's answer changes after a dispatch on some SVE machines).
inline int64_t machine_target_bits()
{
    static const int64_t bits = [] {
        hwy::SetSupportedTargetsForTest(0);
        return hwy::SupportedTargets();
    }();
    return bits;
}

inline bool machine_runs(int64_t target)
{
    return target == ONE_LANE || (machine_target_bits() & target) != 0;
}

// Every target the build compiled, best first (the lowest bit is the best).
inline std::vector<int64_t> built_targets()
{
    machine_target_bits();
    std::vector<int64_t> targets;
    for (int64_t left = HWY_TARGETS; left != 0; left &= left - 1)
        targets.push_back(left & -left);
    return targets;
}

inline std::vector<int64_t> built_targets_and_one_lane()
{
    std::vector<int64_t> targets = built_targets();
    targets.push_back(ONE_LANE);
    return targets;
}

// The built targets this processor runs.
inline std::vector<int64_t> machine_targets()
{
    std::vector<int64_t> targets;
    for (int64_t target : built_targets())
        if (machine_runs(target))
            targets.push_back(target);
    return targets;
}

inline std::string target_test_name(const testing::TestParamInfo<int64_t> &info)
{
    return info.param == ONE_LANE ? "OneLane" : hwy::TargetName(info.param);
}

// Every dynamic dispatch goes to target t until the scope ends (ONE_LANE:
// Highway's own choice); a target the processor does not run is not forced.
class at_target {
public:
    explicit at_target(int64_t target)
    {
        if (target != ONE_LANE && machine_runs(target))
            hwy::SetSupportedTargetsForTest(target);
    }
    ~at_target() { hwy::SetSupportedTargetsForTest(0); }
    at_target(const at_target &) = delete;
    at_target &operator=(const at_target &) = delete;
};

// A test at each built target (the parameter), skipped where the processor
// does not run it.
class at_built_target : public testing::TestWithParam<int64_t> {
protected:
    void SetUp() override
    {
        if (!machine_runs(GetParam()))
            GTEST_SKIP() << "this processor does not run " << hwy::TargetName(GetParam());
    }
    at_target target_{GetParam()};
};
