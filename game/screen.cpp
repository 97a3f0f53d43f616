#include "screen.h"

#include <charconv>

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

void Screen::setNumber(Widget w, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  setText(w, std::string_view(digits, static_cast<std::size_t>(end - digits)));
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
  const Widget lit = option1(index);
  if (!state(lit).value) {
    mutableState(lit).value = true;
    port_.setValue(lit, true);
  }
  for (int i = 0; i < kRouletteLights; ++i) {
    WidgetState& s = mutableState(option1(i));
    if (i == index || !s.value) continue;
    s.value = false;
    port_.setValue(option1(i), false);
  }
}

void Screen::createFinalBonusWindow() {
  if (form2Exists_) return;
  form2Exists_ = true;
  form2Shown_ = false;
  resetWidgets(Window::Form2);
  port_.windowCreated(Window::Form2);
}

void Screen::destroyFinalBonusWindow() {
  if (!form2Exists_) return;
  setFinalBonusWindowShown(false);
  form2Exists_ = false;
  port_.windowDestroyed(Window::Form2);
}

void Screen::setFinalBonusWindowShown(bool shown) {
  if (!form2Exists_ || form2Shown_ == shown) return;
  form2Shown_ = shown;
  port_.setWindowOpen(Window::Form2, shown);
}

bool Screen::clickable(Widget w) const {
  const WidgetState& s = state(w);
  return open(widgetInfo(w).window) && s.visible && s.enabled;
}

}  // namespace ayaboshi
