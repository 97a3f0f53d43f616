// The game's source of chance: single-precision r uniform in [0, 1), reseedable.
#pragma once

#include <cstdint>
#include <deque>

namespace ayaboshi {

class RandomSource {
 public:
  // The real source: it starts from the given state (the window gives it a clock reading)
  // and every reseed mixes the game's time into it. Its whole future is then a matter of
  // that state and the game times of its reseeds, so a game kept with its start state and
  // its inputs' times plays again exactly.
  static RandomSource reseeding(uint64_t state);
  // For tests and replays: scripted values first, then a fixed sequence from the seed;
  // reseeding does nothing.
  static RandomSource seeded(uint64_t seed);

  float next();
  // At a reseed of the game, at this game time (ms since the load).
  void reseed(uint64_t gameTime);
  // Restarts the generator's sequence (not the scripted values) from a seed.
  void setSeed(uint64_t seed) { state_ = seed; }
  // The generator's state: what a kept game starts from.
  uint64_t state() const { return state_; }

  // Queues values that next() returns, in order, before it falls back to the generator.
  void queue(float r) { scripted_.push_back(r); }
  std::size_t queued() const { return scripted_.size(); }

 private:
  RandomSource(uint64_t seed, bool reseeds);

  uint64_t state_;
  bool reseeds_;  // false: reseed does nothing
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
