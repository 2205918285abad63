// The main window TFormMain: the departure and arrival station edits, the
// route grid with its shortcut panel, the function-key bar, the message
// line and the buttons. It is the core's UiHooks: the message line, the
// selection dialog, the grid cursor, the exit question; the report goes on
// to the ResultView installed (the result window).
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "data/data_status.h"
#include "data/hooks.h"
#include "entry/auto_route.h"
#include "entry/complete_route.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo::ui {

class OptionsDialog;
class PlainResultView;
class ResultView;
class RouteGrid;
class SelectionDialog;
class ShortcutPanel;

// What the memory list returns: a slot 1..8 to load (0 none) and whether
// the loaded route is to be calculated at once.
struct MemoryListChoice {
  int slot = 0;
  bool calculate = false;
};

class MainWindow : public QWidget, public UiHooks {
  Q_OBJECT
 public:
  enum Side { kDeparture = 0, kArrival = 1 };
  enum InputAreaCode { kAreaDeparture = 1, kAreaArrival = 2, kAreaRoute = 3 };

  MainWindow();
  ~MainWindow() override;

  // The show handler's work: loads the railway data set (settings and
  // command line included), the window positions, the user files and the
  // station history, and puts the window into its initial state at its
  // saved position. An error result is a data or user file that cannot
  // be used: nothing has been written then.
  DataStatus Initialise();
  // Focus to the departure edit (the last step of the show handler).
  void FocusDeparture();

  void SetSelectionDialog(SelectionDialog* dialog) { selection_ = dialog; }
  void SetOptionsDialog(OptionsDialog* dialog) { options_ = dialog; }
  // The result window; nullptr installs the plain built-in view.
  void SetResultView(ResultView* view);
  ResultView* resultView() const { return result_; }
  // Opens the memory list modally (installed by the memory list window).
  void SetMemoryListOpener(std::function<MemoryListChoice()> opener) { openMemoryList_ = std::move(opener); }

  // RefreshRouteGrid and FocusInputArea.
  void RefreshRouteGrid();
  void FocusInputArea(bool restoreTyping);
  // The calculation command (calculation key, BtnCalc).
  void Calculate();
  int InputArea() const { return inputArea_; }
  RouteGrid* grid() const { return grid_; }
  ShortcutPanel* shortcutPanel() const { return panel_; }
  QLineEdit* stationEdit(Side side) const { return edit_[side]; }
  // The 単駅 check box of a side (read by the calculation, cleared by the
  // result window's clear).
  QCheckBox* singleStationBox(Side side) const { return taneki_[side]; }
  // True once the window has written its positions and closed the
  // history (it ends the program).
  bool ShutDown() const { return shutDown_; }

  // ---- UiHooks ----
  void SetMessage(std::string_view text) override;
  int SelectFromList(std::string_view title, const std::vector<std::string>& entries, int initial) override;
  void SetSelectionQuery(std::string_view text) override;
  void FocusRouteCell(int cell) override;
  void ResultClear() override;
  void ResultWrite(std::string_view text) override;
  void ResultNewLine() override;
  void ResultWriteLine(std::string_view text) override;
  void ShowResult() override;
  bool AskYesNo(std::string_view text) override;
  void ErrorBox(std::string_view caption, std::string_view text) override;
  bool ConfirmExit() override;

 Q_SIGNALS:
  // After every calculation command, with what it came to.
  void calculated(const tavo::CompleteRouteOutcome& outcome);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct SavedEdit {
    QString text;
    bool readOnly = true;
    int caret = 0;
  };

  void BuildControls();
  void SetStationEditMode(int side, bool confirmed, bool buttonsOn);
  void SetFunctionKeys(const std::array<const char*, 12>& captions);
  void StationSetCaptions();
  void GridSetCaptions();
  void UpdateCalcButton();
  void EnterEdit(int side);
  void LeaveEdit(int side);
  bool StationKey(int side, QKeyEvent* e);
  void Search(int side, bool exact);
  void HistoryStep(int side, bool previous);
  void HistoryList(int side);
  void ReverseFromEdit(int side);
  void FocusNextAfter(int side);
  void EnterGrid();
  void LeaveGrid();
  void ReverseFromGrid();
  void ShortestFromGrid();
  void AutoRouteFromGrid();
  void TakeShortcut(int k);
  void PanelDoubleClicked(int k);
  void FunctionButton(int n);
  void OpenOptions();
  void OpenMemoryList();
  void AfterCalculation(const CompleteRouteOutcome& outcome);
  void WriteShutdown();
  const std::string& StationName(int side) const;
  const std::string& StationReading(int side) const;

  std::array<QLabel*, 2> label_{};
  std::array<QLineEdit*, 2> edit_{};
  std::array<QPushButton*, 2> search_{};
  std::array<QPushButton*, 2> searchExact_{};
  std::array<QCheckBox*, 2> taneki_{};
  QLabel* lblRoute_ = nullptr;
  RouteGrid* grid_ = nullptr;
  QLabel* shortcutHd_ = nullptr;
  ShortcutPanel* panel_ = nullptr;
  QLabel* shortcutFt_ = nullptr;
  QLabel* msg_ = nullptr;
  QPushButton* btnMemory_ = nullptr;
  QPushButton* btnCalc_ = nullptr;
  QPushButton* btnOption_ = nullptr;
  QPushButton* btnDebug_ = nullptr;
  std::array<QPushButton*, 12> fkeys_{};
  QPushButton* default_ = nullptr;

  SelectionDialog* selection_ = nullptr;
  OptionsDialog* options_ = nullptr;
  PlainResultView* plainResult_ = nullptr;
  ResultView* result_ = nullptr;
  std::function<MemoryListChoice()> openMemoryList_;
  AutoRouteKey autoRoute_;

  int inputArea_ = kAreaDeparture;
  std::array<SavedEdit, 2> saved_{};
  std::uint8_t historyPos_ = 0;
  std::array<int, 2> suburban_{};
  std::array<bool, 2> entered_{};  // the edit holds the focus as input area
  bool shutDown_ = false;
};

}  // namespace tavo::ui
