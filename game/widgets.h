// The widgets of the two windows, by the windows' own names, and what each shows when its
// window is created. The game addresses the screen only through these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ayaboshi {

enum class Window : uint8_t { Main, Form2 };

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

enum class Widget : uint8_t {
  // Main window, in reading order.
  Label30,   // caption "楓伝説 Progressive"
  Label43,   // the progressive pot
  Image4,    // the play's progressive rate picture
  Label19,   // plays left in the game
  Image1_0,  // card slot 0 (left)
  Image1_1,  // card slot 1 (middle)
  Image1_2,  // card slot 2 (right)
  Label2_0,  // hold caption under slot 0
  Label2_1,  // hold caption under slot 1
  Label2_2,  // hold caption under slot 2
  Command2,  // START
  Command3,  // Change
  Label44_0,  // caption 魔性に魅入られた男
  Label45,    // the bewitched pot
  Label44_2,  // caption ハト楓
  Label47,    // pigeon prize
  Label44_1,  // caption ミートパイ記念日
  Label46,    // pie-day prize
  Label44_3,  // caption トリプルヒロインズ
  Label48,    // triple-heroines prize
  Label5,     // the hand text
  Label12,    // caption 合計
  Label11,    // the game score
  Label17,    // ヒロインチャンス banner
  Label18,    // ３カードチャンス banner
  Label20,    // 楓ぼーなす banner
  Label24_0,  // roulette captions 0..8
  Label24_1,
  Label24_2,
  Label24_3,
  Label24_4,
  Label24_5,
  Label24_6,
  Label24_7,
  Label24_8,
  Option1_0,  // roulette lights 0..8
  Option1_1,
  Option1_2,
  Option1_3,
  Option1_4,
  Option1_5,
  Option1_6,
  Option1_7,
  Option1_8,
  Label21,  // bonus plays left
  Label16,  // points line: "×", gap, "で"
  Label15,  // points line: the multiplier, in the gap of Label16
  Label9,   // points line: the play's points
  Label10,  // points line: "ポイント"
  // Final-bonus window.
  Form2Label1_7,  // title 最終ボーナス
  Form2Label1_0,  // caption トリプルヒロインズ
  Form2Label2_0,  // its bonus
  Form2Label1_1,  // caption 楓伝説
  Form2Label2_1,  // its bonus
  Form2Label1_2,  // caption ミートパイ記念日
  Form2Label2_2,  // its bonus
  Form2Label1_6,  // "＝"
  Form2Label3,    // the total
  Form2Command1,  // 閉じる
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
  return {name, WidgetKind::Label, Window::Form2, text, visible, true, {}};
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
    detail::label("Label43", "10000"),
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
    detail::label("Label45", "-1000"),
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
    {"Form2.Command1", WidgetKind::Button, Window::Form2, "閉じる", true, true, {}},
}};

constexpr const WidgetInfo& widgetInfo(Widget w) { return kWidgets[static_cast<std::size_t>(w)]; }

// Members of the control arrays by index.
constexpr Widget offset(Widget first, int index) {
  return static_cast<Widget>(static_cast<int>(first) + index);
}
constexpr Widget image1(int slot) { return offset(Widget::Image1_0, slot); }
constexpr Widget label2(int slot) { return offset(Widget::Label2_0, slot); }
constexpr Widget label24(int i) { return offset(Widget::Label24_0, i); }
constexpr Widget option1(int i) { return offset(Widget::Option1_0, i); }
constexpr Widget form2Label2(int i) {
  // Label2(i) of the final-bonus window sit between their captions.
  return offset(Widget::Form2Label2_0, 2 * i);
}

inline constexpr int kRouletteLights = 9;

}  // namespace ayaboshi
