// The Highway targets a test runs at: every one this machine runs that the
// build has, each a test of its own named by hwy::TargetName, and the
// one-lane path beside them.
#pragma once
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <cstdint>
#include <string>
#include <vector>

// In a list of targets: the one-lane path, the column renderers.
constexpr int64_t ONE_LANE = 0;

inline std::vector<int64_t> machine_targets()
{
    hwy::SetSupportedTargetsForTest(0);
    return hwy::SupportedAndGeneratedTargets();
}

inline std::vector<int64_t> machine_targets_and_one_lane()
{
    std::vector<int64_t> targets = machine_targets();
    targets.push_back(ONE_LANE);
    return targets;
}

inline std::string target_test_name(const testing::TestParamInfo<int64_t> &info)
{
    return info.param == ONE_LANE ? "OneLane" : hwy::TargetName(info.param);
}

// Every dynamic dispatch goes to target t until the scope ends (ONE_LANE:
// Highway's own choice).
class at_target {
public:
    explicit at_target(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    ~at_target() { hwy::SetSupportedTargetsForTest(0); }
    at_target(const at_target &) = delete;
    at_target &operator=(const at_target &) = delete;
};
