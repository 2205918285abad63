// The user-interface hooks of the command-line calculator. The core asks
// its questions through SelectFromList; here they are answered from the
// numbers given with --pick, in order, or asked on the terminal with
// --interactive. A question that gets no answer is not guessed: it is
// kept, every later question is cancelled, and the caller reports the
// first unanswered question instead of a result.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/hooks.h"

namespace tavo::calc {

// One question as the selection dialog would show it.
struct Question {
  std::string title;
  std::string query;                 // the text above the list, or empty
  std::vector<std::string> entries;  // as shown: colour markers removed
  // The answers given before it (for the hint "--pick 2,1,N").
  std::vector<int> answeredBefore;
};

// The question as text: the title, the query when there is one, and one
// line per entry numbered as in the dialog (" 1: 東京"). Lines end in "\n".
std::string QuestionText(const Question& q);

// An answer of --pick that the question does not offer.
struct BadPick {
  Question question;
  int pick = 0;
};

class CliHooks : public UiHooks {
 public:
  // Before each journey: the answers to use, in order, and whether to ask
  // on the terminal when they run out.
  void StartJourney(std::vector<int> picks, bool interactive);

  const std::optional<Question>& unanswered() const { return unanswered_; }
  const std::optional<BadPick>& badPick() const { return badPick_; }
  // The answers of --pick that no question has taken (so far).
  std::vector<int> unusedPicks() const {
    return nextPick_ < picks_.size() ? std::vector<int>(picks_.begin() + static_cast<std::ptrdiff_t>(nextPick_), picks_.end())
                                     : std::vector<int>{};
  }
  // The message line as last set (cleared with ClearMessage).
  const std::string& message() const { return message_; }
  void ClearMessage() { message_.clear(); }
  // Error boxes shown since the journey started ("caption: text").
  const std::vector<std::string>& errors() const { return errors_; }

  // A question asked by the calculator itself (not through the core),
  // answered the same way: the 1-based entry, or 0 when unanswered.
  int Ask(std::string_view title, const std::vector<std::string>& entries);

  // Where the terminal questions go and where their answers come from.
  void SetTerminal(std::FILE* in, std::FILE* out) {
    in_ = in;
    out_ = out;
  }

  void SetMessage(std::string_view text) override { message_.assign(text); }
  int SelectFromList(std::string_view title, const std::vector<std::string>& entries, int initial) override;
  void SetSelectionQuery(std::string_view text) override { query_.assign(text); }
  void FocusRouteCell(int) override {}
  void ResultWrite(std::string_view) override {}
  void ResultNewLine() override {}
  void ResultWriteLine(std::string_view) override {}
  void ShowResult() override {}
  bool AskYesNo(std::string_view text) override;
  void ErrorBox(std::string_view caption, std::string_view text) override;
  bool ConfirmExit() override { return true; }

 private:
  int AskOnTerminal(const Question& q);

  std::vector<int> picks_;
  std::size_t nextPick_ = 0;
  bool interactive_ = false;
  std::vector<int> answered_;
  std::optional<Question> unanswered_;
  std::optional<BadPick> badPick_;
  std::string message_;
  std::string query_;
  std::vector<std::string> errors_;
  std::FILE* in_ = stdin;
  std::FILE* out_ = stderr;
};

}  // namespace tavo::calc
