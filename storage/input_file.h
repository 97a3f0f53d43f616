// Reading a file named on the command line, bounded: a folder, a device or a read error is
// "unreadable", never an empty file; more bytes than the limit are refused after reading
// limit + 1; a pipe is read with the same bound and a FIFO with no writer does not block.
#pragma once

#include <cstddef>
#include <string>

namespace ayaboshi::storage {

struct InputFile {
  enum class Status { Read, Unreadable, TooLarge };
  Status status = Status::Unreadable;
  std::string contents;  // Read: the whole file
  std::string reason;    // Unreadable: why, in a few words
};

InputFile readInputFile(const std::string& path, std::size_t limit);

}  // namespace ayaboshi::storage
