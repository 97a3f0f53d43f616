// ayaboshi-prerender ART-FOLDER OUT-FOLDER: draws, at build time, every picture that the
// window's picture boxes can show before the first deal (the card backs and the rate plates),
// at their boxes' sizes and at each common screen scale, as bare pixels the game embeds. Drawing
// them from SVG at start-up, text and all, cost more than the rest of the first frame's art,
// and even unpacking a PNG of them cost 5 % of the first frame.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <cstdio>

#include "layout.h"
#include "rules.h"
#include "svg_picture.h"

namespace {

using namespace ayaboshi;

// Every picture of the bank a box starts with: the rate box changes plate at START.
QList<Picture> bankOf(Picture first) {
  QList<Picture> pictures;
  if (first.bank == Picture::Bank::Rate) {
    for (std::size_t i = 0; i < kRateBands.size(); ++i)
      pictures.append(Picture::rate(static_cast<int16_t>(i)));
  } else {
    pictures.append(first);
  }
  return pictures;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) {
    std::fputs("usage: ayaboshi-prerender ART-FOLDER OUT-FOLDER\n", stderr);
    return 2;
  }
  const QDir art(args[1]);
  const QDir out(args[2]);
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "ayaboshi-prerender: cannot make %s\n", qPrintable(out.path()));
    return 1;
  }
  // The families the rate plates' lettering asks for, first to last.
  const bool lettered = QFontDatabase::hasFamily(QStringLiteral("IPAPGothic")) ||
                        QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"));
  if (!lettered)
    std::fputs("ayaboshi-prerender: no Japanese font; the window will draw the pictures\n", stderr);
  QSet<QString> written;
  for (std::size_t i = 0; i < kWidgetCount; ++i) {
    const WidgetInfo& info = kWidgets[i];
    // Faces are drawn as they are dealt; only what the first frame can show is drawn here.
    if (info.kind != WidgetKind::Picture || !info.visible || info.picture.bank == Picture::Bank::Face)
      continue;
    const ui::PixelRect box = ui::pixels(ui::kLayout[i].box);
    for (const Picture picture : bankOf(info.picture)) {
      QSvgRenderer svg(art.filePath(ui::artFile(picture)));
      svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
      if (!svg.isValid()) {
        std::fprintf(stderr, "ayaboshi-prerender: cannot read %s\n", qPrintable(ui::artFile(picture)));
        return 1;
      }
      for (const int scale : ui::kPrerenderedScales) {
        const QString name = ui::prerenderedFile(picture, scale);
        if (written.contains(name)) {
          // Two boxes of different sizes would need two images under one name.
          continue;
        }
        // Without the lettering's font here, an empty file: the window then draws the picture
        // from its SVG with the fonts of the machine it runs on.
        const QImage image = lettered ? ui::renderSvg(svg, QSize(box.width, box.height) * scale) : QImage();
        QSaveFile file(out.filePath(name));
        const auto bytes = static_cast<qint64>(image.sizeInBytes());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes || !file.commit()) {
          std::fprintf(stderr, "ayaboshi-prerender: cannot write %s\n", qPrintable(out.filePath(name)));
          return 1;
        }
        written.insert(name);
      }
    }
  }
  return 0;
}
