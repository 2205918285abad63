// Where the main window sends the report of a calculation. The core writes
// the result through the hooks ResultClear, ResultWrite, ResultNewLine,
// ResultWriteLine and ShowResult; the main window forwards them to the
// ResultView installed with MainWindow::SetResultView. The result window
// implements this interface; until one is installed, PlainResultView shows
// the report text in a simple modal box.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace tavo::ui {

class ResultView {
 public:
  virtual ~ResultView() = default;
  virtual void Clear() = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void NewLine() = 0;
  virtual void WriteLine(std::string_view text) = 0;
  // Shows the report; a modal window returns when it is closed.
  virtual void Show() = 0;
};

// Collects the report text; Show() opens a modal box with it in the
// fixed-pitch font. Enter or Esc closes it.
class PlainResultView : public QDialog, public ResultView {
  Q_OBJECT
 public:
  explicit PlainResultView(QWidget* parent = nullptr);
  void Clear() override;
  void Write(std::string_view text) override;
  void NewLine() override;
  void WriteLine(std::string_view text) override;
  void Show() override;
  const std::string& text() const { return text_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::string text_;
  QPlainTextEdit* memo_;
};

}  // namespace tavo::ui
