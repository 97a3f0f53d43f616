// The results file on disk: a folder held by its descriptor, and a file in it replaced whole.
//
// The folder is opened once and written through its descriptor, never through its path as
// text: a name that is not valid UTF-8, a path longer than PATH_MAX or a folder renamed
// while the game runs all reach the same place, and a folder deleted meanwhile is told apart.
#pragma once

#include <string>
#include <string_view>

#include "port.h"

namespace ayaboshi::storage {

class Folder {
 public:
  // The process's working folder as it is now ("." opened); invalid() when it cannot be opened.
  static Folder workingFolder();
  static Folder open(const std::string& path);

  Folder() = default;
  Folder(Folder&& other) noexcept : fd_(other.fd_), openError_(other.openError_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Why the folder could not be opened (an errno value), 0 when it was.
  int openError() const { return openError_; }
  // The folder has been removed since it was opened (its link count is zero).
  bool removed() const;
  // The folder holds a regular file by this name (a symlink to one counts).
  bool holdsFile(std::string_view name) const;

 private:
  explicit Folder(int fd, int error) : fd_(fd), openError_(error) {}
  int fd_ = -1;
  int openError_ = 0;
};

// Temporaries are ".<name>.XXXXXX" beside the file (six letters or digits); one of those left
// by a crash is removed by a later write once it is older than this and no writer holds it.
inline constexpr int kStaleTemporarySeconds = 10 * 60;

struct ReplaceOptions {
  // An unnamed temporary (O_TMPFILE) where the file system has them; false forces the named
  // temporary that other file systems get.
  bool unnamedTemporary = true;
  // When set, the new file stays open here, under the exclusive flock its write held, so that
  // others can tell its writer is still alive; the caller closes it. -1 when the write failed.
  int* keepLocked = nullptr;
  // Flushed to disk, the file and then its folder, before the call returns: the new file
  // survives a power loss. Without it, a kill of the program still leaves the old file or the
  // new one whole, at no wait for the disk.
  bool durable = true;
};

// Replaces folder/name whole: the contents go to a temporary beside it, are flushed to disk
// and renamed over the name, and the folder is flushed too, so that a crash or a full disk
// leaves the previous file whole and a symlink planted at the name is replaced, never written
// through. A new file gets its mode from the umask; a replaced file keeps its mode. Stale
// temporaries of earlier writes are removed first.
WriteError replaceFileAtomically(const Folder& folder, std::string_view name, std::string_view contents,
                                 ReplaceOptions options = {});
// The same through a folder's path (the tools, which are given one).
WriteError replaceFileAtomically(const std::string& folderPath, std::string_view name,
                                 std::string_view contents, ReplaceOptions options = {});
// The same for a file named by its whole path (a replaceableTarget): its folder is what comes
// before the last slash, or the working folder.
WriteError replaceFileAtPath(const std::string& path, std::string_view contents);

// Removes the temporaries that killed writes left in the folder for any name ending in
// `suffix`, held by no writer: for a folder of many files of one kind, at a start.
void removeLeftTemporaries(const Folder& folder, std::string_view suffix);

// The temporary name pattern: ".<name>." and six letters or digits.
bool isTemporaryName(std::string_view entry, std::string_view name);

}  // namespace ayaboshi::storage
