#pragma once

// What a G/T computation yields: the value to store, and its intermediate quantities
// by name so the command line can show how the result came about.

#include <array>
#include <cstddef>

namespace qlr {

struct GtStep {
    const char* name = "";
    double value = 0.0;
};

class GtSteps {
public:
    static constexpr std::size_t kCapacity = 16;

    void Add(const char* name, double value) {
        if (count_ < kCapacity) {
            items_[count_++] = GtStep{name, value};
        }
    }
    std::size_t size() const { return count_; }
    const GtStep* begin() const { return items_.data(); }
    const GtStep* end() const { return items_.data() + count_; }

private:
    std::array<GtStep, kCapacity> items_{};
    std::size_t count_ = 0;
};

struct GtResult {
    double gtExact = 0.0;    // dB/K, before narrowing
    float gt = 0.0f;         // dB/K, the stored value
    float beamFactor = 0.0f; // the beam factor the computation used
    GtSteps steps;
};

} // namespace qlr
