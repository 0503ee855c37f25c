#pragma once

#include <cstdint>

namespace marvik::site {

// A small random generator with a fixed, published algorithm (splitmix64). The site's pages
// must come out byte for byte the same for a seed on every machine and library, which std
// distributions do not promise.
class CSplitMix final {
 public:
  explicit CSplitMix(uint64_t seed) : m_state(seed) {}

  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number in [0, bound); bound must be positive. The slight bias of the modulo does not
  // matter for generated text.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

  // A number in [low, high].
  int Between(int low, int high) { return low + Below(high - low + 1); }

  // True with a chance of `percent` in 100.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t m_state;
};

// Mixes a page's own key into the site seed, so that a page does not depend on the order in
// which pages are generated.
inline uint64_t MixSeed(uint64_t seed, uint64_t key) {
  CSplitMix mix(seed ^ (key * 0xD6E8FEB86659FD93ull));
  return mix.Next();
}

}  // namespace marvik::site
