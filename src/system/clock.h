#pragma once

// The current time, below the core: behind an interface so that what depends on it (stamps,
// the flux's age, the sky now) can be tested at a fixed moment.

#include <cstdint>

namespace qlr {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t NowUtcSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t NowUtcSeconds() const override;
};

} // namespace qlr
