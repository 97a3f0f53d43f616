// What both window benchmark programs measure the same way: the start-up stamp handed over
// by the script, the first frame on screen, CPU and wake-ups from getrusage, and key/value output.
#pragma once

#include <sys/resource.h>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace bench {

inline int64_t realtimeMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// bash's $EPOCHREALTIME ("seconds.micros"), taken just before exec: exact to the microsecond,
// which a double of epoch seconds is not.
inline int64_t parseEpochMicros(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  int64_t micros = parts.value(0).toLongLong() * 1000000;
  if (parts.size() > 1) micros += parts[1].leftJustified(6, QLatin1Char('0')).left(6).toLongLong();
  return micros;
}

struct Usage {
  double cpuMs = 0;  // user + system, every thread
  long wakeups = 0;  // voluntary context switches: how often the process slept and woke
  long maxRssKb = 0;
};

inline Usage usage() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  Usage u;
  u.cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
            (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
  u.wakeups = ru.ru_nvcsw;
  u.maxRssKb = ru.ru_maxrss;
  return u;
}

inline void print(const char* key, double value) {
  std::printf("%s %.3f\n", key, value);
  std::fflush(stdout);
}

// Options shared by both programs: --t0 EPOCHREALTIME, --idle SECONDS, --first-frame (quit
// once the first frame is out: start-up alone, for profiling).
struct Options {
  int64_t t0Micros = 0;
  int idleSeconds = 10;
  bool firstFrameOnly = false;
  QStringList rest;
};

inline Options parseOptions(const QStringList& args) {
  Options o;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--t0") && i + 1 < args.size()) {
      o.t0Micros = parseEpochMicros(args[++i]);
    } else if (args[i] == QLatin1String("--first-frame")) {
      o.firstFrameOnly = true;
    } else if (args[i] == QLatin1String("--idle") && i + 1 < args.size()) {
      o.idleSeconds = args[++i].toInt();
    } else {
      o.rest << args[i];
    }
  }
  return o;
}

// Calls `done` once the window's first frame is painted and flushed: a zero timer posted from
// the first paint event runs only after the whole repaint pass.
class FirstFrame : public QObject {
 public:
  FirstFrame(QWidget* window, std::function<void()> done) : window_(window), done_(std::move(done)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && object->isWidgetType() &&
        static_cast<QWidget*>(object)->window() == window_) {
      seen_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { done_(); });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> done_;
  bool seen_ = false;
};

// First frame, then a quiet second, then `idleSeconds` of the window left alone; prints
// startup_ms, idle_cpu_ms, idle_wakeups and rss_kb, then calls `next`.
class StartAndIdle : public QObject {
 public:
  StartAndIdle(QWidget* window, const Options& options, std::function<void()> next)
      : options_(options), next_(std::move(next)), firstFrame_(window, [this] { framed(); }) {}

 private:
  void framed() {
    if (options_.t0Micros > 0) print("startup_ms", (realtimeMicros() - options_.t0Micros) / 1000.0);
    print("startup_cpu_ms", usage().cpuMs);  // the same work, less what other processes took
    if (options_.firstFrameOnly) {
      QCoreApplication::quit();
      return;
    }
    QTimer::singleShot(1000, this, [this] {
      before_ = usage();
      QTimer::singleShot(options_.idleSeconds * 1000, this, [this] { idled(); });
    });
  }
  void idled() {
    const Usage after = usage();
    print("idle_cpu_ms", after.cpuMs - before_.cpuMs);
    print("idle_wakeups", static_cast<double>(after.wakeups - before_.wakeups));
    print("rss_kb", static_cast<double>(after.maxRssKb));
    next_();
  }

  Options options_;
  std::function<void()> next_;
  FirstFrame firstFrame_;
  Usage before_;
};

}  // namespace bench
