// The selection dialog on its own: columns, choice by number and by cursor,
// colour markers, cancelling.
#include <QTableWidget>
#include <QTest>

#include "selection_dialog.h"
#include "ui_common.h"
#include "ui_test_support.h"

using namespace tavo::ui;
using namespace tavo::ui::test;

namespace {

// Builds n entries named 駅1 to 駅n, so the entry at number k is 駅k; for example, Entries(21) yields
// 駅1 to 駅21.
std::vector<std::string> Entries(int n) {
  std::vector<std::string> e;
  for (int k = 1; k <= n; ++k) e.push_back("駅" + std::to_string(k));
  return e;
}

}  // namespace

class SelectionDialogTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { InstallFontSubstitutes(); }

  // Twenty-one entries are laid out in 11 rows and 2 columns, so the second column holds 12 to 21
  // and its last cell (10, 1) stays empty.
  void columnsAndLastEmptyCell() {
    SelectionDialog d;
    int shownRows = 0, shownColumns = 0;
    QString lastCell;
    ModalAnswer a([&](QWidget* w) {
      auto* s = static_cast<SelectionDialog*>(w);
      shownRows = s->grid()->rowCount();
      shownColumns = s->grid()->columnCount();
      lastCell = s->grid()->item(10, 1)->text();
      // The empty cell at the end of the second column cannot be chosen.
      s->grid()->setCurrentCell(10, 1);
      KeyTo(s->grid(), Qt::Key_Return);
      QVERIFY(s->isVisible());
      KeyTo(s->grid(), Qt::Key_Escape);
    });
    // Select returns the chosen number, or 0 when the dialog is left with Escape.
    QCOMPARE(d.Select("候補", Entries(21), 1), 0);
    QVERIFY(a.answered());
    QCOMPARE(shownRows, 11);
    QCOMPARE(shownColumns, 2);
    QVERIFY(lastCell.isEmpty());
    // The seen list labels each entry with its number; a single-digit number is padded with a
    // space, as " 2: 山手線" shows below.
    QCOMPARE(a.seen().items[20], QString::fromUtf8("21: 駅21"));
  }

  // Each row names the entry count, the digits typed before Enter, and the number expected back; a
  // pair beyond the count, such as "17" of 15, falls back to its last digit, 7.
  void choiceByNumber_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("chosen");
    QTest::newRow("15 entries, 1 then 2") << 15 << "12" << 12;
    QTest::newRow("15 entries, 1 then 7: 17 is out of range") << 15 << "17" << 7;
    QTest::newRow("9 entries, 3 at once") << 9 << "3" << 3;
    QTest::newRow("9 entries, 3 then 1: the buffer was cleared") << 9 << "31" << 1;
    QTest::newRow("40 of 45 entries, 4 then 0") << 45 << "40" << 40;
  }
  void choiceByNumber() {
    QFETCH(int, entries);
    QFETCH(QString, digits);
    QFETCH(int, chosen);
    SelectionDialog d;
    ModalAnswer a([&](QWidget* w) {
      auto* s = static_cast<SelectionDialog*>(w);
      // Each digit character becomes Qt::Key_0 plus its value, so '4' is sent as Qt::Key_4.
      for (QChar c : digits) KeyTo(s->grid(), Qt::Key_0 + (c.unicode() - '0'));
      KeyTo(s->grid(), Qt::Key_Return);
    });
    QCOMPARE(d.Select("候補", Entries(entries), 1), chosen);
  }

  void markerColourAndQuery() {
    SelectionDialog d;
    d.SetQuery("どちらですか");
    QColor colour;
    QString text;
    ModalAnswer a([&](QWidget* w) {
      auto* s = static_cast<SelectionDialog*>(w);
      colour = s->grid()->item(1, 0)->foreground().color();
      text = s->grid()->item(1, 0)->text();
      // Down from the first entry puts the cursor on entry 2, so Enter returns 2.
      KeyTo(s->grid(), Qt::Key_Down);
      KeyTo(s->grid(), Qt::Key_Return);
    });
    // The "\\4" prefix on the second entry is dropped from its shown text and colours that item
    // red.
    QCOMPARE(d.Select("路線候補", {"東海道線", "\\4山手線"}, 1), 2);
    QCOMPARE(colour, QColor(255, 0, 0));
    QCOMPARE(text, QString::fromUtf8(" 2: 山手線"));
    QCOMPARE(a.seen().title, QString::fromUtf8("路線候補"));
    QCOMPARE(a.seen().text, QString::fromUtf8("どちらですか"));
    // The query is emptied when the dialog is hidden.
    ModalAnswer b([&](QWidget* w) { KeyTo(static_cast<SelectionDialog*>(w)->grid(), Qt::Key_Escape); });
    QCOMPARE(d.Select("路線候補", {"東海道線"}, 1), 0);
    QVERIFY(b.seen().text.isEmpty());
  }

  // With no entries, neither Enter nor a digit closes the dialog; only Escape does, and it returns
  // 0.
  void emptyListOnlyCancels() {
    SelectionDialog d;
    ModalAnswer a([&](QWidget* w) {
      auto* s = static_cast<SelectionDialog*>(w);
      KeyTo(s->grid(), Qt::Key_Return);
      KeyTo(s->grid(), Qt::Key_1);
      KeyTo(s->grid(), Qt::Key_Return);
      QVERIFY(s->isVisible());
      KeyTo(s->grid(), Qt::Key_Escape);
    });
    QCOMPARE(d.Select("候補", {}, 1), 0);
  }
};

TAVO_QTEST_MAIN(SelectionDialogTest)
#include "selection_dialog_test.moc"
