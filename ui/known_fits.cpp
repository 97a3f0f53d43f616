// ayaboshi-fits OUT-FILE: shows the main window as the game starts it, on the offscreen
// platform, and writes the fits of the captions that its first frame shrinks (KnownFits), for
// the game to embed. Without the Japanese font here, the fits are those of the font at hand; a
// game that draws with another font finds their widths differ and fits from scratch.
#include <QApplication>
#include <QSaveFile>
#include <cstdio>

#include "fit_label.h"
#include "main_window.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

template <typename Fitted>
void collect(const MainWindow& window, KnownFits& fits) {
  for (const Fitted* widget : window.findChildren<Fitted*>()) {
    if (const std::optional<KnownFit> fit = widget->fontFit().known()) fits.add(*fit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 2) {
    std::fputs("usage: ayaboshi-fits OUT-FILE\n", stderr);
    return 2;
  }
  setUpApplication();
  MainWindow window(RandomSource::seeded(1));
  window.show();  // captions are fitted as they come on screen
  QApplication::processEvents();

  KnownFits fits;
  collect<FitLabel>(window, fits);
  collect<FitButton>(window, fits);
  QSaveFile file(args[1]);
  const QByteArray json = fits.toJson();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size() ||
      !file.commit()) {
    std::fprintf(stderr, "ayaboshi-fits: cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
