#pragma once

#include <QString>
#include <cstdio>
#include <optional>

namespace ayaboshi::ui {

// The game's own command line: --help and --version, nothing else, beside Qt's own options
// (-platform, -style, ...). Called twice from main(): before QApplication exists, so that
// the help, the version and a mistake are answered with no display at all (an answer that
// cannot be written is an error, as in ayaboshi-sim), and once QApplication has taken Qt's
// options out, to refuse what this platform's Qt left. Either returns the exit status when
// the program should end now.
std::optional<int> answerBeforeApplication(int& argc, char** argv);
std::optional<int> refuseLeftoverArguments();

// The exit status when an answer could not be written (a full disk, a closed pipe), as
// ayaboshi-sim's.
inline constexpr int kOutputFailed = 3;
// Whether the whole text reached the stream.
bool print(std::FILE* stream, const QString& text);

}  // namespace ayaboshi::ui
