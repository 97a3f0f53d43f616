// A label, and a button, that keep their designed point size unless their text would run
// past the box; then the font shrinks just enough. The designed sizes assumed narrower fonts
// than the ones at hand, and pots and scores grow to more digits than the boxes were drawn for.
#pragma once

#include <QLabel>
#include <QPushButton>

namespace ayaboshi::ui {

// `design`, or the largest size below it at which every line of `text` fits in `room` pixels.
QFont fittedFont(const QFont& design, const QString& text, double room);

// A widget's designed font, and its fitting to the widget's text and room.
class FontFit {
 public:
  explicit FontFit(const QFont& design) : design_(design) {}
  const QFont& design() const { return design_; }
  // Only while the widget is on screen: measuring loads the font at every size it tries.
  // The same text in the same room is not measured again (a label shown anew, a resize to
  // the same width): the fit depends on nothing else.
  void apply(QWidget& widget, const QString& text, double room);

 private:
  QFont design_;
  QString fittedText_;
  double fittedRoom_ = -1;  // nothing fitted yet
  QFont fitted_;
};

class FitLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(double designPointSize READ designPointSize CONSTANT)

 public:
  FitLabel(const QString& text, const QFont& designFont, QWidget* parent = nullptr);

  double designPointSize() const { return fit_.design().pointSizeF(); }
  const FontFit& fontFit() const { return fit_; }
  void setFittedText(const QString& text);
  // The part across, in the label's own pixels, that its text may use where neighbours
  // cover the rest of the box; the text keeps its alignment in the whole box.
  void setClearSpan(int left, int right);
  // Pixels across that the text may use at its alignment.
  double room() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fit();
  // The clear span's edges in the label's own pixels, inside the label.
  struct Edges {
    int left;
    int right;
  };
  Edges clearEdges() const;

  FontFit fit_;
  int clearLeft_ = 0;
  int clearRight_ = -1;  // -1: the right edge
};

// The caption must fit inside the button's frame, not merely inside the widget.
class FitButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(double designPointSize READ designPointSize CONSTANT)

 public:
  FitButton(const QString& text, const QFont& designFont, QWidget* parent = nullptr);

  double designPointSize() const { return fit_.design().pointSizeF(); }
  const FontFit& fontFit() const { return fit_; }
  void setFittedText(const QString& text);
  // Pixels across the face that a caption may use.
  int captionRoom() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fit();

  FontFit fit_;
};

}  // namespace ayaboshi::ui
