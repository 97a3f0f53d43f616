// A light of the 楓ぼーなす roulette: a radio button that only the game lights.
//
// The lights step every 20 ms, and the style draws a radio button from antialiased rings and
// gradients every time, which made the two repaints of a step most of the roulette's work.
// A light only ever looks one of a few ways, though: so each look is drawn once by the style,
// onto the light's own background in the pixel format of the surface it is painted on, and
// copied from then on. Where a copy could not match the style's drawing pixel for pixel (a
// scale that is not a whole number, a place between pixels, a surface that is not an image,
// a background that is not one colour), the style draws the light itself, as for any button.
#pragma once

#include <QImage>
#include <QRadioButton>
#include <array>

class QPainter;
class QStyleOptionButton;

namespace ayaboshi::ui {

class RouletteLight : public QRadioButton {
 public:
  explicit RouletteLight(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Everything the drawing of a look depends on; a look is drawn again when any of it moves.
  struct Key {
    int state = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QSize size;
    qint64 palette = 0;
    int colorGroup = 0;
    int scale = 0;
    QImage::Format format = QImage::Format_Invalid;
    bool operator==(const Key&) const = default;
  };
  struct Look {
    Key key;
    QImage image;
  };

  // The look for `option` on `painter`'s surface, drawn if need be; null where it cannot be
  // copied.
  const Look* look(const QStyleOptionButton& option, const QPainter& painter);

  std::array<Look, 2> looks_;  // unlit, lit
};

}  // namespace ayaboshi::ui
