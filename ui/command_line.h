#pragma once

#include <optional>

namespace ayaboshi::ui {

// The game's own command line: --help and --version, nothing else. Called twice from main():
// before QApplication exists, so that --help and --version work with no display at all, and
// once QApplication has taken Qt's own options (-platform, -style, ...) out of the arguments,
// to refuse whatever is left. Either returns the exit status when the program should end now.
std::optional<int> answerBeforeApplication(int& argc, char** argv);
std::optional<int> refuseLeftoverArguments();

}  // namespace ayaboshi::ui
