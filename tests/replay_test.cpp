// ayaboshi-sim replay: reading scripts, the trace the game prints on the virtual clock, and
// the command's exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "game_fixture.h"
#include "replay.h"
#include "results_file.h"
#include "temp_folder.h"

namespace ayaboshi {
namespace {

using Kind = ScriptCommand::Kind;

// Holds a malformed script and the 1-based line its error must name. name is used both as the test
// name and as the printed parameter.
struct ErrorCase {
  const char* name;
  std::string script;
  int line;
};
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

// parseScript returns either the commands or a ScriptError. A malformed script must give the
// error, with the expected line and a message that is not empty.
TEST_P(ScriptErrors, NameTheLine) {
  const ErrorCase& c = GetParam();
  const auto parsed = parseScript(c.script);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  const auto& error = std::get<ScriptError>(parsed);
  EXPECT_EQ(error.line, c.line);
  EXPECT_FALSE(error.message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ScriptErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", "seed 1\nbogus 3\n", 2},
        ErrorCase{"TimeGoesBack", "at 100 click Command2\n\n# later\nat 50 click Command3\n", 4},
        ErrorCase{"UntilGoesBack", "until 200\nat 199 click Command2\n", 2},
        ErrorCase{"RValueOfOne", "r 0.5 1.0\n", 1}, ErrorCase{"NegativeR", "seed 2\nr -0.1\n", 2},
        ErrorCase{"RNotANumber", "r 0.5x\n", 1}, ErrorCase{"RWithoutValues", "r\n", 1},
        ErrorCase{"UnknownClickTarget", "# comment\n\nat 10 click Image1(3)\n", 3},
        ErrorCase{"ClickWithoutTarget", "at 10 click\n", 1},
        // Widgets with a name in the trace that the player cannot click.
        ErrorCase{"ClickOnALabel", "at 10 click Label5\n", 1},
        ErrorCase{"ClickOnARouletteLight", "at 10 click Option1(4)\n", 1},
        ErrorCase{"ClickOnAWindow", "at 10 click Main\n", 1},
        ErrorCase{"CloseAWidget", "at 10 close Command2\n", 1},
        ErrorCase{"UnknownMenu", "at 10 menu quit\n", 1},
        ErrorCase{"UnknownWindow", "at 10 close Form3\n", 1},
        ErrorCase{"NegativeTime", "at -5 click Command2\n", 1},
        ErrorCase{"TimeNotANumber", "until soon\n", 1}, ErrorCase{"UnknownAnswer", "answer ok maybe\n", 1},
        ErrorCase{"DumpWithArgument", "dump now\n", 1}, ErrorCase{"SeedNotANumber", "seed x\n", 1},
        ErrorCase{"CrLfLinesCountToo", "seed 1\r\nseed 2\r\nbogus\r\n", 3}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Blank lines and "#" comments make no command, but they do count in the line numbers that are
// kept. A leading tab and a CRLF ending are accepted, and "until 100" after "at 100" is not
// treated as going back.
TEST(ScriptParse, ReadsEveryCommandSkippingBlanksAndComments) {
  const std::string script =
      "seed 7\r\n"
      "\n"
      "# a comment\n"
      "r 0.5 0.25\n"
      "answer yes no ok\n"
      "at 100 click Command2\n"
      "\tuntil 100\n"
      "dump\n"
      "at 300 menu syur\n"
      "at 300 close Form2\n"
      "at 400 click Form2.Command1\n"
      "at 500 close Main\n"
      "reseeding 18446744073709551615\n";
  const auto parsed = parseScript(script);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed))
      << std::get<ScriptError>(parsed).message;
  const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
  std::vector<Kind> kinds;
  std::vector<int> lines;
  for (const auto& c : commands) {
    kinds.push_back(c.kind);
    lines.push_back(c.line);
  }
  // "menu syur" is read as a Quit command.
  EXPECT_EQ(kinds,
            (std::vector<Kind>{Kind::Seed, Kind::Randoms, Kind::Answers, Kind::Click, Kind::Until, Kind::Dump,
                               Kind::Quit, Kind::Close, Kind::Click, Kind::Close, Kind::Reseeding}));
  EXPECT_EQ(lines, (std::vector<int>{1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(commands[0].seed, 7U);
  EXPECT_EQ(commands[1].randoms, (std::vector<float>{0.5F, 0.25F}));
  EXPECT_EQ(commands[2].answers,
            (std::vector<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Ok}));
  EXPECT_EQ(commands[3].time, 100);
  // Script names map to game widgets: Command2 is the start button, a close of Form2 names the
  // final bonus window, and Form2.Command1 is its close button.
  EXPECT_EQ(commands[3].widget, Widget::StartButton);
  EXPECT_EQ(commands[7].window, Window::FinalBonus);
  EXPECT_EQ(commands[8].widget, Widget::FinalBonusClose);
  EXPECT_EQ(commands[9].window, Window::Main);
  // The largest unsigned 64-bit value is accepted as a reseeding state.
  EXPECT_EQ(commands[10].seed, 18446744073709551615U);
}

// Runs a script into a fresh directory; returns the trace lines.
class Replay : public TempFolderTest {
 protected:
  // If parsing fails, a failed expectation is recorded and an empty trace is returned, so the test
  // carries on to its own checks. The trace is split at each newline, one entry per printed line.
  std::vector<std::string> run(const std::string& script) {
    const auto parsed = parseScript(script);
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed));
    if (!std::holds_alternative<std::vector<ScriptCommand>>(parsed)) return {};
    std::ostringstream out;
    runScript(std::get<std::vector<ScriptCommand>>(parsed), out, dir);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The lines appear in this order (others may come between).
  static ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& expected) {
    // Each search starts just past the previous match. A line expected twice must therefore appear
    // twice, in that order.
    auto it = lines.begin();
    for (const std::string& e : expected) {
      it = std::find(it, lines.end(), e);
      if (it == lines.end()) return ::testing::AssertionFailure() << "missing or out of order: " << e;
      ++it;
    }
    return ::testing::AssertionSuccess();
  }
  // Prints the r that maps to v in lo..hi with nine significant digits. Nine digits are enough for
  // the float to read back as the same value in the script.
  static std::string r(int lo, int hi, int v) {
    std::ostringstream out;
    out.precision(9);
    out << testing::rFor(lo, hi, v);
    return out.str();
  }
};

// An empty script still prints the screen as it is after loading. The main window comes first,
// then Form2 closed, and every line is stamped at time 0 with nothing from inside Form2.
TEST_F(Replay, TraceStartsWithTheLoadedScreen) {
  const auto lines = run("");
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[0], "0 Main open 1");
  EXPECT_EQ(lines[1], "0 Form2 open 0");
  for (const std::string line :
       {"0 Label19 text \"1\"", "0 Label11 text \"0\"", "0 Label43 text \"10000\"",
        "0 Label45 text \"-1000\"", "0 Command2 text \"START\"", "0 Command2 enabled 1",
        "0 Command3 enabled 0", "0 Image1(0) picture back", "0 Image4 picture rate:0", "0 Label21 visible 0",
        "0 Option1(4) value 0", "0 Option1(4) visible 0", "0 Label16 text \"×                    で\"",
        "0 Timer1 enabled 0", "0 Timer1 interval 500", "0 Timer6 interval 1500", "0 Timer16 interval 100",
        "0 Timer19 interval 30"}) {
    EXPECT_TRUE(has(lines, line)) << line;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("0 ", 0), 0U) << line;
    EXPECT_EQ(line.find("Form2."), std::string::npos) << line;
  }
}

TEST_F(Replay, ShortPlayTracesTheDealAndChange) {
  const std::string script = "r " + r(1, 100, 1) + " " + r(1, 100, 100) + " " + r(1, 100, 46) + " " +
                             r(1, 100, 91) + "\nr " + r(0, 100, testing::roll::dealFor(kind::Sachie)) +
                             " 0 0\n" +
                             "at 0 click Command2\n"
                             "until 1500\n";
  const auto lines = run(script);
  EXPECT_TRUE(
      inOrder(lines, {"0 Command2 enabled 0", "0 Label46 text \"400000\"", "0 Label47 text \"2000\"",
                      "0 Label48 text \"10000\"", "0 Timer1 enabled 1", "500 Image1(0) picture face:10",
                      "1000 Image1(1) picture face:0", "1500 Image1(2) picture face:9",
                      "1500 Command3 enabled 1", "1500 Timer1 enabled 0"}));
  // Only changes are printed: START's picture of the rate was already the ×1 picture.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 Image4 picture rate:0"), 1);
  // Nothing is printed after the last card, because the script runs only until 1500.
  EXPECT_EQ(lines.back(), "1500 Timer1 enabled 0");
}

// Cards 0 and 2 are held at 1500, and Change at 1600 starts the change timers. Card 1 turns back
// at 2100 and shows its new face at 2800, and the tally text is printed at 2801, where Timer5
// stops.
TEST_F(Replay, ChangeTimersAndTheTallyAppearOnTheirTicks) {
  const auto lines =
      run("at 0 click Command2\n"
          "at 1500 click Image1(0)\n"
          "at 1500 click Image1(2)\n"
          "at 1600 click Command3\n"
          "until 2801\n");
  EXPECT_TRUE(
      inOrder(lines, {"1500 Label2(0) text \"[ＨＯＬＤ]\"", "1500 Label2(2) text \"[ＨＯＬＤ]\"",
                      "1600 Command3 enabled 0", "1600 Timer2 enabled 1", "1600 Timer4 interval 350",
                      "1600 Timer4 enabled 1", "2100 Image1(1) picture back", "2100 Timer2 enabled 0",
                      "2300 Timer3 enabled 1", "2300 Timer4 enabled 0", "2800 Image1(1) picture face:0",
                      "2800 Timer5 enabled 1", "2800 Timer3 enabled 0", "2801 Timer5 enabled 0"}));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("2801 Label5 text \"", 0) == 0; }));
}

// At 250 nothing has been clicked, so the dump must list every field of a fresh GameState in
// forEachField's order, each as "250 state name value".
TEST_F(Replay, DumpPrintsEveryFieldAtTheCurrentTime) {
  const auto lines = run("until 250\ndump\n");
  std::vector<std::string> dumped;
  for (const std::string& line : lines) {
    if (line.rfind("250 state ", 0) == 0) dumped.push_back(line);
  }
  std::vector<std::string> expected;
  const GameState fresh;
  forEachField(fresh, [&](std::string_view name, const std::string& value) {
    expected.push_back("250 state " + std::string(name) + " " + value);
  });
  EXPECT_EQ(dumped, expected);
  EXPECT_TRUE(has(lines, "250 state slotFaces 0 0 0"));
  EXPECT_TRUE(has(lines, "250 state charmKinds 999 0 0"));
  EXPECT_TRUE(has(lines, "250 state holdMarks 0 0 0 0"));
  EXPECT_TRUE(has(lines, "250 state potStep 0"));
  EXPECT_TRUE(has(lines, "250 state progressivePot 10000"));
  EXPECT_TRUE(has(lines, "250 state bewitchedPot -1000"));
  EXPECT_TRUE(has(lines, "250 state gameRecordPending 1"));
}

// A click that cannot act is traced as ignored and does nothing. Command3 is ignored before any
// deal, and Form2's button while Form2 is closed. START at 300 runs but at 400 is ignored. The
// first Command3 after the deal, at 2000, runs, and the second, at 2100, is ignored.
TEST_F(Replay, IgnoredClicksAreTracedAndRunNothing) {
  const auto lines =
      run("at 100 click Command3\n"
          "at 200 click Form2.Command1\n"
          "at 300 click Command2\n"
          "at 400 click Command2\n"
          "at 2000 click Command3\n"
          "at 2100 click Command3\n"
          "until 2500\n");
  EXPECT_TRUE(has(lines, "100 ignored click Command3"));
  EXPECT_TRUE(has(lines, "200 ignored click Form2.Command1"));
  EXPECT_FALSE(has(lines, "300 ignored click Command2"));
  EXPECT_TRUE(has(lines, "400 ignored click Command2"));
  EXPECT_FALSE(has(lines, "2000 ignored click Command3"));
  EXPECT_TRUE(has(lines, "2100 ignored click Command3"));
}

// The one queued answer, no, goes to the first quit box, and play continues. The second quit box
// is answered yes and ends the trace at 300, so the click at 400 never runs.
TEST_F(Replay, QuitAnsweredNoGoesOnAndYesEndsTheTrace) {
  const auto lines =
      run("answer no\n"
          "at 100 menu syur\n"
          "at 200 click Command2\n"
          "at 300 menu syur\n"
          "at 400 click Command3\n"
          "until 5000\n");
  EXPECT_TRUE(inOrder(
      lines,
      {"100 msgbox \"終了しますか？\" title \"終了確認\" buttons yesno -> no", "200 Command2 enabled 0",
       "300 msgbox \"終了しますか？\" title \"終了確認\" buttons yesno -> yes", "300 exit"}));
  EXPECT_EQ(lines.back(), "300 exit");
}

// Closing the main window exits at 100, and the click at 200 leaves no line after the exit.
TEST_F(Replay, CloseMainRunsTheUnloadStepAndExits) {
  const auto lines = run("at 100 close Main\nat 200 click Command2\n");
  EXPECT_EQ(lines.back(), "100 exit");
}

// A whole game: the ordinary play stops the roulette on a "10" light, then ten bonus plays
// on the fallback sequence. The game over writes the record into the replay's directory.
TEST_F(Replay, GameOverWritesTheRecordAndTracesIt) {
  // The queued draws are four 1s from 1..100 and three 0s from 0..100. They are followed by one
  // value each from the penalty, roulette stop, approach, first slowdown, second slowdown and
  // tease ranges.
  std::string script = "r";
  const auto add = [&script](const std::string& value) {
    script += ' ';
    script += value;
  };
  for (const int v : {1, 1, 1, 1}) add(r(1, 100, v));
  for (const int v : {0, 0, 0}) add(r(0, 100, v));
  for (const std::string& value :
       {r(30, 200, 100), r(1, 1000, 1), r(1, 2, 1), r(40, 48, 44), r(10, 13, 11), r(1, 3, 2)}) {
    add(value);
  }
  script += '\n';
  // Every play keeps its cards, so that the rolls come in the order queued.
  const auto keepAll = [](int t) {
    std::string out;
    for (const char* card : {"Image1(0)", "Image1(1)", "Image1(2)", "Command3"}) {
      out += "at " + std::to_string(t) + " click " + card + "\n";
    }
    return out;
  };
  script += "at 0 click Command2\n" + keepAll(1500);
  for (int play = 1; play <= 10; ++play) {
    // The ten bonus plays start at 30000, 40000 and so on up to 120000, and each keeps its cards
    // 1600 ms after START.
    const int t = 20000 + play * 10000;
    script += "at " + std::to_string(t) + " click Command2\n" + keepAll(t + 1600);
  }
  script += "until 140000\n";
  const auto lines = run(script);
  // If any click were ignored, the queued draws would be taken out of step and the game would not
  // follow this script.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("ignored click") != std::string::npos;
  }));
  std::vector<std::string> boxes;
  std::vector<std::string> files;
  for (const std::string& line : lines) {
    if (line.find(" msgbox ") != std::string::npos) boxes.push_back(line.substr(line.find(' ') + 1));
    if (line.find(" file ") != std::string::npos) files.push_back(line.substr(line.find(' ') + 1));
  }
  EXPECT_EQ(boxes,
            (std::vector<std::string>{"msgbox \"おわりです\" title \"綾星カードゲーム\" buttons ok -> ok"}));
  EXPECT_EQ(files, (std::vector<std::string>{"file kekka.txt"}));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find(" Form2 open 1") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(" Form2.Label3 visible 1") != std::string::npos;
  }));
  std::ifstream file(dir + "/kekka.txt", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::ostringstream text;
  text << file.rdbuf();
  // The written kekka.txt must pass checkRecord and carry the tag 'B'.
  const RecordCheck check = checkRecord(text.str());
  EXPECT_TRUE(check.valid) << check.reason;
  EXPECT_EQ(check.tag, 'B');
}

// ---- the command ----

int runSim(const std::string& args, const std::string& errPath) {
  // The simulator path and the arguments are put in single quotes for the shell. Stdout is thrown
  // away and stderr goes to errPath. The result is the exit status, or -1 if the process did not
  // exit normally.
  const std::string command =
      std::string("'") + AYABOSHI_SIM_PATH + "' " + args + " >/dev/null 2>'" + errPath + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Replay, CommandRefusesAMalformedScriptWithStatusTwo) {
  const std::string script = dir + "/bad.txt";
  { std::ofstream(script) << "seed 1\nat 100 click Command2\nat 50 click Command3\n"; }
  EXPECT_EQ(runSim("replay '" + script + "'", dir + "/err.txt"), 2);
  std::ifstream err(dir + "/err.txt");
  std::string message;
  std::getline(err, message);
  EXPECT_NE(message.find(":3:"), std::string::npos) << message;
}

TEST_F(Replay, CommandRefusesAMissingScriptWithStatusTwo) {
  EXPECT_EQ(runSim("replay '" + dir + "/missing.txt'", dir + "/err.txt"), 2);
}

TEST_F(Replay, CommandRunsAGoodScriptWithStatusZero) {
  const std::string script = dir + "/good.txt";
  { std::ofstream(script) << "at 0 click Command2\nuntil 600\n"; }
  EXPECT_EQ(runSim("replay '" + script + "'", dir + "/err.txt"), 0);
}

}  // namespace
}  // namespace ayaboshi
