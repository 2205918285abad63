// The memory result window TFormMemRes: the report of 通算 or 合算 in the
// fixed-pitch font, read-only, with a copy button.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace tavo::ui {

class MemoryResultWindow : public QDialog {
  Q_OBJECT
 public:
  explicit MemoryResultWindow(QWidget* parent);

  // Replaces the memo's text by the report and shows the window modally.
  void ShowReport(const std::vector<std::string>& lines);
  // Copies the selection, or the whole report when nothing is selected.
  void Copy();
  QPlainTextEdit* memo() const { return memo_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* btnCopy_ = nullptr;
  QPushButton* btnExit_ = nullptr;
};

}  // namespace tavo::ui
