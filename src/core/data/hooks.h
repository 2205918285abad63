// The interface through which the core logic reaches the windows. The
// windows implement it; tests and the command-line calculator implement it
// too, so the whole engine runs without a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class UiHooks {
 public:
  virtual ~UiHooks() = default;

  // The main window's message line; an empty text clears it.
  virtual void SetMessage(std::string_view text) = 0;
  // Shows a numbered list and returns the chosen 1-based entry, or 0 when
  // the user cancels. `initial` is the 1-based entry selected at first.
  virtual int SelectFromList(std::string_view title,
                             const std::vector<std::string>& entries,
                             int initial) = 0;
  // The query text shown above the list by the next SelectFromList.
  virtual void SetSelectionQuery(std::string_view text) = 0;
  // Puts the route grid cursor on a cell (2k-1: line cell of row k, 2k:
  // its station cell).
  virtual void FocusRouteCell(int cell) = 0;
  // The result window's text area. ResultClear empties it before a new
  // report is written (windows that keep no text need not override it).
  virtual void ResultClear() {}
  virtual void ResultWrite(std::string_view text) = 0;
  virtual void ResultNewLine() = 0;
  virtual void ResultWriteLine(std::string_view text) = 0;
  virtual void ShowResult() = 0;
  // Yes/No question without icon; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // Error message box with a caption (for example "データファイルエラー").
  virtual void ErrorBox(std::string_view caption, std::string_view text) = 0;
  // Asked when the program is about to close; true to close.
  virtual bool ConfirmExit() = 0;
};

// A headless implementation that answers every question with its default
// and keeps what was shown, for the command-line calculator and the tests.
class RecordingHooks : public UiHooks {
 public:
  void SetMessage(std::string_view text) override { message = std::string(text); messages.push_back(message); }
  int SelectFromList(std::string_view title, const std::vector<std::string>& entries,
                     int initial) override {
    selections.push_back({std::string(title), entries});
    if (!answers.empty()) {
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return initial;
  }
  void SetSelectionQuery(std::string_view text) override { query = std::string(text); }
  void FocusRouteCell(int cell) override { focusedCell = cell; }
  void ResultClear() override { result.clear(); }
  void ResultWrite(std::string_view text) override { result += text; }
  void ResultNewLine() override { result += "\n"; }
  void ResultWriteLine(std::string_view text) override { result += text; result += "\n"; }
  void ShowResult() override { resultShown = true; }
  bool AskYesNo(std::string_view text) override { questions.emplace_back(text); return yesNoAnswer; }
  void ErrorBox(std::string_view caption, std::string_view text) override {
    errors.push_back({std::string(caption), std::string(text)});
  }
  bool ConfirmExit() override { return true; }

  struct Selection { std::string title; std::vector<std::string> entries; };
  struct Error { std::string caption; std::string text; };

  std::string message;                // current message line
  std::vector<std::string> messages;  // every SetMessage, in order
  std::vector<Selection> selections;
  std::vector<int> answers;           // answers for SelectFromList, in order
  std::string query;
  int focusedCell = 0;
  std::string result;
  bool resultShown = false;
  std::vector<std::string> questions;
  bool yesNoAnswer = true;
  std::vector<Error> errors;
};

// The hooks of the bound calculation context. Defaults to a RecordingHooks
// owned by the context.
UiHooks& Hooks();
// Installs the hooks to use (nullptr restores the default). The caller
// keeps ownership and must outlive its use.
void SetHooks(UiHooks* hooks);

}  // namespace tavo
