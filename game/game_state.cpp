/*
 * Formats a float as the shortest text that reads back to the same value, through std::to_chars.
 */
#include <charconv>

#include "game_state.h"

namespace ayaboshi {

std::string formatFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

}  // namespace ayaboshi
