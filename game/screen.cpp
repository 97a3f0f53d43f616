#include "screen.h"

#include <charconv>

namespace ayaboshi {

Screen::Screen(Port& port) : port_(port), portShowsNumbers_(port.showsNumbers()) {
  resetWidgets(Window::Main);
}

void Screen::resetWidgets(Window window) {
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    const WidgetInfo& info = kWidgets[i];
    if (info.window != window) continue;
    WidgetState& s = widgets_[i];
    s.text.assign(info.text);  // in place, without a temporary string
    s.visible = info.visible;
    s.enabled = info.enabled;
    s.value = false;
    s.picture = info.picture;
    numbers_[i] = ShownNumber{};
  }
}

void Screen::setText(Widget w, std::string_view text) {
  if (!live(w)) return;
  formatNumber(w);
  WidgetState& s = mutableState(w);
  if (s.text == text) return;
  s.text = text;
  numbers_[static_cast<std::size_t>(w)].shown = false;
  port_.setText(w, text);
}

namespace {

using DecimalBuffer = std::array<char, 24>;  // "-9223372036854775808" and room to spare

// Decimal, with a leading "-" when negative and no separators. Out of line: inlined into
// setNumber, it has every call save more registers, also for a port that shows no numbers
// (700 instructions a game of the engine's).
[[gnu::noinline]] std::string_view decimal(int64_t value, DecimalBuffer& buffer) {
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

}  // namespace

void Screen::setNumber(Widget w, int64_t value) {
  // The pot animation shows a new number at every tick: numbers are compared as numbers,
  // and formatted only for a port that shows them (or when the text is read).
  if (!live(w)) return;
  ShownNumber& shown = numbers_[static_cast<std::size_t>(w)];
  if (shown.shown && shown.value == value) return;
  if (portShowsNumbers_) {
    DecimalBuffer buffer;
    setText(w, decimal(value, buffer));
    shown.formatted = true;
  } else {
    shown.formatted = false;
  }
  shown.shown = true;
  shown.value = value;
}

void Screen::formatNumber(Widget w) const {
  ShownNumber& shown = numbers_[static_cast<std::size_t>(w)];
  if (shown.formatted) return;
  DecimalBuffer buffer;
  widgets_[static_cast<std::size_t>(w)].text = decimal(shown.value, buffer);
  shown.formatted = true;
}

void Screen::changeVisible(Widget w, bool visible) {
  if (!live(w)) return;
  mutableState(w).visible = visible;
  port_.setVisible(w, visible);
}

void Screen::changeEnabled(Widget w, bool enabled) {
  if (!live(w)) return;
  mutableState(w).enabled = enabled;
  port_.setEnabled(w, enabled);
}

void Screen::changePicture(Widget w, Picture picture) {
  mutableState(w).picture = picture;
  port_.setPicture(w, picture);
}

void Screen::light(int index) {
  // Only here are roulette lights lit, so at most one is: the one lit last.
  if (index == lit_) return;
  const Widget lit = rouletteLight(index);
  mutableState(lit).value = true;
  port_.setValue(lit, true);
  if (lit_ >= 0) {
    const Widget out = rouletteLight(lit_);
    mutableState(out).value = false;
    port_.setValue(out, false);
  }
  lit_ = index;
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

}  // namespace ayaboshi
