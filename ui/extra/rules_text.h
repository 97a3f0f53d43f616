// 遊び方 as a screen reader reads it: a document whose card pictures are told by their names,
// read line by line with the arrows, and a row of the hand table at a time, as the eye reads
// it, not a cell at a time down its first column.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QTextBrowser>
#include <QVector>
#include <functional>

#include "accessibility.h"

namespace ayaboshi::ui {

// The page's browser, a class of its own so that screen readers get the reading below.
class RulesPage : public QTextBrowser {
  Q_OBJECT

 public:
  // `pictureName` gives the words for a picture of the page by its source ("card:7").
  RulesPage(std::function<QString(const QString&)> pictureName, QWidget* parent);
  QString pictureName(const QString& source) const { return pictureName_(source); }

 private:
  std::function<QString(const QString&)> pictureName_;
};

class RulesText : public QAccessibleWidget, public QAccessibleTextInterface, public RetoldText {
 public:
  explicit RulesText(RulesPage* page);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;

  // The page's characters, with each picture as its name and each break as a line break.
  const QString& told() const;
  int toldPosition(int position) const override;
  int pagePosition(int offset) const;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  using QAccessibleWidget::text;

 private:
  RulesPage* page() const { return static_cast<RulesPage*>(widget()); }
  // The line at the told offset: a row of a table whole, else a line as laid out.
  void lineAt(int offset, int* start, int* end) const;
  // The line before or after the one at the offset, empty past the page's ends.
  QString lineBeside(int offset, bool after, int* startOffset, int* endOffset) const;

  // Worked out again whenever the page has changed since.
  void tell() const;

  mutable QString told_;
  mutable QVector<int> starts_;  // where each position of the page begins in told_, and its end
  mutable int toldRevision_ = -1;
};

// Gives the page its reading; once, before the first window is made.
void installRulesReading();

}  // namespace ayaboshi::ui
