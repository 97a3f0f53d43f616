// Drawing the game's SVG art into images. The window draws a picture the first time a box
// shows it at a size; the build draws the pictures of the first frame ahead, at the common
// screen scales (ayaboshi-prerender), so that starting the game only copies them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QSvgRenderer>
#include <array>

#include "widgets.h"

namespace ayaboshi::ui {

// The whole picture stretched over an image of `devicePixels`.
QImage renderSvg(QSvgRenderer& svg, QSize devicePixels);

// The picture's SVG inside the art folder: "cards/face07.svg", "cards/back.svg", "rates/rate2.svg".
QString artFile(Picture picture);

// Screen scales the build draws ahead; other scales draw from the SVG.
inline constexpr std::array<int, 2> kPrerenderedScales{1, 2};
// The image the build draws for a picture at a scale, as the resources hold it: "rate2@2x.rgba",
// the bare pixels of an ARGB32-premultiplied image in this machine's byte order, row after row.
// Not a compressed format: the window uses the pixels where the resource lies, undecoded.
QString prerenderedFile(Picture picture, int scale);
inline constexpr QImage::Format kPrerenderedFormat = QImage::Format_ARGB32_Premultiplied;

}  // namespace ayaboshi::ui
