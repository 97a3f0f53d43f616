#include "stats_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "accessibility.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

// Rich text of a plain text that wraps to the label's width: lines kept, and a long path
// allowed to break after each folder.
QString wrapped(const QString& plain) {
  return plain.toHtmlEscaped()
      .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
      .replace(QLatin1Char('/'), QStringLiteral("/&#8203;"));
}

// A label that wraps its text to the window's width and never widens the window.
QLabel* wrappingLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setMinimumWidth(1);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// Cells that cut a long text at its end rather than in its middle.
class ElidedAtTheEnd : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
  }
};

}  // namespace

StatsWindow::StatsWindow(HistoryKeeper& history, QWidget* owner)
    : QWidget(owner, Qt::Window),
      history_(history),
      lastGame_(wrappingLabel(this, QStringLiteral("lastGame"))),
      summary_(wrappingLabel(this, QStringLiteral("summary"))),
      note_(wrappingLabel(this, QStringLiteral("historyNote"))),
      chart_(new ScoreChart(this)),
      tables_(new QTabWidget(this)),
      table_(new QTableView(this)),
      model_(new HistoryTableModel(history, this)),
      bestTable_(new QTableView(this)),
      bestModel_(new BestGamesModel(this)),
      exportNote_(wrappingLabel(this, QStringLiteral("exportNote"))) {
  setAccessibleRole(this, QAccessible::Dialog);
  // Read with the window as one text (its description), not a second time line by line.
  setAccessibleRole(lastGame_, QAccessible::Paragraph);
  setAccessibleRole(summary_, QAccessible::Paragraph);
  setObjectName(QStringLiteral("statsWindow"));
  setWindowTitle(QStringLiteral("成績 — ") + toQString(kAppTitle));
  note_->hide();
  table_->setModel(model_);
  bestTable_->setModel(bestModel_);
  for (QTableView* view : {table_, bestTable_}) {
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideMiddle);  // a record not written keeps both its ends
    // A hand's name reads from its start: cut at its end, whole in its tooltip.
    view->setItemDelegateForColumn(HistoryTableModel::BestHand, new ElidedAtTheEnd(view));
    view->horizontalHeader()->setStretchLastSection(true);
  }
  // A click on a column's header orders every game by it; newest first until then. The file is
  // read in that order, so the table starts again at its top.
  table_->horizontalHeader()->setSortIndicator(HistoryTableModel::Ended, Qt::DescendingOrder);
  table_->setSortingEnabled(true);
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, table_, &QTableView::scrollToTop);
  // Another program's games: the count the rows stand in is read again with the figures.
  connect(model_, &HistoryTableModel::outOfDate, this, [this] {
    if (readsUnderway_ == 0) refresh();
  });
  sizeColumns();
  tables_->setObjectName(QStringLiteral("statsTables"));
  tables_->addTab(table_, QStringLiteral("すべてのゲーム"));
  tables_->addTab(bestTable_, QStringLiteral("ベスト %1").arg(kBestGames));
  // Enter or a double click on a game's row, or the button, looks back on the game.
  connect(table_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { review(*model_, index.row()); });
  connect(bestTable_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { review(*bestModel_, index.row()); });
  auto* reviewButton = new QPushButton(QStringLiteral("振り返り"), this);
  reviewButton->setObjectName(QStringLiteral("statsReview"));
  reviewButton->setToolTip(
      QStringLiteral("選んだゲームをプレイごとに振り返ります（Enter・ダブルクリックでも）"));
  connect(reviewButton, &QPushButton::clicked, this, &StatsWindow::reviewCurrentGame);
  auto* withoutPractice = new QCheckBox(QStringLiteral("練習のゲームを除く"), this);
  withoutPractice->setObjectName(QStringLiteral("statsWithoutPractice"));
  withoutPractice->setToolTip(
      QStringLiteral("練習（損なホールドを知らせる）を入れて遊んだゲームを、数字と表から除きます"));
  connect(withoutPractice, &QCheckBox::toggled, this, [this](bool without) {
    model_->setWithoutPractice(without);
    refresh();
  });
  auto* learnButton = new QPushButton(QStringLiteral("ミスから学ぶ（最近の 20 ゲーム）"), this);
  learnButton->setObjectName(QStringLiteral("statsLearn"));
  learnButton->setToolTip(QStringLiteral("最近の 20 ゲームで一番損をしたプレイを、答えを見ずに選び直します"));
  connect(learnButton, &QPushButton::clicked, this, &StatsWindow::learnRecentWanted);
  auto* exportButton = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
  exportButton->setObjectName(QStringLiteral("exportCsv"));
  connect(exportButton, &QPushButton::clicked, this, &StatsWindow::exportCsv);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lastGame_);
  layout->addWidget(summary_);
  layout->addWidget(note_);
  layout->addWidget(chart_, 1);
  layout->addWidget(tables_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(exportNote_, 1);
  buttons->addWidget(withoutPractice);
  buttons->addWidget(reviewButton);
  buttons->addWidget(learnButton);
  buttons->addWidget(exportButton);
  layout->addLayout(buttons);
  resize(1120, 720);  // the table whole, with room for the longest hand names
  connect(&history_, &HistoryKeeper::overviewRead, this, &StatsWindow::showOverview);
  // Games that land while the window is open are read with the rest, once for all that
  // landed together: every figure comes from the file, never added up beside it.
  connect(&history_, &HistoryKeeper::saved, this, [this] {
    waiting_ = history_.waiting();  // fewer games waiting
    if (isVisible()) {
      refresh();
    } else if (shownOnce_) {
      showTotals();
    }
  });
  connect(&history_, &HistoryKeeper::exported, this,
          [this](const QString& file, bool ok, const QString& why) {
            if (ok) {
              exportNote_->setText(wrapped(QStringLiteral("CSV を書き出しました：%1").arg(file)));
              return;
            }
            exportNote_->clear();
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 に書き出せませんでした。\n%2").arg(file, why));
          });
  refresh();
}

void StatsWindow::sizeColumns() {
  // Wide enough for the widest a game can write there, fixed once: rows fetched or added later
  // never change them, and the best hand, last, takes the rest of the width.
  const QFontMetrics body(table_->font());
  const QFontMetrics head(table_->horizontalHeader()->font());
  const int padding = body.horizontalAdvance(QLatin1Char('0')) * 3 / 2;
  for (int c = 0; c < HistoryTableModel::BestHand; ++c) {
    const QString header = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int width =
        std::max(body.horizontalAdvance(HistoryTableModel::widest(HistoryTableModel::Column(c))),
                 head.horizontalAdvance(header)) +
        padding;
    for (QTableView* view : {table_, bestTable_}) view->setColumnWidth(c, width);
  }
}

void StatsWindow::refresh() {
  ++readsUnderway_;
  if (!shownOnce_) lastGame_->setText(QStringLiteral("成績を読んでいます…"));
  history_.readOverview(chart_->columnsWanted(), HistoryTableModel::kPage, model_->order().withoutPractice);
}

void StatsWindow::tell(const QString& problem) {
  if (problem == unreadable_) return;  // the window says it already
  noted_ = problem;
  note_->setText(wrapped(problem));
  note_->setVisible(!problem.isEmpty());
  refresh();  // a file moved aside: what shows now is the fresh one
}

void StatsWindow::showOverview(const HistoryRead& read) {
  readsUnderway_ = std::max(0, readsUnderway_ - 1);
  if (readsUnderway_ > 0) return;  // a later read is on its way
  shownOnce_ = true;
  waiting_ = read.waiting;
  unreadable_.clear();
  if (!read.overview && read.busy) {
    lastGame_->setText(
        QStringLiteral("成績のファイルを他のプログラムが使っています。空きしだい記録し、ここに出します。"));
  } else if (!read.overview) {
    unreadable_ = read.problem;
    lastGame_->setText(wrapped(QStringLiteral("成績を読めません。\n%1").arg(read.problem)));
    // Said here now: the note would say it a second time.
    if (noted_ == unreadable_) note_->hide();
  }
  const HistoryOverview overview = read.overview.value_or(HistoryOverview{});
  figures_ = overview.figures;
  model_->reset(figures_.games, overview.newest);
  bestModel_->setGames(figures_.bestGames);
  chart_->setFigures(figures_);
  if (read.overview) {
    if (overview.newest.isEmpty()) {
      lastGame_->setText(QStringLiteral("まだ記録がありません。ゲームが終わるたびに、ここに残ります。"));
    } else {
      showLastGame(overview.newest.first());
    }
  }
  showTotals();
}

void StatsWindow::showLastGame(const HistoryRow& last) {
  const QString judged =
      last.judged ? QStringLiteral("<br>腕 <b>%1</b>　運 <b>%2</b>　正解率 <b>%3</b>（%4 回中 %5 回）")
                        .arg(skillText(last), luckText(last), accuracyText(last))
                        .arg(last.judged->plays)
                        .arg(last.judged->bestHolds)
                  : QStringLiteral("<br>腕・運・正解率：—（記録していないゲーム）");
  if (last.summaryKnown()) {
    lastGame_->setText(
        QStringLiteral(
            "<span style=\"font-size:large\">前回のゲーム：得点 <b>%1</b> ＋ 最終ボーナス <b>%2</b>"
            " ＝ <b>%3</b></span>（%4）%5%6")
            .arg(number(last.score), number(last.finalBonus), number(last.total()),
                 recordText(last).toHtmlEscaped(),
                 last.practice == true ? QStringLiteral("（練習）") : QString(), judged));
  } else {
    lastGame_->setText(
        QStringLiteral("前回のゲーム：得点は分かりません。ゲームの報告の前にプログラムが終わりました（%1）")
            .arg(recordText(last).toHtmlEscaped()));
  }
}

void StatsWindow::showTotals() {
  QStringList parts;
  for (const auto& [name, value] : figureLines(figures_))
    parts << QStringLiteral("%1 <b>%2</b>").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
  QString summary = parts.join(QStringLiteral("　"));
  if (model_->order().withoutPractice) summary = QStringLiteral("練習のゲームを除く：") + summary;
  if (waiting_ > 0) {
    summary +=
        QStringLiteral("<br>保存待ち <b>%1</b> ゲーム：成績のファイルが空きしだい記録します。").arg(waiting_);
  }
  summary_->setText(summary);
  describe();
}

void StatsWindow::describe() {
  // Read as the window opens, and told when it comes after: the figures arrive from the
  // history's thread.
  const QString words = plainWords(lastGame_->text()) + QStringLiteral("。") + plainWords(summary_->text());
  setAccessibleDescription(words);
  // Read as the window opens when it is there by then; told when it comes later.
  if (!isActiveWindow()) return;
  if (Announcer* announcer = announcerOf(this))
    announcer->say(QStringLiteral("成績：") + words, QStringLiteral("stats"));
}

void StatsWindow::reviewCurrentGame() {
  if (tables_->currentWidget() == bestTable_) {
    review(*bestModel_, bestTable_->currentIndex().row());
  } else {
    review(*model_, table_->currentIndex().row());
  }
}

void StatsWindow::review(const GameTableModel& model, int row) {
  const HistoryRow* game = row >= 0 ? model.gameAt(row) : nullptr;
  if (game == nullptr || game->id == 0) return;
  emit reviewWanted(game->id,
                    QStringLiteral("%1 のゲーム")
                        .arg(game->endedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
}

void StatsWindow::exportCsv() {
  const QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("成績を CSV に書き出す"),
                                   QStringLiteral("ayaboshi-history.csv"), QStringLiteral("CSV (*.csv)"));
  if (!file.isEmpty()) exportTo(file);
}

void StatsWindow::exportTo(const QString& file) {
  exportNote_->setText(QStringLiteral("書き出しています…"));
  history_.exportCsv(file);
}

}  // namespace ayaboshi::ui
