// Whether two stat results are the same file: the identity the storage code checks before it
// locks, removes or trusts a file found by name.
#pragma once

#include <sys/stat.h>

namespace ayaboshi::storage {

inline bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace ayaboshi::storage
