// Where each widget of the two windows sits and how it looks, as the forms were designed:
// boxes in twips, fonts in points. Data only; the windows build themselves from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "widgets.h"

namespace ayaboshi::ui {

inline constexpr int kTwipsPerPixel = 15;

enum class Align : uint8_t { Left, Center, Right };

enum class Look : uint8_t {
  Transparent,  // text straight on the window's background
  Banner,       // opaque, in the palette's button colour
  Magenta,      // transparent, magenta text
  Opaque,       // opaque, in the window colour
};

// Stacking among siblings: a later layer covers an earlier one.
enum class Layer : uint8_t { Base, Overlay, Top };

struct Twips {
  int left;
  int top;
  int width;
  int height;
};

struct PixelRect {
  int x;
  int y;
  int width;
  int height;
};

constexpr PixelRect pixels(Twips t) {
  return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel,
          t.height / kTwipsPerPixel};
}

struct WidgetLayout {
  Widget widget;  // the row's key: each row sits at its widget's position
  Twips box;
  double pointSize;  // 0: the toolkit's default size
  Align align;
  Look look;
  Layer layer;
};

struct ClientArea {
  int x;  // screen position of the client area (the main window: its frame goes to 0,0)
  int y;
  int width;
  int height;
};

inline constexpr ClientArea kMainClient{3, 41, 764, 564};
inline constexpr ClientArea kFinalBonusClient{15, 23, 482, 402};

struct Rgb {
  int r;
  int g;
  int b;
};
inline constexpr Rgb kMainBackground{255, 224, 192};
inline constexpr Rgb kMagentaText{255, 0, 255};

inline constexpr std::string_view kFinalBonusTitle = "ぼーなす";
inline constexpr std::string_view kFinalBonusName = "Form2";
inline constexpr std::string_view kQuitAction = "syur";
inline constexpr std::string_view kQuitText = "終了";

namespace row {
using enum Align;
using enum Look;
using enum Layer;
using W = Widget;
constexpr WidgetLayout label(W w, Twips box, double pt, Align a, Look look = Transparent,
                             Layer layer = Base) {
  return {w, box, pt, a, look, layer};
}
constexpr WidgetLayout picture(W w, Twips box) { return {w, box, 0, Left, Transparent, Base}; }
constexpr WidgetLayout button(W w, Twips box, double pt) { return {w, box, pt, Center, Transparent, Top}; }
constexpr WidgetLayout option(W w, Twips box) { return {w, box, 0, Left, Transparent, Overlay}; }
constexpr WidgetLayout form2(W w, Twips box, double pt, Align a) { return {w, box, pt, a, Opaque, Base}; }
}  // namespace row

inline constexpr std::array<WidgetLayout, kWidgetCount> kLayout = [] {
  using namespace row;
  return std::array<WidgetLayout, kWidgetCount>{{
      label(W::ProgressiveCaption, {0, 240, 4695, 615}, 27.75, Left),
      label(W::ProgressivePot, {4560, 240, 3615, 735}, 36, Center, Magenta),
      picture(W::ProgressiveRate, {7920, 120, 1860, 1020}),
      label(W::PlaysLeft, {9600, 240, 1695, 1095}, 48, Center),
      picture(W::Card0, {600, 1320, 2310, 3435}),
      picture(W::Card1, {3600, 1320, 2310, 3435}),
      picture(W::Card2, {6600, 1320, 2310, 3435}),
      label(W::HoldCaption0, {960, 4800, 1575, 495}, 18, Left),
      label(W::HoldCaption1, {3960, 4800, 1575, 495}, 18, Left),
      label(W::HoldCaption2, {6960, 4800, 1575, 495}, 18, Left),
      button(W::StartButton, {9600, 1800, 1695, 2895}, 24),
      button(W::ChangeButton, {9600, 4920, 1695, 1455}, 24),
      label(W::BewitchedCaption, {240, 5520, 2895, 375}, 14.25, Left),
      label(W::BewitchedPot, {2880, 5520, 1935, 375}, 18, Center),
      label(W::PigeonCaption, {4680, 5520, 2415, 375}, 15.75, Left),
      label(W::PigeonPrize, {7200, 5520, 1575, 375}, 18, Center),
      label(W::PieDayCaption, {600, 6000, 2295, 375}, 15.75, Left),
      label(W::PieDayPrize, {3000, 6000, 1575, 375}, 18, Center),
      label(W::TripleHeroinesCaption, {4680, 6000, 2415, 375}, 15.75, Left),
      label(W::TripleHeroinesPrize, {7080, 6000, 1575, 375}, 18, Center),
      label(W::HandText, {1080, 6600, 9855, 615}, 21.75, Center),
      label(W::ScoreCaption, {7560, 7320, 1215, 495}, 18, Left),
      label(W::GameScore, {8400, 7320, 2655, 495}, 15.75, Right),
      // The banners and the roulette show only while the cards are hidden, over their slots.
      label(W::HeroineChanceBanner, {120, 2280, 9375, 615}, 21.75, Center, Banner, Overlay),
      label(W::ThreeCardChanceBanner, {240, 2280, 9375, 615}, 21.75, Center, Banner, Overlay),
      label(W::KaedeBonusBanner, {240, 2280, 9375, 615}, 21.75, Center, Banner, Overlay),
      label(W::RouletteCaption0, {1560, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption1, {2280, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption2, {3120, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption3, {3960, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption4, {4800, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption5, {5640, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption6, {6480, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption7, {7320, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      label(W::RouletteCaption8, {8160, 2160, 495, 495}, 18, Center, Transparent, Overlay),
      option(W::RouletteLight0, {1560, 2760, 375, 375}),
      option(W::RouletteLight1, {2400, 2760, 375, 375}),
      option(W::RouletteLight2, {3240, 2760, 375, 375}),
      option(W::RouletteLight3, {4080, 2760, 375, 375}),
      option(W::RouletteLight4, {4920, 2760, 375, 375}),
      option(W::RouletteLight5, {5760, 2760, 375, 375}),
      option(W::RouletteLight6, {6600, 2760, 375, 375}),
      option(W::RouletteLight7, {7440, 2760, 375, 375}),
      option(W::RouletteLight8, {8280, 2760, 375, 375}),
      label(W::BonusPlaysLeft, {10080, 1200, 855, 615}, 27.75, Center),
      label(W::PointsLine, {480, 7320, 2895, 495}, 18, Left),
      label(W::PointsMultiplier, {840, 7320, 2055, 495}, 18, Center),
      label(W::PlayPoints, {3360, 7320, 2535, 495}, 18, Center),
      label(W::PointsCaption, {6000, 7320, 1335, 495}, 18, Left),
      form2(W::FinalBonusTitle, {600, 0, 6015, 615}, 18, Center),
      form2(W::FinalTripleHeroinesCaption, {240, 960, 3255, 855}, 18, Center),
      form2(W::FinalTripleHeroinesBonus, {3840, 840, 2775, 855}, 36, Center),
      form2(W::FinalProgressiveCaption, {240, 1920, 3255, 855}, 18, Center),
      form2(W::FinalProgressiveBonus, {3840, 1920, 2775, 855}, 36, Center),
      form2(W::FinalPieDayCaption, {240, 3120, 3255, 975}, 18, Center),
      form2(W::FinalPieDayBonus, {3840, 3120, 2775, 855}, 36, Center),
      form2(W::FinalEqualsSign, {3840, 4200, 735, 495}, 18, Center),
      form2(W::FinalBonusTotal, {4800, 4200, 2175, 615}, 18, Left),
      // The window's own font at the labels' size; it shrinks if it ever needed to.
      button(W::FinalBonusClose, {2040, 4920, 2655, 975}, 18),
  }};
}();

constexpr const WidgetLayout& layoutOf(Widget w) { return kLayout[static_cast<std::size_t>(w)]; }

// Number labels whose boxes run under a neighbour's box: a long value keeps to the part of
// the box between the neighbours, and shrinks there. A label that is its own neighbour has
// none on that side. Label15 needs none: its box sits in the gap that Label16 leaves.
struct Neighbours {
  Widget widget;
  Widget left;
  Widget right;
};
inline constexpr std::array<Neighbours, 6> kNeighbours{{
    {Widget::ProgressivePot, Widget::ProgressiveCaption,
     Widget::ProgressiveRate},  // the pot: its caption, the rate picture
    {Widget::PlaysLeft, Widget::ProgressiveRate, Widget::PlaysLeft},  // plays left: the rate picture
    {Widget::BewitchedPot, Widget::BewitchedCaption,
     Widget::PigeonCaption},  // the bewitched pot: 魔性…, ハト楓
    {Widget::TripleHeroinesPrize, Widget::TripleHeroinesCaption,
     Widget::TripleHeroinesPrize},                                    // トリプルヒロインズ
    {Widget::PlayPoints, Widget::PointsLine, Widget::PointsCaption},  // the points: で, ポイント
    {Widget::GameScore, Widget::ScoreCaption, Widget::GameScore},     // the score: 合計
}};

// Pixels across, in the window: where a label's text may go.
struct Span {
  int left;
  int right;
};
constexpr Span clearSpan(Widget w) {
  const PixelRect own = pixels(layoutOf(w).box);
  Span span{own.x, own.x + own.width};
  for (const Neighbours& n : kNeighbours) {
    if (n.widget != w) continue;
    if (n.left != w) {
      const PixelRect l = pixels(layoutOf(n.left).box);
      span.left = std::max(span.left, l.x + l.width);
    }
    if (n.right != w) span.right = std::min(span.right, pixels(layoutOf(n.right).box).x);
  }
  return span;
}

namespace detail {
// Every row in its widget's place, every box whole pixels: a slip in the table fails the build.
constexpr bool layoutIsSound() {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const WidgetLayout& l = kLayout[i];
    if (static_cast<std::size_t>(l.widget) != i) return false;
    for (const int v : {l.box.left, l.box.top, l.box.width, l.box.height}) {
      if (v % kTwipsPerPixel != 0) return false;
    }
    if (l.box.width <= 0 || l.box.height <= 0 || l.pointSize < 0) return false;
  }
  // Every clear span lies in its box and keeps at least half of it.
  for (const Neighbours& n : kNeighbours) {
    const PixelRect own = pixels(layoutOf(n.widget).box);
    const Span span = clearSpan(n.widget);
    if (span.left < own.x || span.right > own.x + own.width || span.right - span.left < own.width / 2)
      return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::layoutIsSound());

}  // namespace ayaboshi::ui
