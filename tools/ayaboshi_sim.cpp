// ayaboshi-sim: the game without a window, on a virtual clock.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ayaboshi_version.h"
#include "input_file.h"
#include "odds_command.h"
#include "printable.h"
#include "replay.h"
#include "results_file.h"
#include "review_command.h"
#include "stats.h"

namespace {

constexpr std::string_view kUsage =
    "usage: ayaboshi-sim replay SCRIPT   run a script of clicks and print the trace\n"
    "       ayaboshi-sim review SCRIPT [--json]\n"
    "                                    a kept session's script (its source, reseeding N or\n"
    "                                    seed N, and the player's inputs): its last game play by\n"
    "                                    play, the cards dealt and drawn, the holds (○ held,\n"
    "                                    × changed, left to right), the best holds, every hold's\n"
    "                                    expected points (×××, ○××, ×○×, ○○×, ××○, ○×○, ×○○,\n"
    "                                    ○○○), what the holds cost and the points; then the\n"
    "                                    total, 腕, 運, 正解率 and the plays that cost 1 or more\n"
    "       ayaboshi-sim verify [FILE]   check a results file (default kekka.txt)\n"
    "       ayaboshi-sim odds            exact odds of every hand for one play\n"
    "       ayaboshi-sim stats --games N [--seed S] [--holds none|all|best|hint] [--jobs N]\n"
    "                          [--json] [--check]\n"
    "                                    play N games; each score is kept for the exact median,\n"
    "                                    4 bytes a game (4 GB for a billion); nothing else grows\n"
    "       ayaboshi-sim --help | --version\n";

// A record is three short lines; no more than this is read of a file given to verify.
constexpr std::size_t kMaxRecordFileBytes = 4096;
// The exit status when the output could not be written (a full disk, a closed pipe).
constexpr int kOutputFailed = 3;

int verifyMain(std::string_view path) {
  const auto input = ayaboshi::storage::readInputFile(std::string(path), kMaxRecordFileBytes);
  if (input.status == ayaboshi::storage::InputFile::Status::Unreadable) {
    std::cout << "unreadable " << ayaboshi::printable(path) << '\n';
    std::cerr << "ayaboshi-sim: " << ayaboshi::printable(path) << ": " << input.reason << '\n';
    return 2;
  }
  if (input.status == ayaboshi::storage::InputFile::Status::TooLarge) {
    std::cout << "invalid: longer than " << kMaxRecordFileBytes << " bytes, no record is\n";
    return 1;
  }
  const ayaboshi::RecordCheck check = ayaboshi::checkRecord(input.contents);
  if (check.valid) {
    std::cout << "valid " << check.tag << ' ' << check.number << '\n';
    return 0;
  }
  std::cout << "invalid: " << check.reason << '\n';
  return 1;
}

int run(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "replay" && argc == 3) return ayaboshi::replayMain(argv[2], std::cout, std::cerr);
  if (command == "review" && (argc == 3 || (argc == 4 && std::string_view(argv[3]) == "--json")))
    return ayaboshi::reviewMain(argv[2], argc == 4, std::cout, std::cerr);
  if (command == "stats") return ayaboshi::statsMain({argv + 2, argv + argc}, std::cout, std::cerr);
  if (command == "odds" && argc == 2) return ayaboshi::oddsMain(std::cout);
  if (command == "verify" && argc <= 3) return verifyMain(argc == 3 ? argv[2] : "kekka.txt");
  // Asked for, the usage is the answer and goes to standard output; after a mistake it is the
  // complaint and goes to standard error.
  if ((command == "--help" || command == "-h") && argc == 2) {
    std::cout << kUsage;
    return 0;
  }
  if ((command == "--version" || command == "-v") && argc == 2) {
    std::cout << "ayaboshi-sim " << ayaboshi::kVersion << '\n';
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is an error to report like a full disk, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  const int status = run(argc, argv);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "ayaboshi-sim: the output could not be written\n";
    return kOutputFailed;
  }
  return status;
}
