#pragma once
// A random sample without repetition, drawn from the engine's seeded random source.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace game {

class RandomList {
 public:
  /// `count` elements of `listT` without repetition (all of them, shuffled, when count exceeds the
  /// size): each element gets a fresh random key, the elements are ordered by it, the first taken.
  template <class T>
  static std::vector<T> Random(const std::vector<T>& listT, int count) {
    std::vector<std::pair<std::uint32_t, std::size_t>> keyed;
    keyed.reserve(listT.size());
    for (std::size_t i = 0; i < listT.size(); ++i) keyed.emplace_back(engine::Random::NextUInt(), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t n = count <= 0 ? 0 : std::min(listT.size(), static_cast<std::size_t>(count));
    std::vector<T> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(listT[keyed[i].second]);
    return out;
  }
};

}  // namespace game
