/*
 * Shows a memory calculation report in a fixed-size modal dialog. ShowReport puts the given lines
 * into a read-only, unwrapped, fixed-pitch memo and runs exec, so it returns only once the window
 * is closed. The show and hide handlers restore and record the window's place in the shared window
 * positions. An event filter on the memo and both buttons makes Esc and the Alt accelerators work
 * wherever the focus is.
 */
#include "memory_result_window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>

#include "app/settings.h"
#include "ui_common.h"

namespace tavo::ui {

namespace {
// The memo's text from construction until the first ShowReport replaces it.
constexpr const char* kRuler = "----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";
}  // namespace

MemoryResultWindow::MemoryResultWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormMemRes");
  setWindowTitle(QString::fromUtf8("メモリ計算結果"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setFixedSize(632, 400);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemResult");
  memo_->setReadOnly(true);
  memo_->setFont(FixedFont());
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setGeometry(16, 8, 600, 352);
  memo_->setPlainText(QString::fromUtf8(kRuler) + "\n");
  btnCopy_ = new QPushButton(QString::fromUtf8("クリップボードへコピー (&C)"), this);
  btnCopy_->setObjectName("BtnCopy");
  btnCopy_->setGeometry(344, 368, 184, 24);
  btnCopy_->setAutoDefault(false);
  btnExit_ = new QPushButton(QString::fromUtf8("閉じる(&X)"), this);
  btnExit_->setObjectName("BtnExit");
  btnExit_->setGeometry(536, 368, 80, 24);
  btnExit_->setAutoDefault(false);
  connect(btnCopy_, &QPushButton::clicked, this, [this] { Copy(); });
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
  // Key events go to the focused child rather than to the dialog, so each of the three children is
  // filtered.
  for (QWidget* w : {static_cast<QWidget*>(memo_), static_cast<QWidget*>(btnCopy_), static_cast<QWidget*>(btnExit_)})
    w->installEventFilter(this);
}

void MemoryResultWindow::ShowReport(const std::vector<std::string>& lines) {
  std::string text;
  // Each line gets its own newline, so the text ends with a line break. An empty vector leaves the
  // memo empty.
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  memo_->setPlainText(Q(text));
  // Modal: showEvent runs from here, and the call returns after Esc or the close button.
  exec();
}

void MemoryResultWindow::Copy() {
  // With no selection the whole text is selected and copied. Moving to the start afterwards drops
  // any selection, the user's included.
  if (!memo_->textCursor().hasSelection()) memo_->selectAll();
  QApplication::clipboard()->setText(memo_->textCursor().selection().toPlainText());
  memo_->moveCursor(QTextCursor::Start);
}

void MemoryResultWindow::showEvent(QShowEvent* e) {
  const WindowPositions& p = CurrentWindowPositions();
  PlaceWindow(this, p.MmrTop, p.MmrLeft);
  // Each showing starts at the top of the report rather than where the last one was left.
  memo_->moveCursor(QTextCursor::Start);
  QDialog::showEvent(e);
  memo_->setFocus(Qt::OtherFocusReason);
}

void MemoryResultWindow::hideEvent(QHideEvent* e) {
  WindowPositions& p = CurrentWindowPositions();
  RememberWindowOffset(this, p.MmrTop, p.MmrLeft);
  QDialog::hideEvent(e);
}

bool MemoryResultWindow::eventFilter(QObject* watched, QEvent* event) {
  // Alt and a letter are the buttons' accelerators wherever the focus is.
  if (event->type() == QEvent::ShortcutOverride && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)) {
    event->ignore();
    return true;
  }
  // Esc closes the window from the memo and from either button.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Closes with accept, the same result as the close button.
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavo::ui
