#include "cli_hooks.h"

#include <utility>

#include "data/decimal_text.h"
#include "entry/line_entry.h"
#include "entry/text_utils.h"

namespace tavo::calc {
namespace {

constexpr std::string_view kYes = "はい";
constexpr std::string_view kNo = "いいえ";
constexpr std::string_view kYesNoTitle = "確認";

// One line typed on the terminal, without its line end; nothing at the
// end of the input.
std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string QuestionText(const Question& q) {
  std::string text = q.title + "\n";
  if (!q.query.empty()) text += q.query + "\n";
  for (std::size_t i = 0; i < q.entries.size(); ++i)
    text += RightAligned(static_cast<long long>(i + 1), 2) + ": " + q.entries[i] + "\n";
  return text;
}

void CliHooks::StartJourney(std::vector<int> picks, bool interactive) {
  picks_ = std::move(picks);
  nextPick_ = 0;
  interactive_ = interactive;
  answered_.clear();
  unanswered_.reset();
  badPick_.reset();
  message_.clear();
  query_.clear();
  errors_.clear();
}

int CliHooks::SelectFromList(std::string_view title, const std::vector<std::string>& entries, int /*initial*/) {
  Question q;
  q.title.assign(title);
  q.query = std::move(query_);
  query_.clear();
  // The dialog empties its query whenever it closes, whatever happens.
  if (entries.empty()) return 0;      // nothing to choose: only cancelling closes the list
  if (entries.size() == 1) return 1;  // one entry is no choice
  // After a question that got no answer the calculation only runs to its
  // end; nothing it asks counts.
  if (unanswered_ || badPick_) return 0;
  for (const std::string& e : entries) q.entries.push_back(StripColourMarker(e));
  q.answeredBefore = answered_;
  const int n = static_cast<int>(q.entries.size());
  if (nextPick_ < picks_.size()) {
    const int pick = picks_[nextPick_++];
    if (pick < 1 || pick > n) {
      badPick_ = BadPick{std::move(q), pick};
      return 0;
    }
    answered_.push_back(pick);
    return pick;
  }
  if (interactive_) {
    const int pick = AskOnTerminal(q);
    if (pick > 0) {
      answered_.push_back(pick);
      return pick;
    }
  }
  unanswered_ = std::move(q);
  return 0;
}

int CliHooks::Ask(std::string_view title, const std::vector<std::string>& entries) {
  query_.clear();
  return SelectFromList(title, entries, 1);
}

bool CliHooks::AskYesNo(std::string_view text) {
  query_.assign(text);
  return SelectFromList(kYesNoTitle, {std::string(kYes), std::string(kNo)}, 1) == 1;
}

void CliHooks::ErrorBox(std::string_view caption, std::string_view text) {
  errors_.push_back(std::string(caption) + ": " + std::string(text));
}

int CliHooks::AskOnTerminal(const Question& q) {
  const int n = static_cast<int>(q.entries.size());
  std::fputs(QuestionText(q).c_str(), out_);
  for (;;) {
    std::fprintf(out_, "番号を入力してください (1-%d、0 で中止): ", n);
    std::fflush(out_);
    const std::optional<std::string> line = ReadLine(in_);
    if (!line) {
      std::fputc('\n', out_);
      return 0;
    }
    const std::optional<int> number = ParseDecimal(*line);
    if (number && *number == 0) return 0;
    if (number && *number >= 1 && *number <= n) return *number;
  }
}

}  // namespace tavo::calc
