// The results file on disk: replaced whole, never written through a link, no temporary left
// behind, the mode of the user's umask or of the file it replaces, a folder held by its
// descriptor whatever its name and told apart when it is removed; and input files read with
// a bound.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "folder.h"
#include "input_file.h"
#include "results_file.h"
#include "temp_folder.h"

namespace ayaboshi::storage {
namespace {

class TempFolder : public TempFolderTest {
 protected:
  std::string path(const std::string& name = "kekka.txt") const { return dir + "/" + name; }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> entries(const std::string& d) {
    std::vector<std::string> out;
    DIR* listing = ::opendir(d.c_str());
    if (listing == nullptr) return out;
    while (const dirent* e = ::readdir(listing)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(listing);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> entries() const { return entries(dir); }
  static mode_t modeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  // A file that looks as if it were written some minutes ago.
  static void age(const std::string& p, int seconds) {
    const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
  }
};

// Every case on both temporaries: the unnamed one where the file system has it, and the
// named one that the others get.
class ReplaceFile : public TempFolder, public ::testing::WithParamInterface<bool> {
 protected:
  ReplaceOptions options() const { return {.unnamedTemporary = GetParam()}; }
  WriteError write(const std::string& contents) {
    return replaceFileAtomically(dir, kResultsFileName, contents, options());
  }
};

TEST_P(ReplaceFile, CreatesTheFileWhenItIsMissing) {
  EXPECT_EQ(write(gameRecord(5)), WriteError::None);
  EXPECT_EQ(read(path()), gameRecord(5));
  EXPECT_EQ(entries(), (std::vector<std::string>{"kekka.txt"}));
}

TEST_P(ReplaceFile, SecondRecordReplacesTheFirstWhole) {
  ASSERT_EQ(write(gameRecord(-1000000)), WriteError::None);
  ASSERT_EQ(write(gameRecord(3)), WriteError::None);
  EXPECT_EQ(read(path()), gameRecord(3));
  EXPECT_EQ(entries(), (std::vector<std::string>{"kekka.txt"}));
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_P(ReplaceFile, APlantedSymlinkIsReplacedNotFollowed) {
  const std::string target = path("elsewhere.txt");
  { std::ofstream(target, std::ios::binary) << "keep me"; }
  ASSERT_EQ(::symlink(target.c_str(), path().c_str()), 0);
  EXPECT_EQ(write(gameRecord(9)), WriteError::None);
  EXPECT_EQ(read(target), "keep me");
  struct stat st {};
  ASSERT_EQ(::lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read(path()), gameRecord(9));
}

TEST_P(ReplaceFile, ADirectoryAtTheNameIsNotAFileAndSurvives) {
  ASSERT_EQ(::mkdir(path().c_str(), 0755), 0);
  { std::ofstream(path() + "/inside", std::ios::binary) << "x"; }
  EXPECT_EQ(write(gameRecord(1)), WriteError::NotAFile);
  struct stat st {};
  ASSERT_EQ(::lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(read(path() + "/inside"), "x");
  EXPECT_EQ(entries(), (std::vector<std::string>{"kekka.txt"}));  // no temporary left behind
}

TEST_P(ReplaceFile, MissingDirectoryIsAFolderGoneAndCreatesNothing) {
  EXPECT_EQ(replaceFileAtomically(dir + "/no-such-dir", kResultsFileName, gameRecord(1), options()),
            WriteError::FolderGone);
  EXPECT_TRUE(entries().empty());
}

// Runs as an unprivileged user in CI (results_file_unprivileged); root writes anyway.
TEST_P(ReplaceFile, ReadOnlyDirectoryIsPermissionDeniedAndKeepsThePreviousRecord) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory all the same";
  ASSERT_EQ(write(gameRecord(1)), WriteError::None);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  EXPECT_EQ(write(gameRecord(2)), WriteError::PermissionDenied);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(read(path()), gameRecord(1));
  EXPECT_EQ(entries(), (std::vector<std::string>{"kekka.txt"}));
}

// A new file gets 0666 less the umask, as any editor's would; a replaced file keeps its mode,
// so that a record the player made private stays private.
TEST_P(ReplaceFile, ModeFollowsTheUmaskAndAReplacedFileKeepsItsOwn) {
  struct Case {
    mode_t umask;
    int existingMode;  // -1: no file yet
    mode_t expected;
  };
  for (const Case c : {Case{022, -1, 0644}, Case{077, -1, 0600}, Case{002, -1, 0664}, Case{022, 0600, 0600},
                       Case{077, 0644, 0644}, Case{022, 0640, 0640}}) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + ", existing " + std::to_string(c.existingMode));
    ::unlink(path().c_str());
    if (c.existingMode >= 0) {
      { std::ofstream(path(), std::ios::binary) << gameRecord(1); }
      ASSERT_EQ(::chmod(path().c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    const mode_t previous = ::umask(c.umask);
    const WriteError error = write(gameRecord(2));
    ::umask(previous);
    EXPECT_EQ(error, WriteError::None);
    EXPECT_EQ(modeOf(path()), c.expected);
    EXPECT_EQ(read(path()), gameRecord(2));
  }
}

// The folder reached by its descriptor: a name that is not UTF-8 (a Shift_JIS name from an
// archive), and the same folder renamed after it was opened.
TEST_P(ReplaceFile, TheFolderIsReachedByItsDescriptorWhateverItsName) {
  const std::string shiftJis = path("\x83\x51\x81\x5b\x83\x80");  // ゲーム in Shift_JIS
  ASSERT_EQ(::mkdir(shiftJis.c_str(), 0755), 0);
  const Folder folder = Folder::open(shiftJis);
  ASSERT_TRUE(folder.valid());
  EXPECT_EQ(replaceFileAtomically(folder, kResultsFileName, gameRecord(7), options()), WriteError::None);
  EXPECT_EQ(read(shiftJis + "/kekka.txt"), gameRecord(7));

  ASSERT_EQ(::rename(shiftJis.c_str(), path("renamed").c_str()), 0);
  EXPECT_EQ(replaceFileAtomically(folder, kResultsFileName, gameRecord(8), options()), WriteError::None);
  EXPECT_EQ(read(path("renamed/kekka.txt")), gameRecord(8));
}

TEST_P(ReplaceFile, AFolderRemovedAfterItWasOpenedIsToldApart) {
  ASSERT_EQ(::mkdir(path("game").c_str(), 0755), 0);
  const Folder folder = Folder::open(path("game"));
  ASSERT_TRUE(folder.valid());
  ASSERT_EQ(::rmdir(path("game").c_str()), 0);
  EXPECT_TRUE(folder.removed());
  EXPECT_EQ(replaceFileAtomically(folder, kResultsFileName, gameRecord(1), options()),
            WriteError::FolderGone);
  EXPECT_TRUE(entries().empty());
}

// Temporaries that a killed write left: ours, stale and held by no one are removed by the
// next write; anything else is left alone.
TEST_P(ReplaceFile, StaleTemporariesOfEarlierWritesAreRemovedAndNothingElse) {
  const auto make = [&](const std::string& name, int ageSeconds) {
    { std::ofstream(path(name), std::ios::binary) << "12\r\n"; }
    age(path(name), ageSeconds);
  };
  make(".kekka.txt.Ab3xY9", 3600);  // a crash an hour ago: removed
  make(".kekka.txt.000000", 700);   // just past the limit: removed
  make(".kekka.txt.Fresh1", 30);    // perhaps another game writing right now: kept
  make(".kekka.txt.Held22", 3600);  // old but locked by a writer: kept
  make(".kekka.txt.toolong7", 3600);
  make(".kekka.txt.ab-cd_", 3600);
  make(".other.txt.Ab3xY9", 3600);
  make("kekka.txt.Ab3xY9", 3600);
  ASSERT_EQ(::symlink("kekka.txt", path(".kekka.txt.Link01").c_str()), 0);
  ASSERT_EQ(::mkdir(path(".kekka.txt.Dir001").c_str(), 0755), 0);
  age(path(".kekka.txt.Link01"), 3600);
  age(path(".kekka.txt.Dir001"), 3600);
  const int held = ::open(path(".kekka.txt.Held22").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(write(gameRecord(4)), WriteError::None);
  ::close(held);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{".kekka.txt.Dir001", ".kekka.txt.Fresh1", ".kekka.txt.Held22",
                                      ".kekka.txt.Link01", ".kekka.txt.ab-cd_", ".kekka.txt.toolong7",
                                      ".other.txt.Ab3xY9", "kekka.txt", "kekka.txt.Ab3xY9"}));
  EXPECT_EQ(read(path()), gameRecord(4));
}

// A write killed at some moment: with the unnamed temporary nothing is left at all; with the
// named one the leftover is the next write's to remove once it is stale.
TEST_P(ReplaceFile, AWriteKilledMidwayLeavesNothingForGood) {
  ASSERT_EQ(write(gameRecord(1)), WriteError::None);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string big(128U << 20U, 'x');  // long enough to be killed while writing
    (void)!::write(started[1], "g", 1);
    replaceFileAtomically(dir, kResultsFileName, big, options());
    ::_exit(0);
  }
  char go = 0;
  ASSERT_EQ(::read(started[0], &go, 1), 1);
  ::usleep(20000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(started[0]);
  ::close(started[1]);

  std::vector<std::string> left = entries();
  if (GetParam()) {
    EXPECT_EQ(left, (std::vector<std::string>{"kekka.txt"}));
  }
  for (const std::string& name : left) {
    if (name != "kekka.txt") age(path(name), 3600);  // as if the crash were an hour ago
  }
  EXPECT_EQ(write(gameRecord(2)), WriteError::None);
  EXPECT_EQ(entries(), (std::vector<std::string>{"kekka.txt"}));
  EXPECT_EQ(read(path()), gameRecord(2));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplaceFile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// ---- input files ----

class InputFileTest : public TempFolder {};

TEST_F(InputFileTest, ReadsAFileUpToTheLimitAndRefusesOneByteMore) {
  { std::ofstream(path("four"), std::ios::binary) << "abcd"; }
  const InputFile four = readInputFile(path("four"), 4);
  EXPECT_EQ(four.status, InputFile::Status::Read);
  EXPECT_EQ(four.contents, "abcd");
  EXPECT_EQ(readInputFile(path("four"), 3).status, InputFile::Status::TooLarge);
  { std::ofstream(path("empty"), std::ios::binary) << ""; }
  EXPECT_EQ(readInputFile(path("empty"), 3).status, InputFile::Status::Read);
}

TEST_F(InputFileTest, WhatIsNotAFileIsUnreadable) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);  // no writer: must not block
  for (const std::string& p : {dir, path("missing"), path("fifo"), std::string("/dev/zero"),
                               std::string("/dev/null"), std::string("/proc/self/mem")}) {
    SCOPED_TRACE(p);
    const InputFile input = readInputFile(p, 4096);
    EXPECT_EQ(input.status, InputFile::Status::Unreadable);
    EXPECT_FALSE(input.reason.empty());
  }
}

TEST_F(InputFileTest, APipeIsReadWithTheSameBound) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "seed 3\n", 7), 7);
  ::close(fds[1]);
  const InputFile input = readInputFile("/proc/self/fd/" + std::to_string(fds[0]), 4096);
  ::close(fds[0]);
  EXPECT_EQ(input.status, InputFile::Status::Read);
  EXPECT_EQ(input.contents, "seed 3\n");
}

}  // namespace
}  // namespace ayaboshi::storage
