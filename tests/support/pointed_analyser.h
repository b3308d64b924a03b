#pragma once

// The analyser of a hands-free test: on each reading it asks the rotator where the antenna
// points ("p", on its own connection to rotctld) and answers a hot level within half a
// beamwidth of the source, a cold level elsewhere. And a site where the source stands, now,
// where a test wants it (near the dummy rotator's rest at 0, 0, so that moves are short).

#include "sky/sky.h"
#include "system/tcp_connection.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlr::test_support {

inline double SeparationDeg(double az1, double el1, double az2, double el2) {
    constexpr double r = 3.14159265358979323846 / 180;
    const double c = std::sin(el1 * r) * std::sin(el2 * r) +
                     std::cos(el1 * r) * std::cos(el2 * r) * std::cos((az1 - az2) * r);
    return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) / r;
}

// Where a source stands as the programs point at it: azimuth, refracted elevation.
inline sky::Position SourceNow(const sky::Site& site, sky::Body body) {
    const double now = static_cast<double>(std::time(nullptr));
    return sky::SkyAtExactly(site, now)->Of(body);
}

// A site (on a 5-degree grid) where the body stands now within the azimuth and elevation
// ranges.
inline std::optional<sky::Site> SiteWhere(sky::Body body, double azFrom, double azTo, double elFrom,
                                          double elTo) {
    for (double lat = -60; lat <= 60; lat += 5) {
        for (double lon = -180; lon < 180; lon += 5) {
            const sky::Site site{lat, lon, 0};
            const sky::Position p = SourceNow(site, body);
            if (p.azimuthDeg >= azFrom && p.azimuthDeg <= azTo &&
                p.elevationRefractedDeg >= elFrom && p.elevationRefractedDeg <= elTo) {
                return site;
            }
        }
    }
    return std::nullopt;
}

// Where a source truly stands for the site at this instant (azimuth, refracted elevation).
using TruePlace = std::function<std::pair<double, double>(double utcSeconds)>;

inline double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class PointedAnalyser {
public:
    PointedAnalyser(int rotctldPort, sky::Site site, sky::Body body, double beamwidthDeg)
        : port_(rotctldPort), site_(site), body_(body), beamwidthDeg_(beamwidthDeg) {}

    // The hot answers cycle through these; cold is one level.
    std::vector<double> hotDbm = {-100.0, -99.8, -100.3};
    double coldDbm = -103.0;
    // A Gaussian beam around the source's true place at the instant of the reading: the
    // first hot level on the source itself, falling off as exp(-4 ln2 (theta/HPBW)^2).
    TruePlace gaussianAround;

    std::string operator()() {
        std::string error;
        std::string az;
        std::string el;
        if ((!connected_ && !(connected_ = rotator_.Connect("127.0.0.1", port_, 2000, error))) ||
            !rotator_.SendAll("p\n", error) || !rotator_.ReadLine(az, 2000, error) ||
            !rotator_.ReadLine(el, 2000, error)) {
            return "-113,\"Undefined header\""; // the test sees it fail
        }
        double level = coldDbm;
        if (gaussianAround) {
            const auto [sourceAz, sourceEl] = gaussianAround(NowSeconds());
            const double theta = SeparationDeg(std::stod(az), std::stod(el), sourceAz, sourceEl);
            const double gain = std::exp(-4 * std::log(2.0) * std::pow(theta / beamwidthDeg_, 2));
            const double cold = std::pow(10, coldDbm / 10);
            level = 10 * std::log10(cold + (std::pow(10, hotDbm.front() / 10) - cold) * gain);
        } else {
            const sky::Position source = SourceNow(site_, body_);
            const bool hot = SeparationDeg(std::stod(az), std::stod(el), source.azimuthDeg,
                                           source.elevationRefractedDeg) <= beamwidthDeg_ / 2;
            level = hot ? hotDbm[hotAnswers_++ % hotDbm.size()] : coldDbm;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", level);
        return text;
    }

private:
    int port_;
    sky::Site site_;
    sky::Body body_;
    double beamwidthDeg_;
    system::TcpConnection rotator_;
    bool connected_ = false;
    std::size_t hotAnswers_ = 0;
};

} // namespace qlr::test_support
