#include "screen.h"


namespace ayaboshi {

Screen::Screen(Port& port) : port_(port) { resetWidgets(Window::Main); }

void Screen::resetWidgets(Window window) {
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    const WidgetInfo& info = kWidgets[i];
    if (info.window != window) continue;
    widgets_[i] = WidgetState{std::string(info.text), info.visible, info.enabled, false, info.picture};
  }
}

void Screen::setText(Widget w, std::string_view text) {
  WidgetState& s = mutableState(w);
  if (!live(w) || s.text == text) return;
  s.text = text;
  port_.setText(w, text);
}

namespace {

// "00" to "99": two digits per division.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace

void Screen::setNumber(Widget w, int64_t value) {
  // Written backwards into a buffer on the stack: the pot animation shows a new number at
  // every tick, and formatting it is a good part of what a tick costs.
  char buffer[24];
  char* first = buffer + sizeof buffer;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  while (magnitude >= 100) {
    const std::size_t pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--first = kDigitPairs[pair + 1];
    *--first = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    *--first = kDigitPairs[2 * magnitude + 1];
    *--first = kDigitPairs[2 * magnitude];
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--first = '-';
  setText(w, std::string_view(first, static_cast<std::size_t>(buffer + sizeof buffer - first)));
}

void Screen::setVisible(Widget w, bool visible) {
  WidgetState& s = mutableState(w);
  if (!live(w) || s.visible == visible) return;
  s.visible = visible;
  port_.setVisible(w, visible);
}

void Screen::setEnabled(Widget w, bool enabled) {
  WidgetState& s = mutableState(w);
  if (!live(w) || s.enabled == enabled) return;
  s.enabled = enabled;
  port_.setEnabled(w, enabled);
}

void Screen::setPicture(Widget w, Picture picture) {
  WidgetState& s = mutableState(w);
  if (s.picture == picture) return;
  s.picture = picture;
  port_.setPicture(w, picture);
}

void Screen::light(int index) {
  const Widget lit = rouletteLight(index);
  if (!state(lit).value) {
    mutableState(lit).value = true;
    port_.setValue(lit, true);
  }
  for (int i = 0; i < kRouletteLights; ++i) {
    WidgetState& s = mutableState(rouletteLight(i));
    if (i == index || !s.value) continue;
    s.value = false;
    port_.setValue(rouletteLight(i), false);
  }
}

void Screen::createFinalBonusWindow() {
  if (form2Exists_) return;
  form2Exists_ = true;
  form2Shown_ = false;
  resetWidgets(Window::FinalBonus);
  port_.windowCreated(Window::FinalBonus);
}

void Screen::destroyFinalBonusWindow() {
  if (!form2Exists_) return;
  setFinalBonusWindowShown(false);
  form2Exists_ = false;
  port_.windowDestroyed(Window::FinalBonus);
}

void Screen::setFinalBonusWindowShown(bool shown) {
  if (!form2Exists_ || form2Shown_ == shown) return;
  form2Shown_ = shown;
  port_.setWindowOpen(Window::FinalBonus, shown);
}

bool Screen::clickable(Widget w) const {
  const WidgetState& s = state(w);
  return open(widgetInfo(w).window) && s.visible && s.enabled;
}

}  // namespace ayaboshi
