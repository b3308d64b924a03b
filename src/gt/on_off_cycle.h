#pragma once

// One on/off cycle of a hands-free test: where the source stood, where the antenna was
// asked to point and where it got to, on the source and off it, and the powers read there.
// The evaluation keeps the cycles beside the rise they gave (the test's pointing log).

#include <cstdint>
#include <string>

namespace qlr {

struct Pointed {
    double azimuthDeg = 0;
    double elevationDeg = 0;
};

struct OnOffCycle {
    std::int64_t utc = 0; // when the cycle began, seconds since 1970
    Pointed source;       // where the source stood then
    Pointed onAsked;      // the first place asked (the source on the antenna's arrival)
    Pointed onReached;    // where the antenna answered it stood after the last reading on
    // The largest distance between the antenna (its answers) and the source while reading
    // on it, degrees; the readings taken past the deadband were discarded.
    double onErrorMaxDeg = 0;
    int repoints = 0; // pointings after the first, to keep the source in the deadband
    Pointed offAsked;
    Pointed offReached;
    const char* offSide = ""; // kOffSides
    // Mean readings on and off, dBm (dBm/Hz for a noise marker): power averaged linearly.
    double onDbm = 0;
    double offDbm = 0;
    double riseDb = 0; // 10 log10(on / off) in linear power
};

// The side of the source the off position took: azimuth up or down; elevation near zenith.
inline constexpr const char* kOffSides[] = {"+az", "-az", "+el", "-el"};

} // namespace qlr
