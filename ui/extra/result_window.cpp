#include "result_window.h"

#include <QCloseEvent>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "accessibility.h"
#include "placement.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

QString placeLine(const HistoryPlaceRead& read) {
  if (const auto& p = read.place) {
    if (p->games == 1) return QStringLiteral("はじめての記録です");
    if (p->newBest()) return QStringLiteral("%1 ゲーム中 1 位：自己ベストです！").arg(number(p->games));
    if (p->place == 1) return QStringLiteral("%1 ゲーム中 1 位（自己ベストと同点）").arg(number(p->games));
    return QStringLiteral("%1 ゲーム中 %2 位").arg(number(p->games), number(p->place));
  }
  if (read.newer) return QStringLiteral("成績のファイルが新しい版のものなので、順位は出せません");
  if (read.busy)
    return QStringLiteral("成績のファイルを他のプログラムが使っているので、順位はまだ出せません");
  return QStringLiteral("成績を読めないので、順位は出せません");
}

QLabel* line(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Read with the window as one text (its description), not line by line a second time.
  setAccessibleRole(label, QAccessible::Paragraph);
  return label;
}

}  // namespace

ResultWindow::ResultWindow(QWidget* owner)
    // Its size is its text's: no maximise button.
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      headline_(line(this, "resultHeadline")),
      total_(line(this, "resultTotal")),
      record_(line(this, "resultRecord")),
      plays_(line(this, "resultPlays")),
      place_(line(this, "resultPlace")),
      judged_(line(this, "resultJudged")),
      reading_(line(this, "resultReading")),
      note_(line(this, "resultNote")),
      buttons_(new QGridLayout) {
  setObjectName(QStringLiteral("resultWindow"));
  setWindowTitle(QStringLiteral("ゲーム結果"));
  setAccessibleRole(this, QAccessible::Dialog);
  QFont big = headline_->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  headline_->setFont(big);
  judged_->setToolTip(
      QStringLiteral("腕：選んだホールドで手放した期待値の合計（一番よいホールドなら 0）\n"
                     "運：実際の点と選んだホールドの期待値の差の合計\n"
                     "正解率：一番よいホールドを選んだ回の割合\n"
                     "くわしくは遊び方（F1）に"));

  auto* review = new QPushButton(QStringLiteral("振り返り (R)"), this);
  learn_ = new QPushButton(QStringLiteral("ミスから学ぶ (L)"), this);
  auto* stats = new QPushButton(QStringLiteral("成績 (F2)"), this);
  auto* rules = new QPushButton(QStringLiteral("遊び方 (F1)"), this);
  auto* next = new QPushButton(QStringLiteral("次のゲーム (S)"), this);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  review->setObjectName(QStringLiteral("resultReview"));
  learn_->setObjectName(QStringLiteral("resultLearn"));
  learn_->setAccessibleName(QStringLiteral("ミスから学ぶ"));
  next->setObjectName(QStringLiteral("resultNext"));
  stats->setObjectName(QStringLiteral("resultStats"));
  rules->setObjectName(QStringLiteral("resultRules"));
  close->setObjectName(QStringLiteral("resultClose"));
  // Narrow, the windows it opens go by their names alone.
  for (const auto& [button, name, key] :
       {std::tuple{review, "振り返り", "R"}, std::tuple{learn_, "学ぶ", "L"}, std::tuple{stats, "成績", "F2"},
        std::tuple{rules, "遊び方", "F1"}}) {
    button->setProperty("wideText", button->text());
    button->setProperty("narrowText", QString::fromUtf8(name));
    button->setToolTip(QStringLiteral("キー：%1").arg(QString::fromLatin1(key)));
  }
  connect(review, &QPushButton::clicked, this, &ResultWindow::reviewWanted);
  connect(learn_, &QPushButton::clicked, this, &ResultWindow::learnWanted);
  connect(stats, &QPushButton::clicked, this, &ResultWindow::statsWanted);
  connect(rules, &QPushButton::clicked, this, &ResultWindow::rulesWanted);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // On to the next game in one step, the way the player came: closed first, so that the keys
  // are the table's again when the deal starts.
  const auto nextGame = [this] {
    QWidget::close();
    emit nextGameWanted();
  };
  connect(next, &QPushButton::clicked, this, nextGame);
  // The keys of the main window work here too, and Enter closes it as it closes the final
  // bonus's window.
  const auto key = [this](QKeySequence sequence, auto slot) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
  };
  key(QKeySequence(Qt::Key_R), &ResultWindow::reviewWanted);
  key(QKeySequence(Qt::Key_L), [this] {
    if (learn_->isEnabled()) emit learnWanted();
  });
  key(QKeySequence(Qt::Key_F2), &ResultWindow::statsWanted);
  key(QKeySequence(Qt::Key_F1), &ResultWindow::rulesWanted);
  connect(new QShortcut(QKeySequence(Qt::Key_S), this), &QShortcut::activated, this, nextGame);
  auto* enter = new QShortcut(this);
  enter->setKeys({Qt::Key_Return, Qt::Key_Enter});
  connect(enter, &QShortcut::activated, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(16, 12, 16, 12);
  for (QLabel* label : {headline_, total_, record_, plays_, place_, judged_, reading_, note_})
    layout->addWidget(label);
  note_->hide();
  layout->addSpacing(8);
  for (QPushButton* button : {review, learn_, stats, rules, next, close})
    buttons_->addWidget(button, 0, buttons_->count());
  layout->addLayout(buttons_);
  narrowTo(0);
  close->setFocus();
}

void ResultWindow::narrowTo(int width) {
  // One row, the windows it opens at the left and the close buttons at the right. Where the
  // window is narrow, two rows: the windows it opens by their names alone (the keys are in
  // their tooltips), then 次のゲーム, ミスから学ぶ and 閉じる.
  QList<QPushButton*> buttons;
  while (QLayoutItem* item = buttons_->takeAt(0)) {
    if (auto* button = qobject_cast<QPushButton*>(item->widget())) buttons << button;
    delete item;
  }
  constexpr int kOpeners = 4;
  const int learnAt = static_cast<int>(buttons.indexOf(learn_));
  const bool narrow = width > 0;
  for (int i = 0; i < buttons.size(); ++i) {
    QPushButton* button = buttons[i];
    const QString text = button->property("wideText").toString();
    if (!text.isEmpty()) button->setText(narrow ? button->property("narrowText").toString() : text);
    // Narrow, as narrow as their words: not the style's least width of a button.
    const QStyle& style = *button->style();
    button->setMinimumWidth(narrow
                                ? button->fontMetrics().horizontalAdvance(button->text()) +
                                      2 * (style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                           style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)) +
                                      4
                                : 0);
    if (!narrow) {
      buttons_->addWidget(button, 0, i < kOpeners ? i : i + 1);
    } else if (button == learn_) {
      // Between 次のゲーム and 閉じる: four names side by side do not fit the narrowest strip.
      buttons_->addWidget(button, 1, 1);
    } else if (i < kOpeners) {
      buttons_->addWidget(button, 0, i > learnAt ? i - 1 : i);
    } else if (i == kOpeners) {
      buttons_->addWidget(button, 1, 0);
    } else {
      buttons_->addWidget(button, 1, kOpeners - 2);
    }
  }
  for (int column = 0; column <= buttons.size(); ++column)
    buttons_->setColumnStretch(column, !narrow && column == kOpeners ? 1 : 0);
  fitToWidth(*this, width);
}

void ResultWindow::setNote(const QString& note) {
  note_->setText(note.isEmpty() ? QString()
                                : QStringLiteral("成績の記録について：\n%1").arg(withPathBreaks(note)));
  note_->setVisible(!note.isEmpty());
  describe();
}

QString ResultWindow::summaryText() const {
  QStringList lines;
  for (const QLabel* label : {headline_, total_, record_, plays_, place_, judged_, reading_, note_}) {
    if (!label->isHidden() && !label->text().isEmpty()) lines << label->text().simplified();
  }
  return lines.join(QStringLiteral("。"));
}

void ResultWindow::describe() { setAccessibleDescription(summaryText()); }

void ResultWindow::setResult(const GameResult& result) {
  const GameSummary& g = result.game;
  const qint64 total = g.total();
  // A game played with the note before costly Changes is told apart from the rest at once.
  headline_->setText(QStringLiteral("合計 %1 点").arg(number(total)) +
                     (result.practice ? QStringLiteral("（練習）") : QString()));
  total_->setText(QStringLiteral("得点 %1 ＋ 最終ボーナス %2 ＝ %3")
                      .arg(number(g.score), number(g.finalBonus), number(total)));
  HistoryRow row = HistoryRow::of(g, {});
  row.recordWritten = result.recordWritten;
  record_->setText(ayaboshi::recordText(row) +
                   (g.record.kind == 'A' ? QStringLiteral("（打ち止め）") : QStringLiteral("（終了）")));
  plays_->setText(QStringLiteral("プレイ %1 回（うちボーナスプレイ %2 回）　最高の役：%3")
                      .arg(number(g.plays), number(g.bonusPlays), handName(g.bestHand)));
  place_->setText(QStringLiteral("順位を調べています…"));
  place_->setToolTip(QString());
  // Only a play not held best can have cost points: without one there is nothing to learn.
  const bool missed = result.judged && result.judged->bestHolds < result.judged->plays;
  learn_->setEnabled(missed);
  learn_->setToolTip(missed ? QStringLiteral("キー：L") : QStringLiteral("損をしたプレイはありません"));
  if (const auto& j = result.judged; j && j->plays > 0) {
    judged_->setText(QStringLiteral("腕 %1　運 %2　正解率 %3（%4 回中 %5 回）")
                         .arg(signedPoints(j->skill), signedPoints(j->luck), accuracyPercent(j->accuracy()),
                              number(j->plays), number(j->bestHolds)));
    // The same figures in one sentence: the points = the best holds' expectation + 腕 + 運.
    reading_->setText(
        QStringLiteral(
            "一番よいホールドなら期待値 %1 点のところ、選んだホールドでは %2 点：その差 %3 点が腕です。\n"
            "実際の点は %4 点：選んだホールドの期待値との差 %5 点が運です。")
            .arg(expectedPoints(j->bestExpectation), expectedPoints(j->bestExpectation + j->skill),
                 signedPoints(j->skill), number(j->points), signedPoints(j->luck)));
    reading_->show();
  } else {
    judged_->setText(QStringLiteral("腕・運・正解率：判定した回がありません"));
    reading_->clear();
    reading_->hide();
  }
  describe();
}

void ResultWindow::setPlace(const HistoryPlaceRead& read) {
  place_->setText(placeLine(read));
  place_->setToolTip(read.place ? QString() : read.problem);
  describe();
}

void ResultWindow::closeEvent(QCloseEvent* event) {
  const bool wasActive = isActiveWindow();
  QWidget::closeEvent(event);
  if (wasActive && parentWidget() != nullptr && parentWidget()->isVisible()) parentWidget()->activateWindow();
}

}  // namespace ayaboshi::ui
