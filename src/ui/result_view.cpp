/*
 * Gathers the report into a string through the ResultView calls and copies it into the read-only
 * memo only when Show runs, then blocks in exec until the box closes. Clear empties the collected
 * text but not what the memo last showed.
 */
#include "result_view.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui_common.h"

namespace tavo::ui {

PlainResultView::PlainResultView(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormResult");
  setWindowTitle(QString::fromUtf8("計算結果"));
  setFont(ControlFont());
  setFixedSize(560, 400);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemResult");
  memo_->setReadOnly(true);
  memo_->setFont(FixedFont());
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setGeometry(8, 8, 544, 352);
  auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
  close->setObjectName("BtnClose");
  close->setGeometry(472, 368, 80, 24);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void PlainResultView::Clear() { text_.clear(); }
void PlainResultView::Write(std::string_view text) { text_ += text; }
void PlainResultView::NewLine() { text_ += '\n'; }
void PlainResultView::WriteLine(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

void PlainResultView::Show() {
  memo_->setPlainText(Q(text_));
  exec();
}

void PlainResultView::keyPressEvent(QKeyEvent* e) {
  // Return, Enter and Escape all accept, so the box ends the same way whichever of them closes it.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace tavo::ui
