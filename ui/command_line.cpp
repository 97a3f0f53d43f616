#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "ayaboshi_version.h"
#include "history_command.h"

namespace ayaboshi::ui {

namespace {

struct CommandLine {
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the version and exit.")};
  QCommandLineOption history{QStringLiteral("history"),
                             QStringLiteral("Print what the 成績 window's figures say (games, best, lowest, "
                                            "mean, median, the last game) and exit; 1 when the history "
                                            "cannot be read.")};
  QCommandLineOption json{QStringLiteral("json"), QStringLiteral("With --history: print them as JSON.")};
  QCommandLineOption exportCsv{QStringLiteral("export-csv"),
                               QStringLiteral("Write the history as CSV to <file>, as 成績 does, and exit; "
                                              "2 when <file> is not a regular file (or a new name)."),
                               QStringLiteral("file")};
  QCommandLineOption exportReplay{
      QStringLiteral("export-replay"),
      QStringLiteral("Write the <n>th last game (1: the last one), with the games before it in its "
                     "session, to <file> as a script that 'ayaboshi-sim replay' plays, and exit; 1 when "
                     "that game cannot be played again (kept before games were recorded, or damaged), 2 "
                     "when <n> is not one of the games or <file> is not a regular file."),
      QStringLiteral("n")};

  CommandLine() {
    parser.setApplicationDescription(
        QStringLiteral("綾星カードゲーム: a single-player card game. Press START, hold cards, press Change\n"
                       "once. Besides the options below it takes Qt's own (-platform, -style, ...).\n"
                       "\n"
                       "Keys: S START, 1 2 3 hold, C Change, H hint, F1 遊び方 (every key), F2 成績.\n"
                       "After a game, in ゲーム結果: R 振り返り (the game play by play), W 再生 (the game\n"
                       "played again), L ミスから学ぶ (its costly plays tried again). In 振り返り:\n"
                       "Left/Right, Home/End step through the plays, W 再生, L ミスから学ぶ. In 成績: Enter\n"
                       "on a game opens its 振り返り. In 再生: Space pause, N next play, Esc close. In\n"
                       "ミスから学ぶ: 1 2 3 hold, Enter or C decide, A again, N next, O order.\n"
                       "練習 (in the menu, off at first) warns before a costly Change: Enter changes,\n"
                       "Esc goes back to the holds."));
    // Qt's own options are single-dash words; read them as words, not as runs of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(history);
    parser.addOption(json);
    parser.addOption(exportCsv);
    parser.addOption(exportReplay);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("With --export-replay: the script's file."),
                                 QStringLiteral("[file]"));
  }

  // What is wrong with the arguments, or nothing.
  QString mistake(const QStringList& arguments) {
    if (!parser.parse(arguments)) return parser.errorText();
    const QStringList positional = parser.positionalArguments();
    const qsizetype files = parser.isSet(exportReplay) ? 1 : 0;
    if (positional.size() > files)
      return QStringLiteral("Unexpected argument '%1'.").arg(positional.at(files));
    if (positional.size() < files) return QStringLiteral("--export-replay needs the file to write.");
    if (parser.isSet(exportReplay) && !replayBack())
      return QStringLiteral("--export-replay wants a whole number from 1, not '%1'.")
          .arg(parser.value(exportReplay));
    if (parser.isSet(json) && !parser.isSet(history)) return QStringLiteral("--json goes with --history.");
    if (parser.isSet(history) && parser.isSet(exportCsv))
      return QStringLiteral("--history and --export-csv are separate commands.");
    if (parser.isSet(exportReplay) && (parser.isSet(history) || parser.isSet(exportCsv)))
      return QStringLiteral("--export-replay is a command of its own.");
    return {};
  }

  // --export-replay's game, counted back from the newest; none when it is no whole number from 1.
  std::optional<int> replayBack() const {
    bool ok = false;
    const int back = parser.value(exportReplay).toInt(&ok);
    return ok && back >= 1 ? std::optional<int>(back) : std::nullopt;
  }
};

// Qt's own options, which QApplication takes out of the arguments: the documented ones of
// QGuiApplication and QApplication, and those the X11 plugin takes. They are known here so
// that a mistake is found before QApplication, which needs a display, is made. Qt takes
// each with one dash or two; a value follows as the next argument or after '=', as each
// takes it.
enum class Value { None, Next, NextOrEquals, Equals };
struct QtOption {
  std::string_view name;
  Value value;
};
constexpr QtOption kQtOptions[] = {
    {"platform", Value::Next},
    {"platformpluginpath", Value::Next},
    {"platformtheme", Value::Next},
    {"plugin", Value::Next},
    {"qwindowgeometry", Value::Next},
    {"qwindowicon", Value::Next},
    {"qwindowtitle", Value::Next},
    {"session", Value::Next},
    {"reverse", Value::None},
    {"qmljsdebugger", Value::Equals},
    {"style", Value::NextOrEquals},
    {"stylesheet", Value::NextOrEquals},
    {"widgetcount", Value::None},
    {"testability", Value::None},
    {"display", Value::Next},
    {"geometry", Value::Next},
    {"name", Value::Next},
    {"title", Value::Next},
    {"visual", Value::Next},
    {"nograb", Value::None},
    {"dograb", Value::None},
};

// The arguments without Qt's options; a Qt option that wants a value and has none is left
// in, for the parser to find it unknown. After "--" nothing is an option.
QStringList withoutQtOptions(const QStringList& arguments) {
  QStringList rest = arguments.mid(0, 1);
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) {
      rest << arguments.mid(i);
      break;
    }
    const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2
                             : argument.startsWith(QLatin1Char('-'))  ? 1
                                                                      : 0;
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = argument.mid(dashes, equals < 0 ? -1 : equals - dashes);
    const auto known = std::find_if(std::begin(kQtOptions), std::end(kQtOptions), [&](const QtOption& o) {
      return name == QLatin1String(o.name.data(), static_cast<qsizetype>(o.name.size()));
    });
    bool taken = false;
    if (dashes > 0 && known != std::end(kQtOptions)) {
      if (equals >= 0) {
        taken = known->value == Value::Equals || known->value == Value::NextOrEquals;
      } else if (known->value == Value::None) {
        taken = true;
      } else if (known->value != Value::Equals && i + 1 < arguments.size()) {
        taken = true;
        ++i;  // its value
      }
    }
    if (!taken) rest << argument;
  }
  return rest;
}

}  // namespace

bool print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  const auto size = static_cast<std::size_t>(bytes.size());
  const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
  return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

std::optional<int> answerBeforeApplication(int& argc, char** argv) {
  CommandLine line;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString mistake = line.mistake(withoutQtOptions(arguments));
  const bool help = mistake.isEmpty() && line.parser.isSet(line.help);
  const bool version = mistake.isEmpty() && line.parser.isSet(line.version);
  const bool history = mistake.isEmpty() && line.parser.isSet(line.history);
  const bool exportCsv = mistake.isEmpty() && line.parser.isSet(line.exportCsv);
  const bool exportReplay = mistake.isEmpty() && line.parser.isSet(line.exportReplay);
  if (mistake.isEmpty() && !help && !version && !history && !exportCsv && !exportReplay) return std::nullopt;

  // A closed pipe is an error to report like a full disk, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // Only for the program's name in the usage line: a core application needs no display.
  QCoreApplication core(argc, argv);
  if (!mistake.isEmpty()) {
    print(stderr, QStringLiteral("ayaboshi: %1\n").arg(mistake) + line.parser.helpText());
    return 2;
  }
  if (!help && !version) {
    // The history of the game's own data folder, whatever this program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("ayaboshi"));
    if (exportReplay)
      return exportKeptReplay(*line.replayBack(), line.parser.positionalArguments().constFirst());
    return history ? printHistory(line.parser.isSet(line.json))
                   : exportHistoryCsv(line.parser.value(line.exportCsv));
  }
  const QString answer =
      help ? line.parser.helpText()
           : QStringLiteral("ayaboshi %1\n")
                 .arg(QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
  if (!print(stdout, answer)) {
    print(stderr, QStringLiteral("ayaboshi: the output could not be written\n"));
    return kOutputFailed;
  }
  return 0;
}

std::optional<int> refuseLeftoverArguments() {
  // Only what this platform's Qt did not take can be left, such as the X11 plugin's options
  // under another plugin.
  CommandLine line;
  const QString mistake = line.mistake(QCoreApplication::arguments());
  if (mistake.isEmpty()) return std::nullopt;
  print(stderr, QStringLiteral("ayaboshi: %1\n").arg(mistake) + line.parser.helpText());
  return 2;
}

}  // namespace ayaboshi::ui
