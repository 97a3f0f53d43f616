// libFuzzer target: any bytes as a replay script. The parser takes or refuses them without
// crashing; a script it takes runs with every invariant holding after every tick and command.
// Built with -DAYABOSHI_FUZZ=ON and clang; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <variant>
#include <vector>

#include "invariants.h"
#include "replay.h"

namespace {

// Takes the whole trace and keeps none of it, so that every line is still formatted.
class Discard final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    setp(buffer_, buffer_ + sizeof buffer_);
    return traits_type::not_eof(c);
  }

 private:
  char buffer_[4096];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ayaboshi::parseScript(text);
  const auto* script = std::get_if<std::vector<ayaboshi::ScriptCommand>>(&parsed);
  if (script == nullptr) return 0;

  Discard discard;
  std::ostream trace(&discard);
  ayaboshi::InvariantWatcher watcher;
  ayaboshi::ReplaySession session(trace, "", &watcher);
  for (const ayaboshi::ScriptCommand& command : *script) {
    if (!session.run(command) || watcher.fault()) break;
  }
  if (watcher.fault()) {
    std::fprintf(stderr, "invariant broken at %s\n", watcher.fault()->c_str());
    std::abort();
  }
  return 0;
}
