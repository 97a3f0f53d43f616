// The widgets of the two windows, by the windows' own names, and what each shows when its
// window is created. The game addresses the screen only through these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules.h"

namespace ayaboshi {

enum class Window : uint8_t { Main, FinalBonus };

// The window's form name, as traces and replay scripts write it.
constexpr std::string_view windowName(Window w) { return w == Window::Main ? "Main" : "Form2"; }

constexpr std::optional<Window> windowNamed(std::string_view name) {
  for (const Window w : {Window::Main, Window::FinalBonus}) {
    if (windowName(w) == name) return w;
  }
  return std::nullopt;
}

enum class WidgetKind : uint8_t { Label, Button, Picture, Option };

// A picture a picture box can show: a card face, the card back or a progressive-rate picture.
struct Picture {
  enum class Bank : uint8_t { Face, Back, Rate };
  Bank bank = Bank::Back;
  int16_t index = 0;

  static constexpr Picture face(int16_t i) { return {Bank::Face, i}; }
  static constexpr Picture back() { return {Bank::Back, 0}; }
  static constexpr Picture rate(int16_t i) { return {Bank::Rate, i}; }
  friend constexpr bool operator==(Picture, Picture) = default;
};

// The picture's name as traces and accessibility names write it: "face:N", "back" or "rate:N".
inline std::string pictureName(Picture p) {
  switch (p.bank) {
    case Picture::Bank::Face: return "face:" + std::to_string(p.index);
    case Picture::Bank::Rate: return "rate:" + std::to_string(p.index);
    case Picture::Bank::Back: break;
  }
  return "back";
}

enum class Widget : uint8_t {
  // Main window, in reading order.
  ProgressiveCaption,  // "楓伝説 Progressive"
  ProgressivePot,
  ProgressiveRate,  // the play's rate picture
  PlaysLeft,
  Card0,  // left, middle, right
  Card1,
  Card2,
  HoldCaption0,  // "[ＨＯＬＤ]" under each card
  HoldCaption1,
  HoldCaption2,
  StartButton,
  ChangeButton,
  BewitchedCaption,
  BewitchedPot,
  PigeonCaption,
  PigeonPrize,
  PieDayCaption,
  PieDayPrize,
  TripleHeroinesCaption,
  TripleHeroinesPrize,
  HandText,  // the hand's name, or a message
  ScoreCaption,
  GameScore,
  HeroineChanceBanner,
  ThreeCardChanceBanner,
  KaedeBonusBanner,
  RouletteCaption0,  // the nine stops' captions, left to right
  RouletteCaption1,
  RouletteCaption2,
  RouletteCaption3,
  RouletteCaption4,
  RouletteCaption5,
  RouletteCaption6,
  RouletteCaption7,
  RouletteCaption8,
  RouletteLight0,  // the nine stops' lights
  RouletteLight1,
  RouletteLight2,
  RouletteLight3,
  RouletteLight4,
  RouletteLight5,
  RouletteLight6,
  RouletteLight7,
  RouletteLight8,
  BonusPlaysLeft,
  PointsLine,        // "×", a gap, "で"
  PointsMultiplier,  // drawn in the gap of PointsLine
  PlayPoints,
  PointsCaption,  // "ポイント"
  // Final-bonus window.
  FinalBonusTitle,
  FinalTripleHeroinesCaption,
  FinalTripleHeroinesBonus,
  FinalProgressiveCaption,
  FinalProgressiveBonus,
  FinalPieDayCaption,
  FinalPieDayBonus,
  FinalEqualsSign,
  FinalBonusTotal,
  FinalBonusClose,
  Count,
};

inline constexpr std::size_t kWidgetCount = static_cast<std::size_t>(Widget::Count);

struct WidgetInfo {
  std::string_view name;  // as the trace writes it
  WidgetKind kind;
  Window window;
  std::string_view text;  // at creation
  bool visible;           // at creation
  bool enabled;           // buttons, at creation
  Picture picture;        // picture boxes, at creation
};

namespace detail {
constexpr WidgetInfo label(std::string_view name, std::string_view text, bool visible = true) {
  return {name, WidgetKind::Label, Window::Main, text, visible, true, {}};
}
constexpr WidgetInfo form2Label(std::string_view name, std::string_view text, bool visible = true) {
  return {name, WidgetKind::Label, Window::FinalBonus, text, visible, true, {}};
}
constexpr WidgetInfo picture(std::string_view name, Picture p) {
  return {name, WidgetKind::Picture, Window::Main, {}, true, true, p};
}
constexpr WidgetInfo option(std::string_view name) {
  return {name, WidgetKind::Option, Window::Main, {}, false, true, {}};
}
}  // namespace detail

inline constexpr std::string_view kHoldCaption = "[ＨＯＬＤ]";

inline constexpr std::array<WidgetInfo, kWidgetCount> kWidgets{{
    detail::label("Label30", "楓伝説 Progressive"),
    detail::label("Label43", kDecimalText<kProgressivePotStart>),
    detail::picture("Image4", Picture::rate(0)),
    detail::label("Label19", "0"),
    detail::picture("Image1(0)", Picture::back()),
    detail::picture("Image1(1)", Picture::back()),
    detail::picture("Image1(2)", Picture::back()),
    detail::label("Label2(0)", ""),
    detail::label("Label2(1)", ""),
    detail::label("Label2(2)", ""),
    {"Command2", WidgetKind::Button, Window::Main, "START", true, true, {}},
    {"Command3", WidgetKind::Button, Window::Main, "Change", true, false, {}},
    detail::label("Label44(0)", "魔性に魅入られた男"),
    detail::label("Label45", kDecimalText<kBewitchedPotStart>),
    detail::label("Label44(2)", "ハト楓"),
    detail::label("Label47", ""),
    detail::label("Label44(1)", "ミートパイ記念日"),
    detail::label("Label46", ""),
    detail::label("Label44(3)", "トリプルヒロインズ"),
    detail::label("Label48", ""),
    detail::label("Label5", ""),
    detail::label("Label12", "合計"),
    detail::label("Label11", ""),
    detail::label("Label17", "ヒロインチャンス", false),
    detail::label("Label18", "３カードチャンス", false),
    detail::label("Label20", "楓ぼーなす", false),
    detail::label("Label24(0)", "20", false),
    detail::label("Label24(1)", "10", false),
    detail::label("Label24(2)", "10", false),
    detail::label("Label24(3)", "10", false),
    detail::label("Label24(4)", "JP", false),
    detail::label("Label24(5)", "10", false),
    detail::label("Label24(6)", "10", false),
    detail::label("Label24(7)", "10", false),
    detail::label("Label24(8)", "20", false),
    detail::option("Option1(0)"),
    detail::option("Option1(1)"),
    detail::option("Option1(2)"),
    detail::option("Option1(3)"),
    detail::option("Option1(4)"),
    detail::option("Option1(5)"),
    detail::option("Option1(6)"),
    detail::option("Option1(7)"),
    detail::option("Option1(8)"),
    detail::label("Label21", "0", false),
    detail::label("Label16", "×                    で", false),
    detail::label("Label15", "0", false),
    detail::label("Label9", "0", false),
    detail::label("Label10", "ポイント", false),
    detail::form2Label("Form2.Label1(7)", "最終ボーナス"),
    detail::form2Label("Form2.Label1(0)", "トリプルヒロインズ"),
    detail::form2Label("Form2.Label2(0)", "0"),
    detail::form2Label("Form2.Label1(1)", "楓伝説"),
    detail::form2Label("Form2.Label2(1)", "0"),
    detail::form2Label("Form2.Label1(2)", "ミートパイ記念日"),
    detail::form2Label("Form2.Label2(2)", "0"),
    detail::form2Label("Form2.Label1(6)", "＝"),
    detail::form2Label("Form2.Label3", "0", false),
    {"Form2.Command1", WidgetKind::Button, Window::FinalBonus, "閉じる", true, true, {}},
}};

constexpr const WidgetInfo& widgetInfo(Widget w) { return kWidgets[static_cast<std::size_t>(w)]; }

// The widget the trace and replay scripts call `name`, if any.
constexpr std::optional<Widget> widgetNamed(std::string_view name) {
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    if (kWidgets[i].name == name) return static_cast<Widget>(i);
  }
  return std::nullopt;
}

// Members of the control arrays by index.
constexpr Widget offset(Widget first, int index) {
  return static_cast<Widget>(static_cast<int>(first) + index);
}
constexpr Widget cardSlot(int slot) { return offset(Widget::Card0, slot); }
// The slot a card picture box stands in, or nothing for any other widget.
constexpr std::optional<int> slotOfCard(Widget w) {
  if (w < Widget::Card0 || w > Widget::Card2) return std::nullopt;
  return static_cast<int>(w) - static_cast<int>(Widget::Card0);
}
constexpr Widget holdCaption(int slot) { return offset(Widget::HoldCaption0, slot); }
constexpr Widget rouletteCaption(int i) { return offset(Widget::RouletteCaption0, i); }
constexpr Widget rouletteLight(int i) { return offset(Widget::RouletteLight0, i); }
constexpr Widget finalBonusValue(int i) {
  // The values sit between their captions.
  return offset(Widget::FinalTripleHeroinesBonus, 2 * i);
}

inline constexpr int kRouletteLights = 9;

}  // namespace ayaboshi
