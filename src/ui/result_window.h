// The result window TFormResult: the report in the fixed-pitch font, the
// memory slot to store into, the memory list, the recalculation on the
// cheapest suburban route when it is offered, the output file, the
// clipboard, and how the window is left (ResultAction) with what that
// does to the main window.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/result_actions.h"
#include "result_view.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavo::ui {

class MainWindow;
struct MemoryListChoice;

class ResultWindow : public QDialog, public ResultView {
  Q_OBJECT
 public:
  explicit ResultWindow(MainWindow* main);

  // ---- ResultView: the report as the core writes it ----
  void Clear() override;
  void Write(std::string_view text) override;
  void NewLine() override;
  void WriteLine(std::string_view text) override;
  // Shows the window modally; returns after it was closed and the main
  // window was set up for what follows.
  void Show() override;

  // Opens the memory list modally (installed with the memory list window).
  void SetMemoryListOpener(std::function<MemoryListChoice()> opener) { openMemoryList_ = std::move(opener); }

  // The report as the memo holds it, lines joined by "\n".
  QString ReportText() const;

  // The actions of the buttons and keys.
  void StoreIntoSlot(int slot);
  void CopyToClipboard();
  void WriteToFile();
  void OpenMemoryList();
  void Leave(ResultAction action);
  void AskExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool HandleKey(QKeyEvent* e);
  void RebuildItemTexts();
  void AfterClose();

  MainWindow* main_;
  std::vector<std::string> lines_;
  QPlainTextEdit* memo_ = nullptr;
  QComboBox* slots_ = nullptr;
  QPushButton* btnSaveMem_ = nullptr;
  QPushButton* btnLoadMem_ = nullptr;
  QPushButton* btnKinko_ = nullptr;
  QPushButton* btnOutput_ = nullptr;
  QPushButton* btnCopy_ = nullptr;
  QPushButton* btnExit_ = nullptr;
  QPushButton* btnClr_ = nullptr;
  QPushButton* btnBack_ = nullptr;
  QLabel* bottom_ = nullptr;
  std::function<MemoryListChoice()> openMemoryList_;
  bool calculateLoaded_ = false;
};

}  // namespace tavo::ui
