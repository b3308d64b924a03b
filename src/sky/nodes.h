#pragma once

// A few nodes of a slowly changing quantity kept by their time: a transit's search and a
// campaign's rows visit the same ones again and again.

#include <array>
#include <cstddef>
#include <limits>

namespace qlr::sky {

// compute(key, value) fills a node's value; false when it cannot (none is kept then).
template <typename Value, std::size_t N> class Nodes {
public:
    template <typename Compute> const Value* At(double key, Compute compute) {
        for (Node& node : nodes_) {
            if (node.key == key) {
                return &node.value;
            }
        }
        Node& node = nodes_[oldest_];
        node.key = std::numeric_limits<double>::quiet_NaN();
        if (!compute(key, node.value)) {
            return nullptr;
        }
        node.key = key;
        oldest_ = (oldest_ + 1) % N;
        return &node.value;
    }

private:
    struct Node {
        double key = std::numeric_limits<double>::quiet_NaN();
        Value value{};
    };
    std::array<Node, N> nodes_{};
    std::size_t oldest_ = 0;
};

} // namespace qlr::sky
