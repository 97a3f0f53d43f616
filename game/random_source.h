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

// floor((hi - lo + 1) * r) + lo; never leaves [lo, hi], whatever r below 1 comes.
int16_t randomInRange(RandomSource& random, int16_t lo, int16_t hi);

// An inclusive range of a random draw, lo..hi: the ranges of the rules are all of this kind.
struct RollRange {
  int16_t lo;
  int16_t hi;
  constexpr int count() const { return hi - lo + 1; }
};

}  // namespace ayaboshi
