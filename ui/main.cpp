#include <QApplication>

#include "main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ayaboshi::ui::setUpApplication();
  ayaboshi::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
