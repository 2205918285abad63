// The result window, the memory list, the memory result window and the
// debug window driven by keys on the compiled data set: a journey stored
// in memory 2 and stored again (the overwrite question), 通算 and 合算 of
// two checked slots, a slot reloaded and calculated by a double click, the
// clipboard, the output file, clear, back and the exit question.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/settings.h"
#include "debug_window.h"
#include "engine/records.h"
#include "entry/report.h"
#include "main_window.h"
#include "memory/memory_slots.h"
#include "memory/result_actions.h"
#include "memory_result_window.h"
#include "memory_window.h"
#include "result_window.h"
#include "route_grid.h"
#include "selection_dialog.h"
#include "ui_common.h"
#include "ui_test_support.h"

using namespace tavo;
using namespace tavo::ui;
using namespace tavo::ui::test;

namespace {

const MemorySlot& Slot(int k) { return MemorySlots()[static_cast<std::size_t>(k)]; }
QString Memo(QWidget* w) { return Find<QPlainTextEdit>(w, "MemResult")->toPlainText(); }
// The modal window made the active one, so that its Alt accelerators
// answer (the offscreen platform has no window manager to do it).
void Activate(QWidget* w) {
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w, 2000)) qWarning("%s is not active", qPrintable(w->objectName()));
}
// Answers `window` once it is the modal window on top (ModalAnswer takes
// whatever modal window is up, and an accelerator opens its window only
// after its click is animated).
class WindowAnswer {
 public:
  WindowAnswer(QWidget* window, std::function<void(QWidget*)> answer) : answered_(std::make_shared<bool>(false)) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto cancelled = cancelled_ = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, window, answer, answered = answered_, cancelled] {
      if (*cancelled) {
        timer->deleteLater();
        return;
      }
      if (QApplication::activeModalWidget() != window || !window->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      *answered = true;
      answer(window);
    });
    timer->start();
  }
  ~WindowAnswer() { *cancelled_ = true; }
  bool answered() const { return *answered_; }

 private:
  std::shared_ptr<bool> answered_;
  std::shared_ptr<bool> cancelled_;
};

QString Bottom(QWidget* w) { return Find<QLabel>(w, "LblBottom")->text(); }

// Presses the number of the entry `name` in the selection dialog, then Enter.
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

// 東京 → 大阪 by the 東海道線, entered by keys; the grid has the focus.
void EnterTokyoOsaka() {
  Type("toukyou");
  Key(Qt::Key_Return);
  Type("oosaka");
  Key(Qt::Key_Tab);
  ModalAnswer a(Pick(QString::fromUtf8("東海道線")));
  Type("toukaidou");
  Key(Qt::Key_Return);
  QVERIFY(a.answered());
}

// The program with the real result window and a fresh memory.
struct Windows {
  explicit Windows(const DataDir& dir) : program(dir) {}
  bool Start() {
    if (program.Start() != -1) return false;
    ResetMemorySlots();
    ResetMemoryStoreOrder();
    CurrentResultAction() = ResultAction::kBack;
    program.main()->SetResultView(program.app().resultWindow());
    return true;
  }
  MainWindow* main() { return program.main(); }
  Program program;
};

}  // namespace

class MemoryWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    InstallFontSubstitutes();
    QApplication::setFont(ControlFont());
  }

  // Store into memory 2, store again (No keeps, Yes replaces), then 通算
  // and 合算 of memories 1 and 2 in the memory result window.
  void storeChainAndCombine() {
    DataDir dir;
    Windows p(dir);
    QVERIFY(p.Start());
    EnterTokyoOsaka();

    bool shown = false;
    {
      ModalAnswer result([&](QWidget* m) {
        shown = true;
        QCOMPARE(m->objectName(), QString("TFormResult"));
        QWidget* memo = Find<QPlainTextEdit>(m, "MemResult");
        Activate(m);
        QCOMPARE(m->windowTitle(), QString::fromUtf8("計算結果"));
        QVERIFY(Memo(m).contains(QString::fromUtf8("8910円")));
        auto* combo = Find<QComboBox>(m, "CbbSaveMem");
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->itemText(1), QString::fromUtf8("メモリ2：未使用"));
        QVERIFY(!Find<QPushButton>(m, "BtnKinko")->isEnabled());
        // Ctrl+2: memory 2 was empty, no question.
        KeyTo(memo, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(Bottom(m), QString::fromUtf8("メモリ2に計算結果を保存しました。"));
        QCOMPARE(combo->itemText(1), QString::fromUtf8("メモリ2：[区]東京都区内→[阪]大阪市内"));
        QVERIFY(SlotHoldsResult(2));

        // Stored again: the question names memory 2; No keeps the slot.
        MemorySlots()[2].route.ssk = "名古屋";
        {
          ModalAnswer no([](QWidget* box) { KeyTo(box, Qt::Key_Escape); });
          KeyTo(memo, Qt::Key_2, Qt::AltModifier);
          QVERIFY(no.answered());
          QCOMPARE(no.seen().title, QString::fromUtf8("メモリ上書き確認"));
          QCOMPARE(no.seen().text, QString::fromUtf8("メモリ2を上書きします。よろしいですか？"));
        }
        QCOMPARE(Slot(2).route.ssk, std::string("名古屋"));
        {
          ModalAnswer yes([](QWidget* box) { KeyTo(box, Qt::Key_Return); });
          KeyTo(memo, Qt::Key_2, Qt::ControlModifier);
          QVERIFY(yes.answered());
        }
        QCOMPARE(Slot(2).route.ssk, std::string("[区]東京都区内"));
        // And into memory 1 by the combo and the store button.
        KeyTo(memo, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(SlotHoldsResult(1));

        // The memory list: check both, 通算, 合算.
        WindowAnswer list(p.program.app().memoryWindow(), [&](QWidget* l) {
          QCOMPARE(l->objectName(), QString("TFormMemory"));
          auto* tree = Find<QTreeWidget>(l, "LsvMemory");
          Activate(l);
          QCOMPARE(tree->topLevelItem(1)->text(1), QString::fromUtf8("[区]東京都区内"));
          QCOMPARE(tree->topLevelItem(1)->text(4), QString::fromUtf8("8910円"));
          QVERIFY(!Find<QPushButton>(l, "BtnTsusanMem")->isEnabled());
          // A check on an empty slot is taken off at once.
          KeyTo(tree, Qt::Key_5, Qt::ControlModifier);
          QCOMPARE(tree->topLevelItem(4)->checkState(0), Qt::Unchecked);
          KeyTo(tree, Qt::Key_1, Qt::ControlModifier);
          KeyTo(tree, Qt::Key_2, Qt::AltModifier);
          QVERIFY(Find<QPushButton>(l, "BtnTsusanMem")->isEnabled());
          QVERIFY(Find<QPushButton>(l, "BtnGassanMem")->isEnabled());
          QVERIFY(!Find<QPushButton>(l, "BtnLoadMem")->isEnabled());
          {
            WindowAnswer chain(p.program.app().memoryResultWindow(), [](QWidget* r) {
              QWidget* memo = Find<QPlainTextEdit>(r, "MemResult");
              Activate(r);
              QCOMPARE(r->objectName(), QString("TFormMemRes"));
              const QString text = Memo(r);
              QVERIFY2(text.contains(QString::fromUtf8("【通算結果】\n適用した運賃：幹線\n")), qPrintable(text));
              // Twice 東京–大阪, 556.4 km each.
              QVERIFY2(text.contains(QString::fromUtf8("  JR線(鉄道)営業キロ: 1112.8km")), qPrintable(text));
              // Copy with nothing selected: the whole report.
              KeyTo(Find<QPushButton>(r, "BtnCopy"), Qt::Key_Space);
              QCOMPARE(QApplication::clipboard()->text(), text);
              KeyTo(memo, Qt::Key_Escape);
            });
            Activate(l);
            KeyTo(tree, Qt::Key_T, Qt::AltModifier);
            QTRY_VERIFY(chain.answered());
          }
          {
            WindowAnswer combine(p.program.app().memoryResultWindow(), [](QWidget* r) {
              Activate(r);
              const QString text = Memo(r);
              QVERIFY2(text.contains(QString::fromUtf8("【合算結果】\n普通片道運賃　　　　　：大人 17820円")), qPrintable(text));
              // A part selected: only that part is copied.
              auto* memo = Find<QPlainTextEdit>(r, "MemResult");
              QTextCursor c = memo->textCursor();
              c.movePosition(QTextCursor::Start);
              c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
              memo->setTextCursor(c);
              KeyTo(Find<QPushButton>(r, "BtnCopy"), Qt::Key_Space);
              QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("【区間1】"));
              KeyTo(Find<QPushButton>(r, "BtnCopy"), Qt::Key_Escape);
            });
            Activate(l);
            KeyTo(tree, Qt::Key_G, Qt::AltModifier);
            QTRY_VERIFY(combine.answered());
          }
          // Ctrl+A: memory 1 is checked, so both are unchecked.
          Activate(l);
          KeyTo(tree, Qt::Key_A, Qt::ControlModifier);
          QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
          QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
          KeyTo(tree, Qt::Key_Escape);
        });
        Activate(m);
        KeyTo(memo, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(list.answered());
        QVERIFY(m->isVisible());
        Activate(m);
        KeyTo(memo, Qt::Key_Escape);
      });
      Key(Qt::Key_Return);
      QVERIFY(result.answered());
    }
    QVERIFY(shown);
    // Back: the route grid with the route as calculated.
    QCOMPARE(p.main()->focusWidget(), static_cast<QWidget*>(p.main()->grid()));
    QCOMPARE(p.main()->stationEdit(MainWindow::kDeparture)->text(), QString::fromUtf8("東京"));
    QCOMPARE(CurrentResultAction(), ResultAction::kBack);
  }

  // Clipboard and output file from the result window, then a slot
  // reloaded by a double click and calculated at once, then clear.
  void clipboardFileReloadAndClear() {
    DataDir dir;
    Windows p(dir);
    QVERIFY(p.Start());
    CurrentSettings().DontMemoryOutfilename = false;
    CurrentSettings().OutputFileName = dir.file("out.txt").toStdString();
    CurrentSettings().SleepAfterSelectAll = 30;
    EnterTokyoOsaka();
    std::string block;
    {
      ModalAnswer result([&](QWidget* m) {
        QWidget* memo = Find<QPlainTextEdit>(m, "MemResult");
        Activate(m);
        // The copy button's action (its key is taken by the memo's own
        // shortcuts on the offscreen platform).
        static_cast<ResultWindow*>(m)->CopyToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), Memo(m));
        QCOMPARE(Bottom(m), QString::fromUtf8("30ms遅延してクリップボードへ計算結果をコピーしました。"));
        // S twice: two reports appended, the second in Shift_JIS.
        block = ResultFileText();
        KeyTo(memo, Qt::Key_S);
        QCOMPARE(Bottom(m), dir.file("out.txt") + QString::fromUtf8("へ計算結果を出力しました。"));
        CurrentSettings().OutputSjis = true;
        KeyTo(memo, Qt::Key_S);
        CurrentSettings().OutputSjis = false;
        KeyTo(memo, Qt::Key_3, Qt::ControlModifier);
        KeyTo(memo, Qt::Key_Escape);
      });
      Key(Qt::Key_Return);
      QVERIFY(result.answered());
    }
    QFile out(dir.file("out.txt"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    const QByteArray utf8Block = QByteArray::fromStdString(block);
    QVERIFY(bytes.startsWith(utf8Block));
    QVERIFY(utf8Block.contains("\r\n"));
    QVERIFY(utf8Block.startsWith(QByteArray::fromStdString(std::string(kResultSeparatorLine)) + "\r\n"));
    const auto sjis = Utf8ToSjis(block);
    QVERIFY(sjis.has_value());
    QCOMPARE(bytes.mid(utf8Block.size()), QByteArray::fromStdString(*sjis));

    // The main window's memory button: memory 3 checked and loaded for
    // editing, then calculated again.
    CurrentRoute().ssk.clear();
    {
      WindowAnswer list(p.program.app().memoryWindow(), [&](QWidget* l) {
        auto* tree = Find<QTreeWidget>(l, "LsvMemory");
        Activate(l);
        KeyTo(tree, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(Find<QPushButton>(l, "BtnLoadMem")->isEnabled());
        KeyTo(tree, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(!l->isVisible());
      });
      Key(Qt::Key_M, Qt::AltModifier);
      QTRY_VERIFY(list.answered());
    }
    QTRY_COMPARE(p.main()->stationEdit(MainWindow::kDeparture)->text(), QString::fromUtf8("[区]東京都区内"));
    bool recalculated = false;
    {
      WindowAnswer result(p.program.app().resultWindow(), [&](QWidget* m) {
        QWidget* memo = Find<QPlainTextEdit>(m, "MemResult");
        Activate(m);
        recalculated = true;
        QVERIFY(Memo(m).contains(QString::fromUtf8("8910円")));
        // Clear: Enter with PressEnterOnResult.
        KeyTo(memo, Qt::Key_Return);
      });
      p.main()->grid()->setFocus(Qt::OtherFocusReason);
      Key(Qt::Key_Return);
      QTRY_VERIFY(result.answered());
    }
    QVERIFY(recalculated);
    QCOMPARE(CurrentResultAction(), ResultAction::kClear);
    // The main window's own focus (the offscreen platform does not give the
    // activation back to it when the result window closes).
    QCOMPARE(p.main()->focusWidget(), static_cast<QWidget*>(p.main()->stationEdit(MainWindow::kDeparture)));
    QVERIFY(p.main()->stationEdit(MainWindow::kDeparture)->text().isEmpty());
    QVERIFY(p.main()->stationEdit(MainWindow::kArrival)->text().isEmpty());
    QCOMPARE(CurrentRoute().nov, 0);
    QCOMPARE(CurrentResult().validityDays, std::int16_t{-1});
    QVERIFY(SlotHoldsResult(3));  // the memory is kept

    // A double click on memory 3: the list closes, the journey is loaded
    // and calculated at once, without a key in the main window.
    bool reloaded = false;
    {
      WindowAnswer again(p.program.app().resultWindow(), [&](QWidget* m) {
        Activate(m);
        reloaded = true;
        QCOMPARE(p.main()->stationEdit(MainWindow::kDeparture)->text(), QString::fromUtf8("[区]東京都区内"));
        QVERIFY(Memo(m).contains(QString::fromUtf8("8910円")));
        KeyTo(Find<QPlainTextEdit>(m, "MemResult"), Qt::Key_Escape);
      });
      {
        WindowAnswer list(p.program.app().memoryWindow(), [&](QWidget* l) {
          auto* tree = Find<QTreeWidget>(l, "LsvMemory");
          Activate(l);
          const QRect cell = tree->visualItemRect(tree->topLevelItem(2));
          // A double click as the window system delivers it: a click,
          // then the second press that arrives as the double click.
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
          QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
          QTRY_VERIFY(!l->isVisible());
        });
        Activate(p.main());
        Key(Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(list.answered());
      }
      QTRY_VERIFY(again.answered());
    }
    QVERIFY(reloaded);
    QCOMPARE(CurrentResultAction(), ResultAction::kBack);
  }

  // Other keys ask whether to end: No leaves the window open.
  void exitQuestionFromTheResultWindow() {
    DataDir dir;
    Windows p(dir);
    QVERIFY(p.Start());
    EnterTokyoOsaka();
    {
      ModalAnswer result([&](QWidget* m) {
        QWidget* memo = Find<QPlainTextEdit>(m, "MemResult");
        Activate(m);
        for (int key : {int(Qt::Key_PageDown), int(Qt::Key_K), int(Qt::Key_X)}) {
          ModalAnswer no([](QWidget* box) { KeyTo(box, Qt::Key_Escape); });
          KeyTo(memo, key);
          QVERIFY(no.answered());
          QCOMPARE(no.seen().title, QString::fromUtf8("TAVO for Windows 終了確認"));
          QVERIFY(m->isVisible());
        }
        // Digits without a modifier and letters with one do nothing.
        KeyTo(memo, Qt::Key_4);
        KeyTo(memo, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(m->isVisible());
        QVERIFY(!SlotHoldsResult(4));
        KeyTo(memo, Qt::Key_Escape);
      });
      Key(Qt::Key_Return);
      QVERIFY(result.answered());
    }
    QVERIFY(!p.main()->ShutDown());
    QCOMPARE(p.main()->focusWidget(), static_cast<QWidget*>(p.main()->grid()));
  }

  void debugWindowShowsTheRoute() {
    DataDir dir;
    Windows p(dir);
    QVERIFY(p.Start());
    EnterTokyoOsaka();
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    DebugWindow* d = p.program.app().debugWindow();
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowTitle(), QString::fromUtf8("TAVO for Windows 暫定版 Debug Window"));
    QCOMPARE(Find<QLabel>(d, "LblSsk")->text(), QString::fromUtf8("東京"));
    QCOMPARE(d->table(2)->item(0, 1)->text(), QString::fromUtf8("東海道線"));
    d->codes(2)->setChecked(true);
    QCOMPARE(d->table(2)->item(0, 1)->text(), QString::number(CurrentRoute().v[1].line));
    QCOMPARE(d->table(2)->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    d->close();
  }
};

TAVO_QTEST_MAIN(MemoryWindowsTest)
#include "memory_windows_test.moc"
