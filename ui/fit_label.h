// A label that keeps its designed point size unless its text would run past the box; then
// the font shrinks just enough. The designed sizes assumed narrower fonts than the ones at
// hand, and pots and scores grow to more digits than the boxes were drawn for.
#pragma once

#include <QLabel>

namespace ayaboshi::ui {

class FitLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(double designPointSize READ designPointSize CONSTANT)

 public:
  FitLabel(const QString& text, const QFont& designFont, QWidget* parent = nullptr);

  double designPointSize() const { return designFont_.pointSizeF(); }
  void setFittedText(const QString& text);
  // Again after a change of the box.
  void fit();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFont designFont_;
};

}  // namespace ayaboshi::ui
