/*
 * Gives the rules browser a screen-reader text interface over a retold copy of its document, in
 * which each embedded picture is spoken as its name and each break becomes a line break, or a
 * space inside a table. tell() rebuilds told_ and starts_ whenever the document's revision
 * changes. starts_ maps each document position to its offset in told_, and every query first
 * passes through tell(). toldPosition maps page positions out and pagePosition maps told offsets
 * back, so selection, caret, geometry and scrolling calls all convert at that seam. Line queries
 * go through lineAt, which takes a table row whole; lineBeside builds the neighbouring lines on
 * top of it, and other boundaries fall to the Qt defaults.
 */
#include "rules_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

namespace ayaboshi::ui {

namespace {

// True for the paragraph and line separators and two further code points; tell() retells each of
// these as a newline, or as a space inside a table.
bool isBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xfdd0) ||
         c == QChar(0xfdd1);
}

// Qt asks this factory for each object that needs an accessible interface. It answers only when
// the class name is exactly RulesPage, which is what makes the static_cast valid; a subclass of
// RulesPage would not match. For every other object it returns nullptr.
QAccessibleInterface* readingFor(const QString& className, QObject* object) {
  if (className != QLatin1String(RulesPage::staticMetaObject.className())) return nullptr;
  return new RulesText(static_cast<RulesPage*>(object));
}

}  // namespace

// The naming function is kept as given; pictureName forwards each image source to it on every
// call, with no caching.
RulesPage::RulesPage(std::function<QString(const QString&)> pictureName, QWidget* parent)
    : QTextBrowser(parent), pictureName_(std::move(pictureName)) {}

// The static flag makes repeated calls do nothing, so every RulesWindow constructor can call this
// without registering the factory twice.
void installRulesReading() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&readingFor);
}

// Takes the Document role for the page widget; the retold text is not built here but lazily, by
// tell() on the first query.
RulesText::RulesText(RulesPage* page) : QAccessibleWidget(page, QAccessible::Document) {}

// Refreshes the cache before handing out the reference; the referenced string's contents change
// whenever a later call finds the document changed.
const QString& RulesText::told() const {
  tell();
  return told_;
}

void RulesText::tell() const {
  const QTextDocument* document = page()->document();
  // The cached text is kept only while the revision is unchanged and a map already exists.
  if (toldRevision_ == document->revision() && !starts_.isEmpty()) return;
  toldRevision_ = document->revision();
  told_.clear();
  starts_.clear();
  const int count = document->characterCount();
  // One entry per document position plus one closing entry, so starts_[p + 1] - starts_[p] is how
  // many told characters position p became: 1 for ordinary text, the name's length for a picture,
  // plus one for a separating space.
  starts_.reserve(count + 1);
  for (int position = 0; position < count; ++position) {
    starts_.push_back(static_cast<int>(told_.size()));
    const QChar c = document->characterAt(position);
    // An embedded object. Its format is read with the cursor just after it, because a QTextCursor
    // reports the format of the character before its position.
    if (c == QChar::ObjectReplacementCharacter) {
      QTextCursor cursor(page()->document());
      cursor.setPosition(position + 1);
      const QTextCharFormat format = cursor.charFormat();
      // A non-image object, or a picture whose source yields an empty name, is told as the fixed
      // fallback word instead.
      const QString name =
          format.isImageFormat() ? page()->pictureName(format.toImageFormat().name()) : QString();
      told_ += name.isEmpty() ? QStringLiteral("画像") : name;
      // Pictures side by side are read apart.
      if (position + 1 < count && document->characterAt(position + 1) == QChar::ObjectReplacementCharacter)
        told_ += QLatin1Char(' ');
    } else if (isBreak(c)) {
      // Between the cells of a table a space: a row is read as one line.
      QTextCursor cursor(page()->document());
      // Whether the break sits inside a table decides between a space and a newline.
      cursor.setPosition(position);
      told_ += cursor.currentTable() != nullptr ? QLatin1Char(' ') : QLatin1Char('\n');
    } else {
      told_ += c;
    }
  }
  // The closing entry maps the document's end to the end of told_, so toldPosition accepts count
  // as a position.
  starts_.push_back(static_cast<int>(told_.size()));
}

// Without this branch, assistive tools would find no text interface on the page and see only a
// bare document.
void* RulesText::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Read-only, multi-line and selectable, matching a browser that can be selected with the keyboard
// but not edited.
QAccessible::State RulesText::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.readOnly = true;
  s.multiLine = true;
  s.selectableText = true;
  return s;
}

int RulesText::toldPosition(int position) const {
  tell();
  // Positions are clamped to [0, count], so -5 gives 0 and anything past the end gives told_'s
  // length.
  return starts_[std::clamp(position, 0, static_cast<int>(starts_.size()) - 1)];
}

int RulesText::pagePosition(int offset) const {
  tell();
  // The last position that begins at or before the offset: a picture's name is one position.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  // With starts_ = {0, 1, 5, 6}, that is a four-character name at position 1, offsets 1 to 4 all
  // give 1, offset 5 gives 2, and a negative offset gives 0.
  return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

void RulesText::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QTextCursor cursor = page()->textCursor();
  // There is only ever one selection, index 0; any other index, or no selection at all, reports
  // the empty range 0..0.
  if (selectionIndex != 0 || !cursor.hasSelection()) return;
  *startOffset = toldPosition(cursor.selectionStart());
  *endOffset = toldPosition(cursor.selectionEnd());
}

int RulesText::selectionCount() const { return page()->textCursor().hasSelection() ? 1 : 0; }

// Replaces rather than adds, since the browser's cursor holds at most one selection.
void RulesText::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void RulesText::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = page()->textCursor();
  cursor.clearSelection();
  page()->setTextCursor(cursor);
}

void RulesText::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = page()->textCursor();
  // The anchor is placed first and the other end is moved with KeepAnchor, so a start after the
  // end gives a backward selection.
  cursor.setPosition(pagePosition(startOffset));
  cursor.setPosition(pagePosition(endOffset), QTextCursor::KeepAnchor);
  page()->setTextCursor(cursor);
}

int RulesText::cursorPosition() const { return toldPosition(page()->textCursor().position()); }

void RulesText::setCursorPosition(int position) {
  QTextCursor cursor = page()->textCursor();
  // A told offset inside a picture's name lands on that picture's position.
  cursor.setPosition(pagePosition(position));
  page()->setTextCursor(cursor);
}

QString RulesText::text(int startOffset, int endOffset) const {
  const int start = std::clamp(startOffset, 0, characterCount());
  // A negative end means up to the end of the text. The end is clamped to no less than start, so
  // text(5, 2) returns an empty string.
  const int end = endOffset < 0 ? characterCount() : std::clamp(endOffset, start, characterCount());
  return told().mid(start, end - start);
}

void RulesText::lineAt(int offset, int* start, int* end) const {
  const int position = pagePosition(offset);
  QTextCursor cursor(page()->document());
  cursor.setPosition(position);
  // In a table, the line runs from the first position of the row's first cell to one past the last
  // position of its last cell, so the row reads as one line.
  if (QTextTable* table = cursor.currentTable()) {
    const int row = table->cellAt(position).row();
    *start = toldPosition(table->cellAt(row, 0).firstCursorPosition().position());
    *end = toldPosition(table->cellAt(row, table->columns() - 1).lastCursorPosition().position()) + 1;
  } else {
    const QTextBlock block = page()->document()->findBlock(position);
    const QTextLine line = block.layout() != nullptr
                               ? block.layout()->lineForTextPosition(position - block.position())
                               : QTextLine();
    // With no layout or no valid laid-out line, the whole block minus its closing break stands in
    // for the line.
    const int first = line.isValid() ? block.position() + line.textStart() : block.position();
    const int last = line.isValid() ? first + line.textLength() : block.position() + block.length() - 1;
    *start = toldPosition(first);
    // The break after a line belongs to it, as a screen reader expects.
    *end = toldPosition(last) + (last < block.position() + block.length() - 1 ? 0 : 1);
  }
  *end = std::min(*end, characterCount());
}

QString RulesText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                int* endOffset) const {
  if (boundaryType != QAccessible::LineBoundary)
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
  // Only line boundaries are handled here. The offset is clamped to the last character, so a query
  // at the very end returns the last line and an empty text gives offset 0.
  lineAt(std::clamp(offset, 0, std::max(0, characterCount() - 1)), startOffset, endOffset);
  return text(*startOffset, *endOffset);
}

QString RulesText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                    int* endOffset) const {
  if (boundaryType != QAccessible::LineBoundary)
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
  return lineBeside(offset, false, startOffset, endOffset);
}

QString RulesText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                   int* endOffset) const {
  if (boundaryType != QAccessible::LineBoundary)
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
  return lineBeside(offset, true, startOffset, endOffset);
}

QString RulesText::lineBeside(int offset, bool after, int* startOffset, int* endOffset) const {
  int start = 0;
  int end = 0;
  lineAt(std::clamp(offset, 0, std::max(0, characterCount() - 1)), &start, &end);
  // A line ending at characterCount is the last one, and a line starting at 0 is the first.
  if (after ? end >= characterCount() : start == 0) {
    // Nothing beyond the page's first or last line.
    *startOffset = *endOffset = after ? characterCount() : 0;
    return {};
  }
  // The neighbour is the line at one past this line's end, or at one before its start; both are
  // told offsets.
  return textAtOffset(after ? end : start - 1, QAccessible::LineBoundary, startOffset, endOffset);
}

// Counted on the told text, so each picture counts as the length of its name.
int RulesText::characterCount() const { return static_cast<int>(told().size()); }

QRect RulesText::characterRect(int offset) const {
  QTextCursor cursor(page()->document());
  cursor.setPosition(pagePosition(offset));
  const QRect caret = page()->cursorRect(cursor);
  const QPoint corner = page()->viewport()->mapToGlobal(caret.topLeft());
  // There is no per-character box: the rectangle starts at the caret's top-left in global
  // coordinates, is as tall as the caret, and is half as wide, at least one pixel.
  return {corner, QSize(std::max(1, caret.height() / 2), caret.height())};
}

// Maps the global point into the viewport, takes the nearest cursor position there and converts it
// to a told offset.
int RulesText::offsetAtPoint(const QPoint& point) const {
  return toldPosition(page()->cursorForPosition(page()->viewport()->mapFromGlobal(point)).position());
}

void RulesText::scrollToSubstring(int startIndex, int endIndex) {
  QTextCursor cursor(page()->document());
  cursor.setPosition(pagePosition(endIndex));
  // The end is shown first and then the start, so the start stays visible when the range is taller
  // than the view. The caret ends at the start, replacing any selection the user had.
  page()->setTextCursor(cursor);
  page()->ensureCursorVisible();
  cursor.setPosition(pagePosition(startIndex));
  page()->setTextCursor(cursor);
  page()->ensureCursorVisible();
}

QString RulesText::attributes(int offset, int* startOffset, int* endOffset) const {
  // No text attributes are reported: every offset falls in one run covering the whole text.
  Q_UNUSED(offset);
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

}  // namespace ayaboshi::ui
