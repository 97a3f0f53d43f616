// The window's own record path, through the port: the record lands in the folder the game
// was started in by that folder's descriptor, whatever its name, and a folder removed while
// the game runs is named as the reason in the box.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <string>

#include "box_answerer.h"
#include "hand_clock_rig.h"
#include "results_file.h"

using namespace ayaboshi;
using namespace ayaboshi::ui;

namespace {

std::string readAll(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Plays the last play of a game on the rig; returns the texts of the boxes it opened.
QStringList playToTheGameOver(HandClockRig& rig) {
  rig.game().mutableState().playsLeft = 0;  // this play ends the game
  QStringList texts;
  BoxAnswerer boxes(QMessageBox::Ok, [&](QMessageBox& box) { texts << box.text(); });
  QTest::mouseClick(rig.window.widget(Widget::StartButton), Qt::LeftButton);
  rig.pass(1500);
  QTest::mouseClick(rig.window.widget(Widget::ChangeButton), Qt::LeftButton);
  for (int i = 0; i < 100 && !rig.game().scheduler().enabled(TimerId::FinalBonusRevealTimer); ++i)
    rig.pass(100);
  for (int i = 0; i < 20; ++i) QTest::qWait(10);  // the last box is answered
  return texts;
}

}  // namespace

class ResultsFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    base_ = dir_.path().toStdString();
    QVERIFY(::chdir(base_.c_str()) == 0);
  }
  void cleanup() { QVERIFY(::chdir(base_.c_str()) == 0); }

  // A Shift_JIS folder name, as archives made on Japanese Windows unpack: not UTF-8.
  void aFolderNameThatIsNotUtf8() {
    const std::string folder = base_ + "/\x83\x51\x81\x5b\x83\x80";  // ゲーム in Shift_JIS
    QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
    QVERIFY(::chdir(folder.c_str()) == 0);
    HandClockRig rig;
    const QStringList texts = playToTheGameOver(rig);
    QCOMPARE(texts, QStringList{QStringLiteral("おわりです")});
    const RecordCheck record = checkRecord(readAll(folder + "/kekka.txt"));
    QVERIFY2(record.valid, record.reason.c_str());
    QCOMPARE(record.tag, 'B');
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // Qt cannot name it to remove it
  }

  // The working folder deleted while the game runs: the box says so, and no record goes
  // anywhere else (before, it went to /kekka.txt).
  void theFolderRemovedWhileTheGameRuns() {
    const std::string folder = base_ + "/game";
    QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
    QVERIFY(::chdir(folder.c_str()) == 0);
    struct stat rootRecord {};
    const bool rootRecordBefore = ::stat("/kekka.txt", &rootRecord) == 0;
    HandClockRig rig;
    QVERIFY(::rmdir(folder.c_str()) == 0);
    const QStringList texts = playToTheGameOver(rig);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("おわりです"));
    QVERIFY2(texts[1].contains(QStringLiteral("kekka.txt")), qPrintable(texts[1]));
    QVERIFY2(texts[1].contains(QStringLiteral("フォルダーがなくなっています")), qPrintable(texts[1]));
    QCOMPARE(::stat("/kekka.txt", &rootRecord) == 0, rootRecordBefore);
  }

 private:
  QTemporaryDir dir_;
  std::string base_;
};

QTEST_MAIN(ResultsFolderTest)
#include "ui_results_folder_test.moc"
