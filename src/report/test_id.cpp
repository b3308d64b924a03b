/*
 * Packs a millisecond time and random bits into two 64-bit halves and prints them as a UUID. All
 * calls share one generator, which is drawn from only under the mutex.
 */
#include "test_id.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace qlr {

std::string NewTestId(std::int64_t unixMilliseconds) {
    // One generator, seeded once from the system's entropy, shared by every writer thread.
    static std::mutex mutex;
    // Each random_device call gives an unsigned int, so a second one fills the upper half of the
    // seed.
    static std::mt19937_64 random{std::random_device{}() ^
                                  (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        a = random();
        b = random();
    }
    const auto ms = static_cast<std::uint64_t>(unixMilliseconds) & 0xFFFFFFFFFFFFull;
    const std::uint64_t high = (ms << 16) | 0x7000u | (a & 0x0FFFu);
    // The top two bits are forced to 10, so the fourth group starts with 8, 9, a or b.
    const std::uint64_t low = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace qlr
