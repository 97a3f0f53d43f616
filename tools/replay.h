// ayaboshi-sim replay: runs a script of clicks against the real game on a virtual clock and
// prints the trace of everything the player could see.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "port.h"

namespace ayaboshi {

struct ScriptCommand {
  enum class Kind : uint8_t { Seed, Randoms, Answers, Click, Quit, Close, Until, Dump };
  Kind kind = Kind::Dump;
  int line = 0;
  int64_t time = 0;              // Click, Quit, Close, Until
  std::string target;            // Click: the widget; Close: Main or Form2
  uint64_t seed = 0;             // Seed
  std::vector<float> randoms;    // Randoms
  std::vector<MessageAnswer> answers;  // Answers
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Reads the whole script; the first malformed line is an error and nothing runs.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text);

// Runs a parsed script, trace to out, the results file into resultsDir.
void runScript(const std::vector<ScriptCommand>& script, std::ostream& out, const std::string& resultsDir = ".");

// The command: exit status 0, or 2 for a script that cannot be read or run.
int replayMain(std::string_view path, std::ostream& out, std::ostream& err);

}  // namespace ayaboshi
