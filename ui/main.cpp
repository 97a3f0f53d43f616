#include <QApplication>

#include "main_window.h"
#include "picture_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ayaboshi"));
  QApplication::setWindowIcon(ayaboshi::ui::applicationIcon());
  ayaboshi::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
