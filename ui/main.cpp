#include <QApplication>

#include "command_line.h"
#include "extra_windows.h"
#include "main_window.h"

int main(int argc, char** argv) {
  if (const auto status = ayaboshi::ui::answerBeforeApplication(argc, argv)) return *status;
  QApplication app(argc, argv);
  if (const auto status = ayaboshi::ui::refuseLeftoverArguments()) return *status;
  ayaboshi::ui::setUpApplication();
  ayaboshi::ui::MainWindow window;
  new ayaboshi::ui::ExtraWindows(window);  // owned by the window; its windows come when asked for
  window.show();
  return QApplication::exec();
}
