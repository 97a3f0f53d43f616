// The game's source of chance: single-precision r uniform in [0, 1), reseedable.
#pragma once

#include <cstdint>
#include <deque>

namespace ayaboshi {

class RandomSource {
 public:
  using Clock = uint64_t (*)();

  // The real source: every reseed mixes the clock into the current state, so two reseeds
  // within the same clock tick still lead to different sequences. The game reads no clock
  // itself: the window passes its own.
  static RandomSource clockSeeded(Clock clock);
  // For tests and replays: scripted values first, then a fixed sequence from the seed;
  // reseeding does nothing.
  static RandomSource seeded(uint64_t seed);

  float next();
  void reseed();
  // Restarts the generator's sequence (not the scripted values) from a seed.
  void setSeed(uint64_t seed) { state_ = seed; }

  // Queues values that next() returns, in order, before it falls back to the generator.
  void queue(float r) { scripted_.push_back(r); }
  std::size_t queued() const { return scripted_.size(); }

 private:
  RandomSource(uint64_t seed, Clock clock);

  uint64_t state_;
  Clock clock_;  // null: reseed does nothing
  std::deque<float> scripted_;
};

// SplitMix64, the generator behind the seeded sequences: a small, fast generator whose every
// output is a full mix of its state. Each step adds the increment to the state.
inline constexpr uint64_t kSplitMixIncrement = 0x9E3779B97F4A7C15ULL;
// The mix of a state into an output; also a good mix of any 64 bits on its own.
constexpr uint64_t splitMixOutput(uint64_t z) {
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31U);
}
constexpr uint64_t splitMix(uint64_t& state) { return splitMixOutput(state += kSplitMixIncrement); }

// floor((hi - lo + 1) * r) + lo; never leaves [lo, hi], whatever r below 1 comes.
int16_t randomInRange(RandomSource& random, int16_t lo, int16_t hi);

// An inclusive range of a random draw, lo..hi: the ranges of the rules are all of this kind.
struct RollRange {
  int16_t lo;
  int16_t hi;
  constexpr int count() const { return hi - lo + 1; }
};

}  // namespace ayaboshi
