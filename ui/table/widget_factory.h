// Builds a window's widgets from the game's creation values and the layout table, so the
// screen starts exactly as the game believes it does (the game forwards only changes).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string_view>

#include "layout.h"
#include "widgets.h"

namespace ayaboshi::ui {

inline QString toQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont layoutFont(double pointSize);
QColor toColor(Rgb rgb);
Qt::Alignment toAlignment(Align align);

// The widget at its place, with its creation text, visibility, enabled state and picture,
// named as the trace names it. Not yet stacked: see stackByLayer.
QWidget* createWidget(Widget w, QWidget* parent);

// What a screen reader says for a number or a light: what it is, then its value (a label's
// text, a light's 点灯 or 消灯), where a bare "10" would say nothing. Empty for the widgets whose
// own text says what they are.
QString spokenName(Widget w, const QString& value);
QString spokenName(Widget w, bool lit);
// Sets the widget's accessible name to the spoken name of its new value, if it has one.
void speakValue(Widget w, QWidget* widget, const QString& value);
void speakValue(Widget w, QWidget* widget, bool lit);

// Raises the widgets of `window` layer by layer, in table order within a layer.
void stackByLayer(Window window, const std::array<QWidget*, kWidgetCount>& widgets);

}  // namespace ayaboshi::ui
