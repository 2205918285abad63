// The automatic-route key of the route grid (F7, 自動) driven by key
// presses on the compiled data set: the shortest route fills the grid, a
// second press offers the cheaper route and fills it when accepted, and
// the rows filled are calculated like rows typed by hand.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "data/station_master.h"
#include "engine/records.h"
#include "main_window.h"
#include "route_grid.h"
#include "ui_common.h"
#include "ui_test_support.h"

using namespace tavo;
using namespace tavo::ui;
using namespace tavo::ui::test;

namespace {

QString Message(QWidget* w) { return Find<QLabel>(w, "LblMsg")->text(); }

// The lines of the route rows, by name.
QStringList Lines() {
  QStringList lines;
  const RouteRecord& r = CurrentRoute();
  for (std::size_t k = 1; k <= static_cast<std::size_t>(kMaxRouteRows) && r.v[k].line != 0; ++k)
    lines << Q(LineNames()[static_cast<std::size_t>(r.v[k].line)]);
  return lines;
}

// 姫路 → 岡山 entered by their exact readings.
void EnterHimejiOkayama(MainWindow* w) {
  Type("himeji");
  Key(Qt::Key_Tab);
  QCOMPARE(Focused(), w->stationEdit(MainWindow::kArrival));
  Type("okayama");
  Key(Qt::Key_Tab);
  QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));
}

}  // namespace

class AutoRouteKeyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    InstallFontSubstitutes();
    QApplication::setFont(ControlFont());
  }

  void shortestThenCheapest() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterHimejiOkayama(w);
    auto* f7 = Find<QPushButton>(w, "BtnF07");
    QCOMPARE(f7->text(), QString::fromUtf8("自動"));
    QVERIFY(f7->isEnabled());

    // The shortest route: by 赤穂線, 85.4 km.
    Key(Qt::Key_F7);
    QCOMPARE(Lines(), QStringList({QString::fromUtf8("山陽線"), QString::fromUtf8("赤穂線"), QString::fromUtf8("山陽線")}));
    QVERIFY2(Message(w).startsWith(QString::fromUtf8("最短経路を入れました (営業キロ 85.4km, 片道 1,690円)")),
             qPrintable(Message(w)));
    QVERIFY2(Message(w).contains(QString::fromUtf8("1,520円")), qPrintable(Message(w)));
    QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));

    // Pressed again: the cheaper route is offered; No keeps the rows.
    {
      ModalAnswer no([](QWidget* m) { KeyTo(m, Qt::Key_Escape); });
      Key(Qt::Key_F7);
      QVERIFY(no.answered());
      QVERIFY2(no.seen().text.contains(QString::fromUtf8("最安経路")), qPrintable(no.seen().text));
    }
    QCOMPARE(Lines().size(), 3);
    // The button does what the key does; Yes takes the cheaper route.
    {
      ModalAnswer yes([](QWidget* m) { KeyTo(m, Qt::Key_Return); });
      QTest::mouseClick(f7, Qt::LeftButton);
      Settle();
      QVERIFY(yes.answered());
    }
    QCOMPARE(Lines(), QStringList({QString::fromUtf8("山陽線")}));
    QVERIFY2(Message(w).startsWith(QString::fromUtf8("最安経路を入れました")), qPrintable(Message(w)));

    // The rows are calculated like rows typed by hand.
    Key(Qt::Key_Return);
    QCOMPARE(p.result.shown, 1);
    QVERIFY2(Q(p.result.text).contains(QString::fromUtf8("1520円")), qPrintable(Q(p.result.text)));
  }

  void noRouteLeavesTheRows() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    // 東京 → 下田 (青い森鉄道, a third-sector line only): no ticket is sold.
    Type("toukyou");
    Key(Qt::Key_Return);
    Type("shimoda");
    Key(Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));
    Key(Qt::Key_F7);
    QVERIFY2(Message(w).startsWith(QString::fromUtf8("再考")), qPrintable(Message(w)));
    QVERIFY(Lines().isEmpty());
  }
};

TAVO_QTEST_MAIN(AutoRouteKeyTest)
#include "auto_route_key_test.moc"
