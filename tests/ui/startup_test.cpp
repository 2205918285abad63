// Start-up and shutdown: the options dialog writing tavo.ini and the value
// read back at the next start, the single-instance guard (a second start
// refused while the first keeps its route, a stale channel removed), a
// missing data file, and the rescaling from MyDPI.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/fare_day.h"
#include "app/settings.h"
#include "engine/records.h"
#include "entry/report.h"
#include "main_window.h"
#include "options_dialog.h"
#include "single_instance.h"
#include "ui_common.h"
#include "ui_test_support.h"

using namespace tavo;
using namespace tavo::ui;
using namespace tavo::ui::test;

namespace {

bool ScreenIs96Dpi() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr && qRound(s->logicalDotsPerInchX()) == 96 && qRound(s->logicalDotsPerInchY()) == 96;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    InstallFontSubstitutes();
    QApplication::setFont(ControlFont());
  }

  void optionsWrittenAndReadAtNextStart() {
    DataDir dir;
    {
      Program p(dir);
      QCOMPARE(p.Start(), -1);
      MainWindow* w = p.main();
      QVERIFY(!CurrentSettings().CursorMoveLikeTQ);
      bool limit2Disabled = false;
      ModalAnswer a([&](QWidget* m) {
        QCOMPARE(m->objectName(), QString("TFormOptions"));
        // Defaults of a missing file: user files shown on, both limits on.
        QVERIFY(Find<QCheckBox>(m, "CbxUseUserFile")->isChecked());
        QVERIFY(Find<QCheckBox>(m, "CbxLimitViaInput2")->isChecked());
        QCOMPARE(Find<QLineEdit>(m, "EdtOutFileName")->text(), QString("tavo_out.txt"));
        KeyTo(Find<QCheckBox>(m, "CbxCursorMoveLikeTQ"), Qt::Key_Space);
        KeyTo(Find<QCheckBox>(m, "CbxLimitViaInput1"), Qt::Key_Space);
        limit2Disabled = !Find<QCheckBox>(m, "CbxLimitViaInput2")->isEnabled();
        Key(Qt::Key_O, Qt::AltModifier);  // OK (&O), pressed after its click animation
        QTRY_VERIFY(!m->isVisible());
      });
      Key(Qt::Key_O, Qt::AltModifier);  // オプション(&O)
      QTRY_VERIFY(a.answered());
      QCOMPARE(a.seen().title, QString::fromUtf8("オプション"));
      QVERIFY(limit2Disabled);
      // Acting at once, and the focus back in the input area.
      QVERIFY(CurrentSettings().CursorMoveLikeTQ);
      QCOMPARE(int(CurrentSettings().LimitViaInput), 0);
      QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
      const QString ini = dir.ReadIni();
      QVERIFY2(ini.contains("CursorMoveLikeTQ=1") && ini.contains("LimitViaInput=0") &&
                   ini.contains("UseUserFile=1") && ini.contains("MyDPI=96"),
               qPrintable(ini));
      // Cancel (Esc) writes nothing.
      ModalAnswer b([](QWidget* m) {
        KeyTo(Find<QCheckBox>(m, "CbxOutputSjis"), Qt::Key_Space);
        KeyTo(Find<QCheckBox>(m, "CbxOutputSjis"), Qt::Key_Escape);
      });
      Key(Qt::Key_O, Qt::AltModifier);
      QTRY_VERIFY(b.answered());
      QCOMPARE(dir.ReadIni(), ini);
      QVERIFY(!CurrentSettings().OutputSjis);
    }
    Program again(dir);
    QCOMPARE(again.Start(), -1);
    QVERIFY(CurrentSettings().CursorMoveLikeTQ);
    QCOMPARE(int(CurrentSettings().LimitViaInput), 0);
  }

  // 運賃適用日: today (the default) or a fixed day, kept in tavo.ini and
  // used by the next calculation; a text that is not a day is refused.
  void fareDateChosenInTheOptions() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    QVERIFY(!FixedFareDay());
    ModalAnswer a([&](QWidget* m) {
      QVERIFY(Find<QCheckBox>(m, "CbxFareDateToday")->isChecked());
      QVERIFY(!Find<QLineEdit>(m, "EdtFareDate")->isEnabled());
      KeyTo(Find<QCheckBox>(m, "CbxFareDateToday"), Qt::Key_Space);
      QVERIFY(Find<QLineEdit>(m, "EdtFareDate")->isEnabled());
      Find<QLineEdit>(m, "EdtFareDate")->setText("2026-03-14");
      Key(Qt::Key_O, Qt::AltModifier);
      QTRY_VERIFY(!m->isVisible());
    });
    Key(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(a.answered());
    QCOMPARE(FixedFareDay().value_or(0), 20260314);
    QVERIFY2(dir.ReadIni().contains("FareDate=2026-03-14"), qPrintable(dir.ReadIni()));
    PriceForFareDay();
    QVERIFY(QString::fromStdString(TariffNote()).contains(QString::fromUtf8("JR東日本 運賃改定")));
    // Today again: the clock's day, the built-in tables.
    FixedFareDay().reset();
    PriceForFareDay();
    QCOMPARE(QString::fromStdString(TariffNote()),
             QString::fromUtf8("[注] 運賃は次の期間の運賃表によります: 2025-04-01～2026-03-13"));
    // Not a day, or a day before the earliest tariff: the dialog says why,
    // stays open with the day to mend, and keeps the day chosen before.
    QString refusal;
    ModalAnswer bad([&](QWidget* m) {
      KeyTo(Find<QCheckBox>(m, "CbxFareDateToday"), Qt::Key_Space);
      Find<QLineEdit>(m, "EdtFareDate")->setText("2025-03-31");
      ModalAnswer box = ModalAnswer::MessageBox([&](QWidget* b) {
        refusal = static_cast<QMessageBox*>(b)->text();
        KeyTo(b, Qt::Key_Return);
      });
      Key(Qt::Key_O, Qt::AltModifier);
      QTRY_VERIFY(box.answered());
      QTRY_VERIFY(m->isVisible());
      QCOMPARE(m->focusWidget(), static_cast<QWidget*>(Find<QLineEdit>(m, "EdtFareDate")));
      KeyTo(Find<QLineEdit>(m, "EdtFareDate"), Qt::Key_Escape);
      QTRY_VERIFY(!m->isVisible());
    });
    Key(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(bad.answered());
    QVERIFY2(refusal.contains(QString::fromUtf8("運賃表がありません")), qPrintable(refusal));
    QVERIFY(!FixedFareDay());
    QVERIFY2(!dir.ReadIni().contains("FareDate=2025-03-31"), qPrintable(dir.ReadIni()));
    QVERIFY(!ChooseFareDay(false, "2026-02-30").ok);
    QVERIFY(!ChooseFareDay(false, "2025-03-31").ok);
    QVERIFY(ChooseFareDay(true, "").ok);
  }

  void secondInstanceRefused() {
    DataDir dir;
    Program p(dir, {}, true);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    Type("toukyou");
    Key(Qt::Key_Return);
    QCOMPARE(Find<QLineEdit>(w, "EdtSS")->text(), QString::fromUtf8("東京"));
    QWidget* focusBefore = Focused();

    // The real program, started as a second copy by the same user.
    ModalAnswer box([](QWidget* m) { KeyTo(m, Qt::Key_Return); }, 30000);
    QProcess second;
    second.setProgram(QString::fromUtf8(TAVO_BIN_DIR) + "tavo");
    second.setArguments({"/R"});
    second.start();
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(box.answered(), 10000);
    QCOMPARE(box.seen().title, QString::fromUtf8("二重起動不可"));
    QCOMPARE(box.seen().text, QString::fromUtf8("二重起動はできません。"));
    Settle();
    // The first copy keeps its route, focus and settings.
    QCOMPARE(Find<QLineEdit>(w, "EdtSS")->text(), QString::fromUtf8("東京"));
    QCOMPARE(Q(CurrentRoute().ssk), QString::fromUtf8("東京"));
    QCOMPARE(Focused(), focusBefore);
    QVERIFY(!CurrentSettings().RemoveHistory);
  }

  void terminateSignalClosesCleanly() {
    DataDir dir;
    // The real program, run from the data directory so that it writes its
    // settings and history there.
    QVERIFY(QFile::copy(QString::fromUtf8(TAVO_BIN_DIR) + "tavo", dir.programPath()));
    QProcess program;
    program.setProgram(dir.programPath());
    program.setArguments({"/R"});  // the history is deleted at exit
    program.start();
    QVERIFY(program.waitForStarted());
    // Running once the station history is open.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.file("TAVOHISW.DAT")), 30000);
    QTest::qWait(200);
    program.terminate();  // SIGTERM
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(dir.ReadIni().contains("Left="), qPrintable(dir.ReadIni()));
    QVERIFY(!QFile::exists(dir.file("TAVOHISW.DAT")));
  }

  void staleChannelIsRemoved() {
    const QString name = SingleInstance::ChannelName("/nowhere/stale-test");
    // A socket file nobody listens on, as a killed copy leaves it.
    const QByteArray path = QDir(QDir::tempPath()).filePath(name).toLocal8Bit();
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

    SingleInstance first(name);
    QVERIFY(!first.NotifyRunning({}, 200));
    QVERIFY(first.Listen());
    // Now a second copy finds the first one.
    QStringList received;
    connect(&first, &SingleInstance::anotherStart, this, [&](const QStringList& a) { received = a; });
    SingleInstance second(name);
    QVERIFY(second.NotifyRunning({"/C", "-K+"}, 2000));
    QTRY_COMPARE(received, QStringList({"/C", "-K+"}));
  }

  void missingDataFile() {
    DataDir empty(false);
    const QString before = QDir::currentPath();
    QDir::setCurrent(empty.path());
    int boxes = 0;
    ModalAnswer box([&](QWidget* m) {
      ++boxes;
      KeyTo(m, Qt::Key_Return);
    });
    Program p(empty);
    const int code = p.Start();
    QDir::setCurrent(before);
    QCOMPARE(code, 1);
    QVERIFY(box.answered());
    QCOMPARE(boxes, 1);
    QCOMPARE(box.seen().title, QString::fromUtf8("データファイルエラー"));
    QVERIFY(box.seen().text.contains("TAVO_SD.CSV"));
    QVERIFY(!empty.HasIni());
    QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(p.main() == nullptr);
  }

  void rescaledFromMyDpi() {
    if (!ScreenIs96Dpi()) QSKIP("the screen is not a 96-dpi screen");
    DataDir dir;
    dir.WriteIni("[General]\nMyDPI=120\nLeft=500\nTop=100\n");
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    QCOMPARE(w->size(), QSize(506, 320));
    QCOMPARE(w->minimumSize(), QSize(506, 320));
    QCOMPARE(w->pos(), QPoint(400, 80));
    auto* calc = Find<QPushButton>(w, "BtnCalc");
    QCOMPARE(calc->geometry(), QRect(109, 269, 64, 19));
    QCOMPARE(w->stationEdit(MainWindow::kDeparture)->font().pixelSize(), 11);  // 14 × 4/5
    QCOMPARE(p.app().optionsDialog()->size(), QSize(339, 288));
  }

  void sameDensityChangesNothing() {
    if (!ScreenIs96Dpi()) QSKIP("the screen is not a 96-dpi screen");
    DataDir dir;
    dir.WriteIni("[General]\nLeft=500\nTop=100\n");
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    QCOMPARE(p.main()->size(), QSize(632, 400));
    QCOMPARE(p.main()->pos(), QPoint(500, 100));
  }
};

TAVO_QTEST_MAIN(StartupTest)
#include "startup_test.moc"
