/*
 * Escapes text before it reaches a terminal, with two strengths that share appendHex. printable
 * keeps ordinary bytes, including multi-byte UTF-8 such as Japanese. It rewrites C0 controls, DEL
 * and the two-byte UTF-8 form of C1 controls as \xNN, and a backslash as \\. quotedToken escapes
 * every byte outside printable ASCII, quotes the token and shortens it.
 */
#include "printable.h"

namespace ayaboshi {

namespace {

void appendHex(std::string& out, unsigned char c) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\x";
  // High nibble first, in lowercase: 0x1B becomes the four characters \x1b.
  out += kHex[c >> 4U];
  out += kHex[c & 0xFU];
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A C1 control U+0080..U+009F is encoded as 0xC2 followed by 0x80..0x9F. Both bytes are
    // escaped and i skips the second, so the bytes C2 9B become \xc2\x9b. A 0xC2 at the very end
    // of the text is kept as it is.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c == '\\') {
      if (c == '\\') {
        out += "\\\\";
      } else {
        appendHex(out, c);
      }
    } else if (c1) {
      appendHex(out, c);
      appendHex(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string quotedToken(std::string_view token, std::size_t keep) {
  std::string out = "\"";
  for (const char ch : token.substr(0, keep)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      appendHex(out, c);
    } else {
      out += ch;
    }
  }
  out += '"';
  // With keep 32, a 40-byte token prints its first 32 bytes, escaped, then the closing quote, then
  // "...".
  if (token.size() > keep) out += "...";
  return out;
}

}  // namespace ayaboshi
