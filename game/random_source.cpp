#include "random_source.h"

#include <algorithm>

namespace ayaboshi {

RandomSource::RandomSource(uint64_t seed, bool reseeds) : state_(seed), reseeds_(reseeds) {}

RandomSource RandomSource::reseeding(uint64_t state) { return RandomSource(state, true); }

RandomSource RandomSource::seeded(uint64_t seed) { return RandomSource(seed, false); }

float RandomSource::next() {
  if (!scripted_.empty()) {
    const float r = scripted_.front();
    scripted_.pop_front();
    return r;
  }
  // The top 24 bits give every float in [0, 1) with step 2^-24, never 1.
  return static_cast<float>(splitMix(state_) >> 40U) * 0x1.0p-24F;
}

void RandomSource::reseed(uint64_t gameTime) {
  if (!reseeds_) return;
  // Mixing into the running state (not replacing it) keeps reseeds at one time apart.
  state_ ^= gameTime;
  splitMix(state_);
}

int16_t randomInRange(RandomSource& random, int16_t lo, int16_t hi) {
  const double r = random.next();
  // In double the product of a float below 1 and a span below 2^16 is exact, so its floor
  // stays below the span; the clamp guards against an out-of-range scripted value. Clamped
  // first, the product is never negative, and truncating it is its floor.
  const double span = static_cast<double>(hi) - lo + 1.0;
  const double offset = std::clamp(span * r, 0.0, span - 1.0);
  return static_cast<int16_t>(lo + static_cast<int32_t>(offset));
}

}  // namespace ayaboshi
