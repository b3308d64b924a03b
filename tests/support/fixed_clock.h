#pragma once

#include "system/clock.h"

namespace qlr::test_support {

// A clock that says what the test tells it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t NowUtcSeconds() const override { return seconds_; }
    void Set(std::int64_t seconds) { seconds_ = seconds; }

private:
    std::int64_t seconds_;
};

// UTC:Sat Dec 15 14:30:07 2007
inline constexpr std::int64_t kDec15th2007 = 1197729007;

} // namespace qlr::test_support
