#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "ayaboshi_version.h"

namespace ayaboshi::ui {

namespace {

struct CommandLine {
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the version and exit.")};

  CommandLine() {
    parser.setApplicationDescription(
        QStringLiteral("綾星カードゲーム: a single-player card game. Press START, hold cards, press Change\n"
                       "once. Besides the options below it takes Qt's own (-platform, -style, ...)."));
    // Qt's own options are single-dash words; read them as words, not as runs of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
  }
};

void print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

std::optional<int> answerBeforeApplication(int& argc, char** argv) {
  CommandLine line;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Mistakes are judged later, when Qt has taken its own options out.
  line.parser.parse(arguments);
  const bool help = line.parser.isSet(line.help);
  if (!help && !line.parser.isSet(line.version)) return std::nullopt;

  // Only for the program's name in the usage line: a core application needs no display.
  QCoreApplication core(argc, argv);
  if (help) {
    print(stdout, line.parser.helpText());
  } else {
    print(stdout, QStringLiteral("ayaboshi %1\n")
                      .arg(QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size()))));
  }
  return 0;
}

std::optional<int> refuseLeftoverArguments() {
  CommandLine line;
  const QStringList arguments = QCoreApplication::arguments();
  QString error;
  if (!line.parser.parse(arguments)) {
    error = line.parser.errorText();
  } else if (!line.parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument '%1'.").arg(line.parser.positionalArguments().constFirst());
  } else {
    return std::nullopt;
  }
  print(stderr, QStringLiteral("ayaboshi: %1\n").arg(error) + line.parser.helpText());
  return 2;
}

}  // namespace ayaboshi::ui
