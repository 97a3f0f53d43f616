#include <QApplication>

#include "main_window.h"
#include "picture_box.h"
#include "widget_factory.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ayaboshi"));
  QApplication::setWindowIcon(ayaboshi::ui::applicationIcon());
  // The menu, the message boxes and 閉じる in the game's Japanese Gothic too, at the system's size.
  QApplication::setFont(ayaboshi::ui::layoutFont(0));
  ayaboshi::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
