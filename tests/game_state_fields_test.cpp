// The dump's field list against GameState itself: a field added to the record and not to
// forEachField (game_state.h) fails here, so `dump`, the quit test's snapshot and every other
// user of the list keep seeing the whole state.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "game_state.h"

namespace ayaboshi {
namespace {

// Converts to any type, in unevaluated contexts only: `T{AnyMember{}, ...}` is well-formed
// exactly when the aggregate T has at least that many members. An std::array member takes
// one AnyMember whole (it converts to the array), so each member counts once.
struct AnyMember {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): the point is to convert
};

template <class T, std::size_t... I>
constexpr bool takesInitializers(std::index_sequence<I...>) {
  return requires { T{(static_cast<void>(I), AnyMember{})...}; };
}

// The number of members of the aggregate T: the most initializers it takes.
template <class T, std::size_t N = 0>
constexpr std::size_t memberCount() {
  if constexpr (takesInitializers<T>(std::make_index_sequence<N + 1>{})) {
    return memberCount<T, N + 1>();
  } else {
    return N;
  }
}

struct ThreeMembers {
  int a = 0;
  std::array<short, 4> b{};
  float c = 0;
};
static_assert(memberCount<ThreeMembers>() == 3, "an array member counts once");

TEST(GameStateFields, TheDumpListsEveryFieldOnce) {
  std::set<std::string> names;
  std::size_t listed = 0;
  forEachField(GameState{}, [&](std::string_view name, const std::string&) {
    ++listed;
    EXPECT_TRUE(names.emplace(name).second) << name << " is listed twice";
  });
  EXPECT_EQ(listed, memberCount<GameState>())
      << "GameState has a field that forEachField in game_state.h does not list";
}

}  // namespace
}  // namespace ayaboshi
