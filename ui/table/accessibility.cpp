#include "accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QVariant>
#include <algorithm>
#include <utility>

#include "picture_box.h"

namespace ayaboshi::ui {

namespace {

const char* const kRoleProperty = "ayaboshiAccessibleRole";
const char* const kRestlessProperty = "ayaboshiRestless";
// Long enough for the roulette's slowest step and a pot's count to go by.
constexpr int kSettleMs = 400;

// A widget told as another role; its name and description are the widget's own, or a
// label's text.
class RoleAccessible : public QAccessibleWidget {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    const QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty()) return own;
    if (const auto* label = qobject_cast<const QLabel*>(widget())) return plainWords(label->text());
    return own;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // A lamp is read, never set.
    if (role() == QAccessible::StaticText) s.readOnly = true;
    return s;
  }
  // A dialog speaks its summary when it opens; a lamp has nothing to press.
  QStringList actionNames() const override {
    return role() == QAccessible::StaticText ? QStringList() : QAccessibleWidget::actionNames();
  }
};

// A picture: an image with words for what it shows. A card is a toggle instead, checked
// while it is held, named by its place and what it shows. Asked each time: a box becomes a
// card after it is made.
class PictureAccessible : public QAccessibleWidget {
 public:
  explicit PictureAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  PictureBox* box() const { return static_cast<PictureBox*>(widget()); }

  QAccessible::Role role() const override {
    return box()->isCard() ? QAccessible::CheckBox : QAccessible::Graphic;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (box()->isCard()) {
      s.checkable = true;
      s.checked = box()->held();
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return box()->spokenName();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    if (!box()->isCard()) return {};
    return {toggleAction(), setFocusAction()};
  }
  void doAction(const QString& action) override {
    if (box()->isCard() && (action == toggleAction() || action == pressAction())) {
      box()->click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Asked once for each class up the hierarchy: answered for the object's own class only.
  if (widget == nullptr || className != QLatin1String(object->metaObject()->className())) return nullptr;
  if (auto* box = qobject_cast<PictureBox*>(widget)) return new PictureAccessible(box);
  if (qobject_cast<Announcer*>(widget) != nullptr)
    return new RoleAccessible(widget, QAccessible::Notification);
  const QVariant role = widget->property(kRoleProperty);
  if (role.isValid()) return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
  return nullptr;
}

// How long a message takes to read, roughly: a screen reader says "notification" first, and
// then some fifteen characters a second. Less than it may take rather than more: news that
// lags behind the table is worse than news cut short.
constexpr qint64 kLeadInMs = 400;
constexpr qint64 kPerCharacterMs = 65;
constexpr qint64 kLongestWaitMs = 3000;
// Changes of the same moment (a hand and its points, the cards of a deal) go out together.
constexpr int kGatherMs = 120;
constexpr qsizetype kKeptMessages = 100;

void filterUpdate(QAccessibleEvent* event);

void forward(QAccessibleEvent* event) {
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&filterUpdate);
}

QList<QPointer<QObject>>& restless() {
  static QList<QPointer<QObject>> objects;
  return objects;
}

void settled() {
  const QList<QPointer<QObject>> objects = std::exchange(restless(), {});
  for (const QPointer<QObject>& object : objects) {
    if (object == nullptr) continue;
    QAccessibleEvent name(object, QAccessible::NameChanged);
    forward(&name);
  }
}

QTimer& settleTimer() {
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, &settled);
    return t;
  }();
  return *timer;
}

// A widget that changes many times a second (the roulette's lights as they run, a pot as it
// counts) tells a screen reader of its changes once it rests: Orca drops the news that comes
// amid a flood of events, the notifications first.
void filterUpdate(QAccessibleEvent* event) {
  QObject* object = event->object();
  const QAccessible::Event type = event->type();
  if (type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) {
    // The widget says where its caret is in its own characters.
    if (const auto* told = dynamic_cast<const RetoldText*>(event->accessibleInterface())) {
      auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
      caret->setCursorPosition(told->toldPosition(caret->cursorPosition()));
      if (type == QAccessible::TextSelectionChanged) {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        selection->setSelection(told->toldPosition(selection->selectionStart()),
                                told->toldPosition(selection->selectionEnd()));
      }
    }
  }
  if (object != nullptr && (type == QAccessible::NameChanged || type == QAccessible::StateChanged) &&
      object->property(kRestlessProperty).toBool()) {
    if (!restless().contains(object)) restless() << object;
    settleTimer().start(kSettleMs);
    return;
  }
  forward(event);
}

}  // namespace

void installAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&interfaceFor);
  QAccessible::installUpdateHandler(&filterUpdate);
}

void markRestless(QWidget* widget) { widget->setProperty(kRestlessProperty, true); }

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(kRoleProperty, static_cast<int>(role));
}

Announcer* announcerOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* found = w->window()->findChild<Announcer*>()) return found;
    w = w->window();
  }
  return nullptr;
}

QString plainWords(const QString& richText) {
  QString text = QTextDocumentFragment::fromHtml(richText).toPlainText();
  // Lines and table cells become pauses.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString words = line.simplified();
    if (!words.isEmpty()) lines << words;
  }
  return lines.join(QStringLiteral("。"));
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  installAccessibility();  // before anything asks what it is
  setObjectName(QStringLiteral("announcer"));
  // Nothing to see or touch: it exists to be shown to screen readers.
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Announcer::flush);
  clock_.start();
}

void Announcer::say(const QString& text, const QString& key) {
  if (text.isEmpty()) return;
  const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Item& item) { return !key.isEmpty() && item.key == key; });
  if (same != waiting_.end()) {
    same->text = text;
  } else {
    waiting_.push_back({key, text});
  }
  if (!timer_.isActive())
    timer_.start(static_cast<int>(std::max<qint64>(kGatherMs, freeAt_ - clock_.elapsed())));
}

void Announcer::interrupt() {
  // The player has moved on, and a screen reader stops reading at a key: what waits goes now.
  freeAt_ = 0;
  if (timer_.isActive()) timer_.start(kGatherMs);
}

void Announcer::withdraw(const QString& key) {
  waiting_.removeIf([&](const Item& item) { return item.key == key; });
}

void Announcer::flush() {
  timer_.stop();
  if (waiting_.isEmpty()) return;
  QStringList parts;
  for (const Item& item : waiting_) parts << item.text;
  waiting_.clear();
  const QString message = parts.join(QStringLiteral("。"));
  setAccessibleName(message);
  // Shown again for each message: the showing is what a screen reader reads.
  hide();
  show();
  freeAt_ = clock_.elapsed() + std::min(kLongestWaitMs, kLeadInMs + kPerCharacterMs * message.size());
  said_ << message;
  if (said_.size() > kKeptMessages) said_.removeFirst();
  emit spoken(message);
}

}  // namespace ayaboshi::ui
