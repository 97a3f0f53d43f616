// A label, and a button, that keep their designed point size unless their text would run
// past the box; then the font shrinks just enough. The designed sizes assumed narrower fonts
// than the ones at hand, and pots and scores grow to more digits than the boxes were drawn for.
#pragma once

#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <optional>

namespace ayaboshi::ui {

// A caption's fit worked out before, with the width of its widest line at the fitted size.
struct KnownFit {
  QString font;  // the design font's key()
  QString text;
  double room = 0;
  double points = 0;  // the fitted size
  double width = 0;
};

// Fits worked out when the game was built, by showing its window: those of the captions that
// the first frame shrinks. Fitting a caption from scratch loads the font at its design size and
// at each size it tries, and loading a size costs more than drawing the caption; a known fit
// loads only the size it draws. It is taken only where the font at hand gives the text exactly
// the width it had then, that is, where it is the font the fit was worked out with.
class KnownFits {
 public:
  static KnownFits fromJson(const QByteArray& json);
  QByteArray toJson() const;
  void add(const KnownFit& fit);
  const KnownFit* find(const QFont& design, const QString& text, double room) const;
  // The build's, from the resources; none in a program built without them.
  static const KnownFits& built();

 private:
  QMap<QString, KnownFit> fits_;  // in order, so that a build writes the same file each time
};

// `design`, or the largest size below it at which every line of `text` fits in `room` pixels.
QFont fittedFont(const QFont& design, const QString& text, double room, const KnownFits& known = {});

// A widget's designed font, and its fitting to the widget's text and room.
class FontFit {
 public:
  explicit FontFit(const QFont& design) : design_(design) {}
  const QFont& design() const { return design_; }
  // Only while the widget is on screen: measuring loads the font at every size it tries.
  // The same text in the same room is not measured again (a label shown anew, a resize to
  // the same width): the fit depends on nothing else.
  void apply(QWidget& widget, const QString& text, double room);
  // The fit on screen, if it shrank the font: what the build records for the first frame.
  std::optional<KnownFit> known() const;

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
