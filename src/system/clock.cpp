/*
 * Reads the system clock and cuts it to whole seconds, toward zero.
 */
#include "clock.h"

#include <chrono>

namespace qlr {

std::int64_t SystemClock::NowUtcSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace qlr
