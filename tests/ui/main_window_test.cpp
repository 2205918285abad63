// The main window driven by key presses on the compiled data set: station
// entry by romaji and kana, route rows by reading and by shortcut letter,
// the calculation, a refused route, the history list, reversal, the exit
// question, and the route grid's own keys.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "data/station_master.h"
#include "engine/records.h"
#include "entry/history.h"
#include "main_window.h"
#include "route_grid.h"
#include "selection_dialog.h"
#include "shortcut_panel.h"
#include "ui_common.h"
#include "ui_test_support.h"

using namespace tavo;
using namespace tavo::ui;
using namespace tavo::ui::test;

namespace {

const QColor kEditingColour(240, 230, 140);

QString Text(QWidget* w, const char* name) { return Find<QLineEdit>(w, name)->text(); }
QString Message(QWidget* w) { return Find<QLabel>(w, "LblMsg")->text(); }

// Presses the number of the entry whose text (after "NN: ") is `name` in
// the selection dialog, then Enter.
std::function<void(QWidget*)> Pick(const QString& name) {
  return [name](QWidget* w) {
    auto* s = qobject_cast<SelectionDialog*>(w);
    QVERIFY(s != nullptr);
    for (int k = 1; k <= s->EntryCount(); ++k) {
      const int rows = s->RowsPerColumn();
      if (s->grid()->item((k - 1) % rows, (k - 1) / rows)->text().mid(4) == name) {
        for (QChar c : QString::number(k)) KeyTo(s->grid(), Qt::Key_0 + (c.unicode() - '0'));
        KeyTo(s->grid(), Qt::Key_Return);
        return;
      }
    }
    QFAIL(qPrintable("no entry " + name));
  };
}

// The letter under which the shortcut panel offers `name`.
int LetterOf(ShortcutPanel* panel, const QString& name) {
  for (int k = 1; k <= kShortcutLetters; ++k)
    if (Q(panel->Current().cells[static_cast<std::size_t>(k)]).mid(3).trimmed() == name) return k;
  return 0;
}

const RouteRow& Row(int k) { return CurrentRoute().v[static_cast<std::size_t>(k)]; }
QString LineName(int k) { return Q(LineNames()[static_cast<std::size_t>(Row(k).line)]); }

// 東京 → 大阪 entered by keys: departure by romaji with the prefix search,
// arrival by its exact reading (Tab), both from the departure edit.
void EnterTokyoOsaka(MainWindow* w) {
  Type("toukyou");
  Key(Qt::Key_Return);
  QCOMPARE(Focused(), w->stationEdit(MainWindow::kArrival));
  Type("oosaka");
  Key(Qt::Key_Tab);
  QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));
}

int LineCodeNamed(const char* name) {
  const auto& names = LineNames();
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kMaxLine); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}
int StationCodeNamed(const char* name) {
  const auto& names = ConnectingStationNames();
  for (std::size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}
// A code typed into the cell at the cursor, then Enter.
void TypeCode(int code) {
  QVERIFY(code > 0);
  Type(QString::number(code));
  Key(Qt::Key_Return);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    InstallFontSubstitutes();
    QApplication::setFont(ControlFont());
  }

  void startState() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    QCOMPARE(w->windowTitle(), QString::fromUtf8("TAVO for Windows 暫定版"));
    QCOMPARE(w->size(), QSize(632, 400));
    QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
    QLineEdit* dep = w->stationEdit(MainWindow::kDeparture);
    QVERIFY(!dep->isReadOnly());
    QCOMPARE(dep->palette().color(QPalette::Base), kEditingColour);
    QVERIFY(!Find<QPushButton>(w, "BtnCalc")->isEnabled());
    QVERIFY(Find<QPushButton>(w, "BtnSSSearch")->isDefault());
    const char* captions[] = {"編集", "履歴", "", "逆転", "", "単駅"};
    for (int n = 0; n < 6; ++n) {
      auto* b = Find<QPushButton>(w, qPrintable(QString("BtnF%1").arg(n + 1, 2, 10, QChar('0'))));
      QCOMPARE(b->text(), QString::fromUtf8(captions[n]));
      QCOMPARE(b->isEnabled(), captions[n][0] != '\0');
    }
    QVERIFY(Message(w).startsWith(QString::fromUtf8("不具合報告は ")));
    QVERIFY(!Find<QPushButton>(w, "BtnDebug")->isVisible());
  }

  void journeyByRomajiLineByReading() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterTokyoOsaka(w);
    QCOMPARE(Text(w, "EdtSS"), QString::fromUtf8("東京"));
    QCOMPARE(Text(w, "EdtDS"), QString::fromUtf8("大阪"));
    QVERIFY(Find<QPushButton>(w, "BtnCalc")->isEnabled());
    QCOMPARE(Find<QPushButton>(w, "BtnF03")->text(), QString::fromUtf8("全消"));
    QCOMPARE(w->InputArea(), 3);
    // A line by its reading: several lines are read トウカイドウ…
    {
      ModalAnswer a(Pick(QString::fromUtf8("東海道線")));
      Type("toukaidou");
      Key(Qt::Key_Return);
      QVERIFY(a.answered());
      QCOMPARE(a.seen().title, QString::fromUtf8("路線候補"));
    }
    QCOMPARE(LineName(1), QString::fromUtf8("東海道線"));
    QCOMPARE(w->grid()->CursorRow(), 2);
    // The calculation key: Enter with the editor closed.
    Key(Qt::Key_Return);
    QCOMPARE(p.result.shown, 1);
    const QString report = Q(p.result.text);
    QVERIFY2(report.contains(QString::fromUtf8("東京")) && report.contains(QString::fromUtf8("大阪")), qPrintable(report));
    QVERIFY2(report.contains(QString::fromUtf8("8910円")), qPrintable(report));
  }

  void journeyByKanaLineByShortcut() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    Type(QString::fromUtf8("とうきょう"));
    Key(Qt::Key_Tab);
    Type(QString::fromUtf8("おおさか"));
    Key(Qt::Key_Tab);
    QCOMPARE(Text(w, "EdtSS"), QString::fromUtf8("東京"));
    QCOMPARE(Text(w, "EdtDS"), QString::fromUtf8("大阪"));
    ShortcutPanel* panel = w->shortcutPanel();
    QCOMPARE(Find<QLabel>(w, "LblShortcutHd")->text(), QString::fromUtf8(" 次路線ショートカット ([Shift] + ?) "));
    const int k = LetterOf(panel, QString::fromUtf8("東海道線"));
    QVERIFY(k > 0);
    Key(Qt::Key_A + k - 1, Qt::ShiftModifier);
    QCOMPARE(LineName(1), QString::fromUtf8("東海道線"));
    QCOMPARE(w->grid()->CursorRow(), 2);
    QVERIFY(p.result.text.empty());
    Key(Qt::Key_M, Qt::ControlModifier);  // Ctrl+M is Enter: the calculation
    QCOMPARE(p.result.shown, 1);
    QVERIFY(Q(p.result.text).contains(QString::fromUtf8("8910円")));
  }

  void refusedRouteCursorOnCell() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterTokyoOsaka(w);
    // 総武線 left at 錦糸町 cannot go on to 東海道線 there.
    TypeCode(LineCodeNamed("総武線"));
    Key(Qt::Key_Up);
    Key(Qt::Key_Right);  // to the station cell of row 1
    QCOMPARE(w->grid()->CursorColumn(), 1);
    TypeCode(StationCodeNamed("錦糸町"));
    QCOMPARE(Row(1).station, StationCodeNamed("錦糸町"));
    Key(Qt::Key_Left);   // back to the line cell of row 2
    QCOMPARE(w->grid()->CursorRow(), 2);
    QCOMPARE(w->grid()->CursorColumn(), 0);
    TypeCode(LineCodeNamed("東海道線"));
    QCOMPARE(w->grid()->CursorRow(), 3);
    Key(Qt::Key_Return);
    QCOMPARE(p.result.shown, 0);
    QVERIFY2(Message(w).startsWith(QString::fromUtf8("再考")), qPrintable(Message(w)));
    QVERIFY(Message(w).contains(QString::fromUtf8("接続駅誤り")));
    QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));
    QCOMPARE(w->grid()->CursorRow(), 1);
    QCOMPARE(w->grid()->CursorColumn(), 1);
  }

  void historyListAfterTwoJourneys() {
    DataDir dir;
    {
      Program p(dir);
      QCOMPARE(p.Start(), -1);
      MainWindow* w = p.main();
      EnterTokyoOsaka(w);
      // Second journey: 新宿 → 横浜, typed over the confirmed stations.
      w->stationEdit(MainWindow::kDeparture)->setFocus();
      Settle();
      Type("sinjuku");
      Key(Qt::Key_Tab);
      Type("yokohama");
      Key(Qt::Key_Tab);
      QCOMPARE(Text(w, "EdtSS"), QString::fromUtf8("新宿"));
      QCOMPARE(Text(w, "EdtDS"), QString::fromUtf8("横浜"));
      // F2 in the arrival edit: the list runs from the newest to the oldest.
      Key(Qt::Key_Escape);  // the grid gives the focus to the arrival edit
      QCOMPARE(Focused(), w->stationEdit(MainWindow::kArrival));
      ModalAnswer a(Pick(QString::fromUtf8("大阪")));
      Key(Qt::Key_F2);
      QVERIFY(a.answered());
      QCOMPARE(a.seen().title, QString::fromUtf8("ヒストリー一覧"));
      QCOMPARE(a.seen().items.size(), std::size_t{4});
      QCOMPARE(a.seen().items[0], QString::fromUtf8(" 1: 横浜"));
      QCOMPARE(a.seen().items[3], QString::fromUtf8(" 4: 東京"));
      QCOMPARE(Text(w, "EdtDS"), QString::fromUtf8("大阪"));
      QCOMPARE(Q(CurrentRoute().dsk), QString::fromUtf8("大阪"));
      // The sent Enter moved the focus on, to the route grid.
      QCOMPARE(Focused(), static_cast<QWidget*>(w->grid()));
    }
  }

  void reversalKeepsFocus() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterTokyoOsaka(w);
    TypeCode(LineCodeNamed("中央線"));
    Key(Qt::Key_Up);
    Key(Qt::Key_Right);
    TypeCode(StationCodeNamed("名古屋"));
    Key(Qt::Key_Left);
    TypeCode(LineCodeNamed("東海道線"));
    Key(Qt::Key_Escape);  // to the arrival edit
    Key(Qt::Key_Escape);  // to the departure edit
    QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
    Key(Qt::Key_F4);
    QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
    QCOMPARE(Text(w, "EdtSS"), QString::fromUtf8("大阪"));
    QCOMPARE(Text(w, "EdtDS"), QString::fromUtf8("東京"));
    QCOMPARE(LineName(1), QString::fromUtf8("東海道線"));
    QCOMPARE(Row(1).station, StationCodeNamed("名古屋"));
    QCOMPARE(LineName(2), QString::fromUtf8("中央線"));
    QCOMPARE(w->grid()->routeModel()->index(0, 0).data().toString(), QString::fromUtf8("東海道線"));
  }

  void escapeAsksBeforeExit() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    Type("toukyou");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);  // arrival edit: back to the departure edit
    QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
    {
      ModalAnswer no([](QWidget* m) { KeyTo(m, Qt::Key_Escape); });
      Key(Qt::Key_Escape);
      QVERIFY(no.answered());
      QCOMPARE(no.seen().title, QString::fromUtf8("TAVO for Windows 終了確認"));
      QCOMPARE(no.seen().text, QString::fromUtf8("終了しますか？"));
    }
    QVERIFY(w->isVisible());
    QVERIFY(!w->ShutDown());
    QCOMPARE(Focused(), w->stationEdit(MainWindow::kDeparture));
    QCOMPARE(Text(w, "EdtSS"), QString::fromUtf8("東京"));
    QVERIFY(!dir.HasIni());
    w->move(120, 80);
    {
      ModalAnswer yes([](QWidget* m) { KeyTo(m, Qt::Key_Return); });
      Key(Qt::Key_Escape);
      QVERIFY(yes.answered());
    }
    QVERIFY(w->ShutDown());
    QVERIFY(!w->isVisible());
    QVERIFY(!HistoryIsOpen());
    const QString ini = dir.ReadIni();
    QVERIFY2(ini.contains("Left=120") && ini.contains("Top=80"), qPrintable(ini));
  }

  void shortcutPanelFollowsTheCursor() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterTokyoOsaka(w);
    ShortcutPanel* panel = w->shortcutPanel();
    auto* footer = Find<QLabel>(w, "LblShortcutFt");
    // Row 1, line cell: the lines through 東京, in name order, no footer.
    const ShortcutSet first = panel->Current();
    QVERIFY(first.count >= 3 && first.count <= 8);
    for (int k = 2; k <= first.count; ++k)
      QVERIFY(first.cells[static_cast<std::size_t>(k - 1)].substr(3) <= first.cells[static_cast<std::size_t>(k)].substr(3));
    QVERIFY(footer->text().isEmpty());
    TypeCode(LineCodeNamed("東海道線"));
    // Row 2, line cell: the lines meeting 東海道線, more than 26 of them.
    QVERIFY(panel->Current().count > kShortcutLetters);
    QCOMPARE(footer->text(), QString::fromUtf8(" and more... "));
    QVERIFY(panel->item(12, 1)->text().startsWith("Z: "));
    // Row 1, station cell: where 東海道線 can be left, by station code.
    Key(Qt::Key_Up);
    Key(Qt::Key_Right);
    QCOMPARE(Find<QLabel>(w, "LblShortcutHd")->text(), QString::fromUtf8(" 接続駅ショートカット ([Shift] + ?) "));
    const int k = LetterOf(panel, QString::fromUtf8("名古屋"));
    QVERIFY(k > 0);
    Key(Qt::Key_A + k - 1, Qt::ShiftModifier);
    QCOMPARE(int(Row(1).station), StationCodeNamed("名古屋"));
    QCOMPARE(w->grid()->CursorRow(), 2);
  }

  void gridKeys() {
    DataDir dir;
    Program p(dir);
    QCOMPARE(p.Start(), -1);
    MainWindow* w = p.main();
    EnterTokyoOsaka(w);
    RouteGrid* g = w->grid();
    // Digits in a line cell are the line code itself.
    Type("12");
    Key(Qt::Key_Return);
    QCOMPARE(int(Row(1).line), 12);
    TypeCode(13);
    TypeCode(14);
    QCOMPARE(g->CursorRow(), 4);
    // Ctrl+E is Up (sent as a key), Backspace deletes the row.
    Key(Qt::Key_E, Qt::ControlModifier);
    Key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(g->CursorRow(), 2);
    Key(Qt::Key_Backspace);
    QCOMPARE(int(Row(1).line), 12);
    QCOMPARE(int(Row(2).line), 14);
    QCOMPARE(int(Row(3).line), 0);
    // Ctrl+V is Insert: an empty row at the cursor.
    Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(int(Row(2).line), 0);
    QCOMPARE(int(Row(3).line), 14);
    // Esc in the open editor drops the typed text.
    Type("abc");
    QVERIFY(g->EditorOpen());
    Key(Qt::Key_Escape);
    QVERIFY(!g->EditorOpen());
    QCOMPARE(int(Row(2).line), 0);
    // F3 answered No keeps the rows; Yes clears them.
    {
      ModalAnswer no([](QWidget* m) { KeyTo(m, Qt::Key_Escape); });
      Key(Qt::Key_F3);
      QCOMPARE(no.seen().title, QString::fromUtf8("全消去"));
    }
    QCOMPARE(int(Row(3).line), 14);
    {
      ModalAnswer yes([](QWidget* m) { KeyTo(m, Qt::Key_Return); });
      Key(Qt::Key_F3);
    }
    QCOMPARE(int(Row(1).line), 0);
    QCOMPARE(int(Row(3).line), 0);
    QCOMPARE(g->CursorRow(), 1);
  }
};

TAVO_QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
