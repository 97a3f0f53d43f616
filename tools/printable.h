// Text from outside (a script's token, a file name) made safe to print on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ayaboshi {

// Control characters (C0, DEL and the C1 range as UTF-8) and backslashes escaped as \xNN and
// \\, so that no escape sequence reaches the terminal; other text, Japanese too, kept.
std::string printable(std::string_view text);

// A token of a malformed line for an error message: in double quotes, escaped as above, every
// byte outside printable ASCII too, cut to its first `keep` bytes with "..." after.
std::string quotedToken(std::string_view token, std::size_t keep = 32);

}  // namespace ayaboshi
