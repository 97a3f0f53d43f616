#!/usr/bin/env bash
# The game's core reads no file and no clock and knows no Qt: none of its objects may import
# a file or clock call of the C library, a file stream or clock of the C++ library, or a Qt
# symbol. Usage: core_is_pure.sh LIBAYABOSHI_GAME.a
set -euo pipefail
lib=$1
command -v nm >/dev/null || { echo "nm is missing (binutils)"; exit 1; }

# C names, with the fortified (_2, _chk) and 64-bit variants the headers may pick.
c_calls='open|openat|creat|fopen|freopen|rename|renameat|renameat2|link|linkat|unlink|unlinkat|write|pwrite|writev|read|pread|fsync|fdatasync|close|mkstemp|mkstemps|mkostemp|fchmod|chmod|stat|lstat|fstat|fstatat|mkdir|opendir|readdir|getcwd|clock_gettime|gettimeofday|time|clock'
c_pattern="^_*(${c_calls})(64)?(_2|_chk)?$"
# C++ names (mangled): file streams, the filesystem library, the chrono clocks, anything Qt.
cxx_pattern='basic_[io]?fstream|basic_filebuf|St10filesystem|NSt10filesystem|chrono.*clock3now|^_Z.*[0-9]Q[A-Z][A-Za-z]+|qt_'

imports=$(nm -u "$lib" | awk '$1 == "U" {print $2}' | sort -u)
bad=$( { grep -E "$c_pattern" <<<"$imports" || true; grep -E "$cxx_pattern" <<<"$imports" || true; } | sort -u)
if [ -n "$bad" ]; then
  echo "libayaboshi_game imports what the pure core must not:"
  while read -r symbol; do
    echo "  $symbol  ($(c++filt "$symbol"))"
    nm -A -u "$lib" 2>/dev/null | awk -v s="$symbol" '$NF == s {print "    in " $1}' | sort -u
  done <<<"$bad"
  exit 1
fi
echo "libayaboshi_game: $(wc -l <<<"$imports") imported symbols, no file, clock or Qt call among them"
