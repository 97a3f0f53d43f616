// The floor the game window is measured against: a bare Qt Widgets window of the game's size
// (764 × 564 client area under a one-command menu bar) with one label, painted once, then idle.
// Afterwards nine option buttons light in turn every 20 ms, the least a roulette can cost.
// Options: --t0 EPOCHREALTIME  --idle SECONDS  --first-frame
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <memory>

#include "probe_common.h"

namespace {

constexpr int kLights = 9;

class Roulette : public QObject {
 public:
  Roulette(QWidget* client, int durationMs) : durationMs_(durationMs) {
    for (int i = 0; i < kLights; ++i) {
      auto* light = new QRadioButton(client);
      light->setAutoExclusive(false);
      light->setGeometry(104 + 56 * i, 184, 25, 25);
      light->show();
      lights_[static_cast<std::size_t>(i)] = light;
    }
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
  }

  void start() {
    before_ = bench::usage();
    clock_.start();
    timer_.start();
  }

 private:
  void step() {
    lights_[static_cast<std::size_t>(position_)]->setChecked(false);
    position_ = (position_ + 1) % kLights;
    lights_[static_cast<std::size_t>(position_)]->setChecked(true);
    if (clock_.elapsed() < durationMs_) return;
    timer_.stop();
    const bench::Usage after = bench::usage();
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    bench::print("roulette_cpu_pct", (after.cpuMs - before_.cpuMs) / 10.0 / seconds);
    bench::print("roulette_wakeups_per_s", static_cast<double>(after.wakeups - before_.wakeups) / seconds);
    QCoreApplication::quit();
  }

  int durationMs_;
  std::array<QRadioButton*, kLights> lights_{};
  QTimer timer_;
  QElapsedTimer clock_;
  bench::Usage before_;
  int position_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bench::Options options = bench::parseOptions(QCoreApplication::arguments());

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("綾星カードゲーム"));
  window.menuBar()->addAction(QStringLiteral("終了"));
  auto* client = new QWidget(&window);
  client->setFixedSize(764, 564);
  window.setCentralWidget(client);
  auto* label = new QLabel(QStringLiteral("綾星カードゲーム"), client);
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setPointSizeF(21.75);
  label->setFont(font);
  label->move(72, 440);

  std::unique_ptr<Roulette> roulette;
  bench::StartAndIdle phases(&window, options, [&] {
    roulette = std::make_unique<Roulette>(client, 1500);
    roulette->start();
  });
  window.show();
  return QApplication::exec();
}
