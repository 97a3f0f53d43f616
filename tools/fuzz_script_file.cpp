// libFuzzer target: any bytes as a script file, read the way `ayaboshi-sim replay` reads one
// (bounded, from a file descriptor's path) and parsed. Reading never crashes and gives the
// parser exactly the bytes of the file; a malformed file names a line within it.
// Built with -DAYABOSHI_FUZZ=ON and clang; scripts/fuzz.sh runs it.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "replay.h"

namespace {

int scriptFile() {
  static const int fd = ::memfd_create("script", MFD_CLOEXEC);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const int fd = scriptFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  const auto loaded = ayaboshi::loadScript("/proc/self/fd/" + std::to_string(fd));
  const auto parsed = ayaboshi::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (loaded.index() != parsed.index()) {
    std::fprintf(stderr, "the file read is not the bytes written\n");
    std::abort();
  }
  if (const auto* error = std::get_if<ayaboshi::ScriptError>(&loaded)) {
    const auto lines = static_cast<int64_t>(std::count(data, data + size, '\n')) + 1;
    if (error->line < 1 || error->line > lines || error->message.size() > 200) std::abort();
    if (error->line != std::get<ayaboshi::ScriptError>(parsed).line) std::abort();
  } else if (std::get<0>(loaded).size() != std::get<0>(parsed).size()) {
    std::abort();
  }
  return 0;
}
