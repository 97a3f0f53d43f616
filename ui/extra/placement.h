// Where the player's extra windows go: wholly on the screen that holds the main window, the
// small ones beside it. Rectangles are frames, title bar included: a window manager's frame
// that runs off the screen hides the window as surely as its client area would.
#pragma once

#include <QRect>

class QWidget;

namespace ayaboshi::ui {

// `frame` moved, and shrunk where it is larger, to lie wholly in `area`.
QRect keptWithin(const QRect& frame, const QRect& area);

// A frame of `size` beside `owner`, wholly in `area`: to the right of it just under its title
// bar, else to its left, below or above it; where none fits, the one of those places, pushed
// into the area, that covers least of what shows of the owner.
QRect besideFrame(const QRect& owner, QSize size, const QRect& area);

// Puts `window` beside `owner` on the owner's screen; again once the window manager has framed
// it, if its frame is not the one guessed.
void placeBeside(QWidget& window, const QWidget& owner);

// Keeps `window` wholly on the owner's screen, moved and shrunk as little as needed; a window
// never shown yet goes over the middle of the owner.
void keepOnOwnersScreen(QWidget& window, const QWidget& owner);

}  // namespace ayaboshi::ui
