// Puts a window's frame, not its client area, in the screen's top-left corner, whatever the
// window manager's decoration measures. Until the window is mapped nobody knows that frame,
// so the place is asked for again once the frame is there.
#pragma once

class QWidget;

namespace ayaboshi::ui {

void placeFrameAtTopLeft(QWidget& window);

}  // namespace ayaboshi::ui
