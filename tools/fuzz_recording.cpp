// libFuzzer target: any bytes as a kept game's recording, as the history reads one back. The
// reader takes or refuses them without crashing and says why it refused; what it takes is
// written back byte for byte (one way to write each game), and played again on a fresh game
// it neither crashes nor hangs, however unlike a real game it is.
// Built with -DAYABOSHI_FUZZ=ON and clang; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "game.h"
#include "null_port.h"
#include "random_source.h"
#include "recording.h"

namespace {

// A kept quit was declined: the replay answers No to it, every other box its default.
class DecliningPort final : public ayaboshi::NullPort {
 public:
  ayaboshi::MessageAnswer messageBox(const ayaboshi::MessageBox& box) override {
    if (box.kind == ayaboshi::MessageKind::ConfirmQuit) return ayaboshi::MessageAnswer::No;
    return NullPort::messageBox(box);
  }
};

// The replay runs the clock to every time the bytes name: beyond these, one input would take
// the fuzzer longer than its time-out to play, and no player's game comes near them.
constexpr int64_t kLongestGame = int64_t{10} * 60 * 60 * 1000;  // ms
constexpr std::size_t kMostInputs = 5000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ayaboshi::RecordingError error = ayaboshi::RecordingError::None;
  const auto recording = ayaboshi::decodeRecording(bytes, &error);
  if (!recording) {
    if (error == ayaboshi::RecordingError::None) {
      std::fprintf(stderr, "refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  if (error != ayaboshi::RecordingError::None) {
    std::fprintf(stderr, "read, with an error\n");
    std::abort();
  }
  if (ayaboshi::encodeRecording(*recording) != bytes) {
    std::fprintf(stderr, "read bytes that are written otherwise\n");
    std::abort();
  }
  if (recording->end > kLongestGame || recording->inputs.size() > kMostInputs) return 0;
  DecliningPort port;
  ayaboshi::RandomSource random = ayaboshi::RandomSource::reseeding(recording->randomState);
  ayaboshi::Game game(port, random);
  ayaboshi::rerunSession(game, random, std::span(&*recording, 1));
  return 0;
}
