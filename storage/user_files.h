// The user's own folders and small files: where the environment says (XDG_DATA_HOME,
// XDG_CONFIG_HOME, HOME), kept as the bytes it gives, so that a home whose name is not
// valid UTF-8 is the home itself and not a look-alike made from its decoded name. A file in
// them is read or replaced only while it is a regular file: a FIFO, a device or a folder at
// its name is left alone, never opened.
#pragma once

#include <cstddef>
#include <string>

namespace ayaboshi::storage {

// $XDG_DATA_HOME, or $HOME/.local/share; a relative value counts as unset, as the XDG
// base-directory rules say. Empty when there is no home at all.
std::string dataHome();
// $XDG_CONFIG_HOME, or $HOME/.config.
std::string configHome();

// Makes the folder and any missing parents (mode 0700 for each new one, as the XDG rules
// ask); 0, or the errno of the step that failed.
int makeFolders(const std::string& path);

struct UserFile {
  enum class Status { Read, Missing, NotRegular, Unreadable, TooLarge };
  Status status = Status::Missing;
  std::string contents;
  int error = 0;  // Unreadable: the errno
};

// Reads path whole when it is a regular file (a symbolic link to one counts) of at most limit
// bytes. Anything else at the name is reported, not opened: a FIFO would stop the reader, a
// device could answer with anything.
UserFile readUserFile(const std::string& path, std::size_t limit);

// Where a replacement of path should go: the path itself when nothing or a regular file is
// there, the file a symbolic link leads to when that is a regular file (the link stays); empty
// when something else is there, which must not be replaced.
std::string replaceableTarget(const std::string& path);

}  // namespace ayaboshi::storage
