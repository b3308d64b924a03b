#pragma once

// A test's identity in its record: a UUID version 7 (RFC 9562), the milliseconds since 1970
// in its first 48 bits and random bits after, made when the entry is written: tests sort by
// it in time, and two never share one.

#include <cstdint>
#include <string>

namespace qlr {

// "0192f3a1-7c2e-7b3d-9a41-5e6f7a8b9c0d": lower-case hex, version 7, variant 10.
std::string NewTestId(std::int64_t unixMilliseconds);

} // namespace qlr
