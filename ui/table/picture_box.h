// A picture box: one of the game's pictures, stretched to fill the box and drawn from its
// SVG at the screen's pixel density, so cards stay sharp at any scale.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "widgets.h"

namespace ayaboshi::ui {

class PictureBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString picture READ pictureName NOTIFY pictureChanged)

 public:
  explicit PictureBox(Picture picture, QWidget* parent = nullptr);

  void setPicture(Picture picture);
  Picture picture() const { return picture_; }
  // "face:N", "back" or "rate:N", as the replay trace writes pictures.
  QString pictureName() const { return nameOf(picture_); }

  static QString nameOf(Picture picture);
  // What the picture shows, in words, for screen readers: "楓", "裏", "×5", "指輪 ×50"; a rate as "×2".
  static QString describe(Picture picture);
  // The picture's SVG inside the art folder: "cards/face07.svg", "cards/back.svg", "rates/rate2.svg".
  static QString artFile(Picture picture);
  static QString resourcePath(Picture picture);
  // The picture from its SVG at size × dpr device pixels, kept in QPixmapCache.
  static QPixmap rendered(Picture picture, QSize size, qreal dpr);

  // Makes the box a card of the table: a hold toggle for screen readers, reached by Tab and
  // turned by Space, named by where it sits ("左") with what it shows.
  void makeCard(const QString& where);
  bool isCard() const { return !where_.isEmpty(); }
  // Held, as the hold caption under the card says.
  void setHeld(bool held);
  bool held() const { return held_; }
  // What a screen reader says for it: "左 千草" for a card, else its name and the picture.
  QString spokenName() const;
  // A click, from the keyboard or a screen reader.
  void click() { emit clicked(); }

 signals:
  void clicked();
  void pictureChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Picture picture_;
  bool pressed_ = false;
  QString where_;
  bool held_ = false;
};

// The application icon from its SVG, drawn at the sizes window managers ask for when they ask.
QIcon applicationIcon();

}  // namespace ayaboshi::ui
