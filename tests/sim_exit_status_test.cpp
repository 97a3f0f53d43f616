// ayaboshi-sim keeps its exit status on every input and output: a folder, a device, a FIFO
// with no writer, /proc/self/mem or an oversize file are refused (never read as empty, never
// a hang, never a crash), an error message quotes a bad token short and escaped, and output
// that cannot be written (a full disk, a closed pipe) is an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay.h"
#include "results_file.h"
#include "temp_folder.h"

extern char** environ;

namespace ayaboshi {
namespace {

struct SimRun {
  int status = -1;  // exit status; -1: killed or hung
  std::string err;
};

class SimCommand : public TempFolderTest {
 protected:
  std::string file(const std::string& name, const std::string& contents) const {
    const std::string p = dir + "/" + name;
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  // Runs the simulator with stdout on `out` (or /dev/null); a run over 20 s counts as hung.
  SimRun run(const std::vector<std::string>& args, int out = -1) const {
    const std::string errPath = dir + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argv{AYABOSHI_SIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_t pid = 0;
    SimRun result;
    if (posix_spawn(&pid, AYABOSHI_SIM_PATH, &actions, nullptr, cargs.data(), environ) != 0) return result;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
      if (waited > 20000) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
      }
      ::usleep(10000);
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    std::ifstream in(errPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.err = text.str();
    return result;
  }
};

// What is not a readable file is "unreadable", status 2, for both commands, at once.
TEST_F(SimCommand, WhatIsNotAFileIsRefusedWithStatusTwo) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& input : {dir, fifo, std::string("/dev/zero"), std::string("/proc/self/mem")}) {
    for (const char* command : {"verify", "replay"}) {
      SCOPED_TRACE(std::string(command) + " " + input);
      const SimRun r = run({command, input});
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find(input), std::string::npos) << r.err;
    }
  }
}

TEST_F(SimCommand, OversizeInputsAreBounded) {
  // verify reads a few KiB: a longer file is no record.
  EXPECT_EQ(run({"verify", file("long.txt", gameRecord(1) + std::string(5000, ' '))}).status, 1);
  // replay refuses a script over 64 MiB without reading it all (a sparse file costs nothing).
  const std::string huge = file("huge.txt", "");
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxScriptBytes) + 1), 0);
  SimRun r = run({"replay", huge});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("64 MiB"), std::string::npos) << r.err;
  // Exactly at the bound it is read (and is then a script of blank lines... of NUL bytes).
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxScriptBytes)), 0);
  r = run({"replay", huge});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("64 MiB"), std::string::npos) << r.err;
  // And a line over its bound, even in a small file.
  r = run({"replay", file("line.txt", "seed 1\nr" + std::string(kMaxScriptLineBytes, ' ') + "0.5\n")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(":2: line longer than"), std::string::npos) << r.err;
}

TEST_F(SimCommand, ABadTokenIsQuotedShortAndEscaped) {
  const std::string token = "\x1b]0;owned\x07\x1b[31m" + std::string(60000, 'x');
  const SimRun r = run({"replay", file("bad.txt", "seed 1\nat 10 click " + token + "\n")});
  EXPECT_EQ(r.status, 2);
  EXPECT_LT(r.err.size(), 300U) << r.err.size();
  for (const char c : r.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  EXPECT_NE(r.err.find("\"\\x1b]0;owned\\x07\\x1b[31mxxx"), std::string::npos) << r.err;
}

// Output that cannot be written: a full disk and a pipe whose reader has gone.
TEST_F(SimCommand, OutputThatCannotBeWrittenIsAnError) {
  const std::string script = file("good.txt", "at 0 click Command2\nuntil 600\n");
  const std::string record = file("kekka.txt", gameRecord(12));
  const std::vector<std::vector<std::string>> commands{
      {"odds"}, {"stats", "--games", "20", "--seed", "1"}, {"replay", script}, {"verify", record}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    SimRun r = run(args, full);
    ::close(full);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("output could not be written"), std::string::npos) << r.err;

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    r = run(args, fds[1]);
    ::close(fds[1]);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("output could not be written"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace ayaboshi
