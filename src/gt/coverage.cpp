#include "coverage.h"

#include <array>
#include <cmath>
#include <utility>

namespace qlr {
namespace {

// t(95.45 %, nu), integrated from Student's distribution to four decimals (the GUM's
// table G.2 gives the same to two).
constexpr std::array<std::pair<int, double>, 27> kT9545 = {{
    {1, 13.9677}, {2, 4.5265},  {3, 3.3068},   {4, 2.8693},  {5, 2.6486},  {6, 2.5165},
    {7, 2.4288},  {8, 2.3664},  {9, 2.3198},   {10, 2.2837}, {11, 2.2549}, {12, 2.2313},
    {13, 2.2118}, {14, 2.1953}, {15, 2.1812},  {16, 2.1689}, {17, 2.1583}, {18, 2.1488},
    {19, 2.1405}, {20, 2.1330}, {25, 2.1051},  {30, 2.0868}, {35, 2.0740}, {40, 2.0645},
    {45, 2.0571}, {50, 2.0512}, {100, 2.0253},
}};
constexpr double kNormal = 2.0;

} // namespace

double CoverageFactor(double nuEff) {
    if (std::isnan(nuEff)) {
        return kNormal;
    }
    if (nuEff < 1) {
        return kT9545.front().second;
    }
    if (nuEff < 20) {
        return kT9545[static_cast<std::size_t>(std::floor(nuEff)) - 1].second;
    }
    // Beyond 20, linear in 1/nu between the entries (the last one's neighbour is infinity).
    for (std::size_t i = 19; i < kT9545.size(); ++i) {
        const auto [nu0, t0] = kT9545[i];
        const bool last = i + 1 == kT9545.size();
        const double inv0 = 1.0 / nu0;
        const double inv1 = last ? 0.0 : 1.0 / kT9545[i + 1].first;
        const double t1 = last ? kNormal : kT9545[i + 1].second;
        if (nuEff <= (last ? INFINITY : kT9545[i + 1].first)) {
            const double inv = 1.0 / nuEff;
            return t1 + (t0 - t1) * (inv - inv1) / (inv0 - inv1);
        }
    }
    return kNormal;
}

} // namespace qlr
