// The game's picture of the screen: the last value of every widget property. It forwards
// only real changes to the port, and tells the game whether a click can reach a widget.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "port.h"
#include "widgets.h"

namespace ayaboshi {

class Screen {
 public:
  struct WidgetState {
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool value = false;
    Picture picture;
  };

  explicit Screen(Port& port);

  void setText(Widget w, std::string_view text);
  // Decimal, with a leading "-" when negative and no separators.
  void setNumber(Widget w, int64_t value);
  // Most calls change nothing (START disabled at every roulette step, widgets hidden that
  // are hidden): that case is decided here, inline.
  void setVisible(Widget w, bool visible) {
    if (widgets_[static_cast<std::size_t>(w)].visible != visible) changeVisible(w, visible);
  }
  void setEnabled(Widget w, bool enabled) {
    if (widgets_[static_cast<std::size_t>(w)].enabled != enabled) changeEnabled(w, enabled);
  }
  void setPicture(Widget w, Picture picture) {
    if (widgets_[static_cast<std::size_t>(w)].picture != picture) changePicture(w, picture);
  }
  // Lights one roulette light; the others of the group go out.
  void light(int index);

  void createFinalBonusWindow();
  void destroyFinalBonusWindow();
  void setFinalBonusWindowShown(bool shown);

  const WidgetState& state(Widget w) const {
    formatNumber(w);
    return widgets_[static_cast<std::size_t>(w)];
  }
  bool exists(Window window) const { return window == Window::Main || form2Exists_; }
  bool open(Window window) const { return window == Window::Main || form2Shown_; }
  // A click reaches a widget only when its window is shown and it is visible and enabled.
  bool clickable(Widget w) const {
    const WidgetState& s = widgets_[static_cast<std::size_t>(w)];  // its text does not matter
    return open(widgetInfo(w).window) && s.visible && s.enabled;
  }

  Port& port() { return port_; }
  bool showsNumbers() const { return portShowsNumbers_; }

 private:
  WidgetState& mutableState(Widget w) { return widgets_[static_cast<std::size_t>(w)]; }
  bool live(Widget w) const { return widgetInfo(w).window == Window::Main || form2Exists_; }
  void resetWidgets(Window window);
  void changeVisible(Widget w, bool visible);
  void changeEnabled(Widget w, bool enabled);
  void changePicture(Widget w, Picture picture);
  void formatNumber(Widget w) const;

  // What setNumber last showed on a widget, while its text is still that number: another
  // number is then told apart by value, and a port that shows no numbers is spared the text.
  struct ShownNumber {
    int64_t value = 0;
    bool shown = false;
    bool formatted = true;  // false: the text is formatted when first read
  };

  Port& port_;
  const bool portShowsNumbers_;
  // Mutable for the text of a number, formatted when first read.
  mutable std::array<WidgetState, kWidgetCount> widgets_;
  mutable std::array<ShownNumber, kWidgetCount> numbers_{};
  int lit_ = -1;  // the roulette light lit, if any
  bool form2Exists_ = false;
  bool form2Shown_ = false;
};

}  // namespace ayaboshi
