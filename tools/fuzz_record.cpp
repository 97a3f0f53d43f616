// libFuzzer target: any bytes as a results file for the record checker. It never crashes, and
// whatever it calls valid is exactly a record the game writes, byte for byte.
// Built with -DAYABOSHI_FUZZ=ON and clang; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  const ayaboshi::RecordCheck check = ayaboshi::checkRecord(contents);
  if (!check.valid) {
    if (check.reason.empty()) std::abort();  // an invalid record always says why
    return 0;
  }
  bool written = false;
  if (check.tag == 'B') {
    written = ayaboshi::gameRecord(static_cast<int32_t>(check.number)) == contents;
  } else if (check.tag == 'A') {
    for (const int16_t awarded : {10, 20, 25}) {
      const int64_t left = awarded - check.number + 1;
      if (left >= 2 && left <= awarded + 1 &&
          ayaboshi::limitRecord(awarded, static_cast<int16_t>(left)) == contents) {
        written = true;
      }
    }
  }
  if (!written) {
    std::fprintf(stderr, "accepted a record the game never writes: %c %lld\n", check.tag,
                 static_cast<long long>(check.number));
    std::abort();
  }
  return 0;
}
