/*
 * Collects the report as a list of lines, shows it in a modal window, and turns the way the window
 * is left into a result action. Buttons and keys store an action in CurrentResultAction and close
 * the window. After exec returns, Show calls AfterClose to apply that action and update the main
 * window's stations, grid and focus. The slot combo mirrors the memory slots and is relabelled
 * whenever the window shows or is activated. One event filter on every child routes keys to
 * HandleKey.
 */
#include "result_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "app/settings.h"
#include "data/hooks.h"
#include "engine/records.h"
#include "engine/suburban.h"
#include "entry/report.h"
#include "main_window.h"
#include "memory/memory_slots.h"
#include "route_grid.h"
#include "ui_common.h"

namespace tavo::ui {

namespace {

constexpr const char* kRuler = "----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";
constexpr const char* kCopiedStatus = "クリップボードへ計算結果をコピーしました。";
constexpr const char* kDelayedPart = "ms遅延して";

// No button is auto-default, so Enter reaches HandleKey instead of pressing the focused button.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

// True only when exactly Ctrl or exactly Alt is held; Ctrl+Alt or an added Shift fails.
bool IsCtrlOrAltAlone(Qt::KeyboardModifiers m) { return m == Qt::ControlModifier || m == Qt::AltModifier; }

}  // namespace

ResultWindow::ResultWindow(MainWindow* main) : QDialog(main), main_(main) {
  setObjectName("TFormResult");
  setWindowTitle(QString::fromUtf8("計算結果"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setFixedSize(632, 400);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemResult");
  memo_->setReadOnly(true);
  memo_->setFont(FixedFont());
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setGeometry(16, 8, 601, 248);
  // Text keys belong to the window's key handler; the memo keeps the
  // caret keys and its own shortcuts (select all, copy).
  memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Until a report is written, the memo shows the column ruler followed by one empty line.
  lines_ = {kRuler, ""};
  memo_->setPlainText(ReportText());

  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::StyledPanel);
  bevel->setGeometry(16, 264, 601, 40);
  auto* label = new QLabel(QString::fromUtf8("メモリ保存先(&T)："), this);
  label->setObjectName("Label1");
  label->setGeometry(24, 272, 120, 24);
  slots_ = new QComboBox(this);
  slots_->setObjectName("CbbSaveMem");
  slots_->setGeometry(144, 272, 272, 22);
  // Item index k-1 stands for slot k, the mapping StoreIntoSlot and showEvent rely on.
  for (int k = 1; k <= kMemorySlots; ++k) slots_->addItem(QString::number(k));
  label->setBuddy(slots_);
  btnSaveMem_ = Button(this, "BtnSaveMem", "保存 (&P)", 424, 272, 72, 24);
  btnLoadMem_ = Button(this, "BtnLoadMem", "メモリ一覧 (&M)", 504, 272, 105, 24);
  btnKinko_ = Button(this, "BtnKinko", "最安経路(大都市近郊区間)で再計算(&K)", 16, 312, 264, 24);
  btnOutput_ = Button(this, "BtnOutput", "ファイルへ書き出し(&S)", 288, 312, 152, 24);
  btnCopy_ = Button(this, "BtnCopy", "クリップボードへコピー (&C)", 448, 312, 168, 24);
  btnExit_ = Button(this, "BtnExit", "終了(&X)", 16, 344, 72, 24);
  btnClr_ = Button(this, "BtnClr", "クリア(&E)", 96, 344, 80, 24);
  btnBack_ = Button(this, "BtnBack", "戻る(&B)", 545, 344, 72, 24);
  bottom_ = new QLabel(this);
  bottom_->setObjectName("LblBottom");
  bottom_->setGeometry(8, 372, 616, 24);

  connect(btnSaveMem_, &QPushButton::clicked, this, [this] { StoreIntoSlot(slots_->currentIndex() + 1); });
  connect(btnLoadMem_, &QPushButton::clicked, this, [this] { OpenMemoryList(); });
  connect(btnKinko_, &QPushButton::clicked, this, [this] { Leave(ResultAction::kCheapestRoute); });
  connect(btnOutput_, &QPushButton::clicked, this, [this] { WriteToFile(); });
  connect(btnCopy_, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
  connect(btnExit_, &QPushButton::clicked, this, [this] { AskExit(); });
  connect(btnClr_, &QPushButton::clicked, this, [this] { Leave(ResultAction::kClear); });
  connect(btnBack_, &QPushButton::clicked, this, [this] { Leave(ResultAction::kBack); });

  // One key handler for the window and every control in it.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  RebuildItemTexts();
}

// ---- the report --------------------------------------------------------------------

void ResultWindow::Clear() { lines_.clear(); }

// Text always joins the current last line. For example, Write("a"), WriteLine("b"), Write("c")
// gives the lines "ab" and "c".
void ResultWindow::Write(std::string_view text) {
  if (lines_.empty())
    lines_.emplace_back(text);
  else
    lines_.back() += text;
}

void ResultWindow::NewLine() {
  // On an empty list the first line is created and then ended, so the call counts like
  // WriteLine("").
  if (lines_.empty()) lines_.emplace_back();
  lines_.emplace_back();
}

void ResultWindow::WriteLine(std::string_view text) {
  Write(text);
  lines_.emplace_back();
}

// Lines are joined with '\n' and no newline is added at the end. After a final WriteLine, the
// empty last line still yields a trailing newline.
QString ResultWindow::ReportText() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines_[i];
  }
  return Q(text);
}

void ResultWindow::Show() {
  memo_->setPlainText(ReportText());
  // Reset so the flag holds only if a memory load with calculation happens during this showing;
  // AfterClose reads it after exec returns.
  calculateLoaded_ = false;
  exec();
  AfterClose();
}

// ---- showing and hiding --------------------------------------------------------------

void ResultWindow::showEvent(QShowEvent* e) {
  // The cheapest-route button, and with it the K key, depends on the suburban state at each
  // showing.
  btnKinko_->setEnabled(SuburbanState().shortestRouteOffered);
  const WindowPositions& p = CurrentWindowPositions();
  PlaceWindow(this, p.ResTop, p.ResLeft);
  bottom_->clear();
  memo_->moveCursor(QTextCursor::Start);
  RebuildItemTexts();
  // The preselected slot is 1-based; the index is one less.
  slots_->setCurrentIndex(SlotToPreselect() - 1);
  QDialog::showEvent(e);
  memo_->setFocus(Qt::OtherFocusReason);
}

void ResultWindow::hideEvent(QHideEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  RememberWindowOffset(this, p.ResTop, p.ResLeft);
  QDialog::hideEvent(e);
}

bool ResultWindow::event(QEvent* e) {
  // Relabels the slots on activation, for example when the window comes back from the memory list,
  // where slots may have been erased.
  if (e->type() == QEvent::WindowActivate) RebuildItemTexts();
  return QDialog::event(e);
}

void ResultWindow::RebuildItemTexts() {
  for (int k = 1; k <= kMemorySlots && k <= slots_->count(); ++k) slots_->setItemText(k - 1, Q(MemoryItemText(k)));
}

// ---- actions -------------------------------------------------------------------------

void ResultWindow::StoreIntoSlot(int slot) {
  // Out-of-range slots are ignored. An occupied slot is overwritten only after a yes; a no leaves
  // the slot and the status line unchanged. The labels are rebuilt either way.
  if (slot < 1 || slot > kMemorySlots) return;
  slots_->setCurrentIndex(slot - 1);
  const bool ask = SlotHoldsResult(slot);
  if (!ask || AskYesNoBox(this, Q(kOverwriteCaption), Q(OverwriteQuestion(slot)))) {
    bottom_->setText(Q(tavo::StoreIntoSlot(slot)));
  }
  RebuildItemTexts();
}

void ResultWindow::CopyToClipboard() {
  QString notice;
  // With no selection, everything is selected first, and an optional pause follows. A pause of 200
  // puts "200" before the delay phrase in the status line. The clipboard always receives the
  // memo's whole text.
  if (!memo_->textCursor().hasSelection()) {
    memo_->selectAll();
    const int sleep = CurrentSettings().SleepAfterSelectAll;
    if (sleep > 0) {
      QThread::msleep(static_cast<unsigned long>(sleep));
      notice = QString::number(sleep) + QString::fromUtf8(kDelayedPart);
    }
  }
  QApplication::clipboard()->setText(memo_->toPlainText());
  bottom_->setText(notice + QString::fromUtf8(kCopiedStatus));
  memo_->moveCursor(QTextCursor::Start);
}

void ResultWindow::WriteToFile() {
  std::string file;
  // With DontMemoryOutfilename set, a file is asked for each time, and cancelling writes nothing.
  // Otherwise the configured output name is used.
  if (CurrentSettings().DontMemoryOutfilename) {
    QFileDialog dialog(this, QString::fromUtf8("計算結果出力先を選択"), QStringLiteral("."));
    dialog.setNameFilters({QString::fromUtf8("テキストファイル (*.txt)"), QString::fromUtf8("すべてのファイル (*.*)")});
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    file = U(dialog.selectedFiles().front());
  } else {
    file = CurrentSettings().OutputFileName;
  }
  const WriteResultOutcome w = WriteResultFile(file);
  // The status line changes only when the write succeeds.
  if (w.ok) bottom_->setText(Q(w.status));
}

void ResultWindow::OpenMemoryList() {
  // Without a memory-list hook, a default choice is used.
  const MemoryListChoice c = openMemoryList_ ? openMemoryList_() : MemoryListChoice{};
  RebuildItemTexts();
  // The window stays open when the slot is out of range or cannot be restored. Otherwise it leaves
  // with kMemoryLoaded and remembers whether to calculate.
  if (c.slot < 1 || c.slot > kMemorySlots || !RestoreSlot(c.slot)) return;
  calculateLoaded_ = c.calculate;
  Leave(ResultAction::kMemoryLoaded);
}

void ResultWindow::Leave(ResultAction action) {
  // The action is stored before accept; AfterClose reads it once exec returns in Show.
  CurrentResultAction() = action;
  accept();
}

void ResultWindow::AskExit() {
  CurrentResultAction() = ResultAction::kExit;
  if (!Hooks().ConfirmExit()) return;
  // The dialog is closed first, then the main window is asked to close.
  done(QDialog::Rejected);
  if (main_ != nullptr) main_->close();
}

void ResultWindow::AfterClose() {
  const ResultAction action = CurrentResultAction();
  // The core applies the action before the main window's controls are updated from the route it
  // leaves.
  ApplyResultAction(action, calculateLoaded_);
  if (main_ == nullptr) return;
  switch (action) {
    case ResultAction::kBack:
    case ResultAction::kMemoryLoaded:
      // The station fields are refilled from ssk and dsk of the current route, then the grid takes
      // focus and is redrawn.
      main_->stationEdit(MainWindow::kDeparture)->setText(Q(CurrentRoute().ssk));
      main_->stationEdit(MainWindow::kArrival)->setText(Q(CurrentRoute().dsk));
      main_->grid()->setFocus(Qt::OtherFocusReason);
      main_->RefreshRouteGrid();
      break;
    case ResultAction::kClear:
      main_->stationEdit(MainWindow::kDeparture)->clear();
      main_->stationEdit(MainWindow::kArrival)->clear();
      main_->RefreshRouteGrid();
      // After a clear, the grid cursor goes to (1, 0), both named check boxes are unchecked, and
      // focus returns to the departure field.
      main_->grid()->SetCursor(1, 0);
      for (const char* name : {"TbxSSTaneki", "TbxDSTaneki"})
        if (auto* box = main_->findChild<QCheckBox*>(name)) box->setChecked(false);
      main_->stationEdit(MainWindow::kDeparture)->setFocus(Qt::OtherFocusReason);
      break;
    case ResultAction::kCheapestRoute:
    case ResultAction::kExit:
      break;
  }
}

// ---- keys ----------------------------------------------------------------------------

bool ResultWindow::eventFilter(QObject* watched, QEvent* event) {
  // Alt and a letter are the buttons' accelerators wherever the focus is;
  // the memo does not take them as its own.
  if (event->type() == QEvent::ShortcutOverride && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)) {
    // Ignoring the override and consuming it keeps the focused control from claiming the key, so
    // the shortcut system still sees the Alt accelerator.
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void ResultWindow::closeEvent(QCloseEvent* e) {
  // The title-bar close goes back to the route, whatever button or key
  // left the window the last time.
  CurrentResultAction() = ResultAction::kBack;
  // The base handler still closes the window, so Show's exec returns and AfterClose applies kBack.
  QDialog::closeEvent(e);
}

void ResultWindow::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QDialog::keyPressEvent(e);
}

bool ResultWindow::HandleKey(QKeyEvent* e) {
  // Only these four modifiers count, so flags such as the keypad modifier do not change the
  // comparisons below.
  const Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = e->key();
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Focus and caret keys go to the default handling.
      return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Without PressEnterOnResult, Enter is consumed and does nothing.
      if (CurrentSettings().PressEnterOnResult) Leave(ResultAction::kClear);
      return true;
    case Qt::Key_Escape:
      Leave(ResultAction::kBack);
      return true;
    // K and S act whatever modifiers are held. K asks to exit, like any other key, when the
    // cheapest-route button is disabled.
    case Qt::Key_K:
      if (btnKinko_->isEnabled())
        Leave(ResultAction::kCheapestRoute);
      else
        AskExit();
      return true;
    case Qt::Key_S:
      WriteToFile();
      return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      // A modifier key pressed alone passes through, so holding Ctrl does not trigger the exit
      // question.
      return false;
    default:
      break;
  }
  if (key >= Qt::Key_1 && key <= Qt::Key_8) {
    // For example, Ctrl+3 gives 3, which is Key_3 minus Key_0, and stores into slot 3. A digit
    // from 1 to 8 with any other modifiers is swallowed.
    if (IsCtrlOrAltAlone(mods)) StoreIntoSlot(key - Qt::Key_0);
    return true;
  }
  // Other keys with modifiers, such as select-all or copy in the memo, pass on. An unmodified key
  // asks whether to exit.
  if (mods != Qt::NoModifier) return false;
  AskExit();
  return true;
}

}  // namespace tavo::ui
