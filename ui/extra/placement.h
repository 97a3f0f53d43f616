// Where the player's extra windows go: wholly on the screen that holds the main window, the
// ones that open by themselves beside it, clear of its table and of each other. Rectangles are frames, title
// bar included: a window manager's frame that runs off the screen hides the window as surely as its client
// area would.
#pragma once

#include <QList>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace ayaboshi::ui {

// `frame` moved, and shrunk where it is larger, to lie wholly in `area`.
QRect keptWithin(const QRect& frame, const QRect& area);

// A frame of `size` beside `owner`, wholly in `area`: to the right of it just under its title
// bar, else to its left, below or above it; where none fits, the one of those places, pushed
// into the area, that covers least of what shows of the owner and of `taken`.
QRect besideFrame(const QRect& owner, QSize size, const QRect& area, const QList<QRect>& taken = {});

// The place for a frame of `size` that lies wholly in `area` and overlaps neither `owner` nor
// any of `taken`: at the first side of the owner, in besideFrame's order, that has such a
// place, the one nearest to where besideFrame puts it there. None where the area has no room.
std::optional<QRect> freeFrameBeside(const QRect& owner, QSize size, const QRect& area,
                                     const QList<QRect>& taken);

// How wide a frame can be and still have room at a side of `owner` in `area`.
int roomBeside(const QRect& owner, const QRect& area);

// Puts `window` beside `owner` on the owner's screen, clear of the owner and of the owner's
// other windows that show; again once the window manager has framed it, if its frame is not
// the one guessed. Where the screen has no such room for it, `narrowTo` (if given) is asked to
// make the window as narrow as the room at a side, and where there is still none it goes where
// it covers least of the others.
void placeBeside(QWidget& window, const QWidget& owner, const std::function<void(int width)>& narrowTo = {});

// Lays `window` out `width` wide, its labels' lines wrapped and as tall as that makes it; at
// its own size, on one line a label, for width <= 0.
void fitToWidth(QWidget& window, int width);

// Keeps `window` wholly on the owner's screen, moved and shrunk as little as needed; a window
// never shown yet goes over the middle of the owner.
void keepOnOwnersScreen(QWidget& window, const QWidget& owner);

}  // namespace ayaboshi::ui
