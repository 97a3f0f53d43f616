// ayaboshi-sim: the game without a window, on a virtual clock.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ayaboshi_version.h"
#include "odds.h"
#include "replay.h"
#include "stats.h"
#include "results_file.h"

namespace {

constexpr std::string_view kUsage =
    "usage: ayaboshi-sim replay SCRIPT   run a script of clicks and print the trace\n"
    "       ayaboshi-sim verify [FILE]   check a results file (default kekka.txt)\n"
    "       ayaboshi-sim odds            exact odds of every hand for one play\n"
    "       ayaboshi-sim stats --games N [--seed S] [--holds none|all|best] [--jobs N] [--json] [--check]\n"
    "       ayaboshi-sim --help | --version\n";

int verifyMain(std::string_view path) {
  std::ifstream file{std::string(path), std::ios::binary};
  if (!file) {
    std::cout << "unreadable " << path << '\n';
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    std::cout << "unreadable " << path << '\n';
    return 2;
  }
  const ayaboshi::RecordCheck check = ayaboshi::checkRecord(text.str());
  if (check.valid) {
    std::cout << "valid " << check.tag << ' ' << check.number << '\n';
    return 0;
  }
  std::cout << "invalid: " << check.reason << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "replay" && argc == 3) return ayaboshi::replayMain(argv[2], std::cout, std::cerr);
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
