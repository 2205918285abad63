// tavo-calc's input: command-line arguments (NUL-separated in the input)
// are parsed, and batch text is priced line by line on the compiled data
// set. A batch gives exactly one answer per line that is not blank, in
// order, each numbered with its input line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "batch.h"
#include "cli_hooks.h"
#include "fuzz_support.h"
#include "journey.h"
#include "options.h"

namespace {

using namespace tavo;

void Arguments(const std::string& text) {
  std::vector<std::string> args;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\0', start);
    args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  (void)calc::ParseArguments(args);
}

void Batch(const std::string& text) {
  fuzz::LoadRealDataOnce();
  static calc::CliHooks hooks;
  static calc::Calculator calculator(hooks);
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (in == nullptr) return;  // an empty input cannot be opened as a stream
  char* outText = nullptr;
  std::size_t outSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  if (out == nullptr) std::abort();
  const calc::BatchResult r = calc::RunBatch(calculator, in, out, {});
  std::fclose(in);
  std::fclose(out);
  const std::string answers(outText, outSize);
  std::free(outText);
  if (r.readFailed) std::abort();
  // The lines that want an answer, by number.
  std::vector<long long> expected;
  long long number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    if (!std::holds_alternative<calc::BlankLine>(calc::ParseBatchLine(text.substr(start, end - start))))
      expected.push_back(number);
    start = end + 1;
  }
  std::size_t at = 0;
  for (long long line : expected) {
    const std::string head = "{\"line\":" + std::to_string(line) + ",";
    if (answers.compare(at, head.size(), head) != 0) std::abort();
    at = answers.find('\n', at);
    if (at == std::string::npos) std::abort();
    ++at;
  }
  if (at != answers.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    Arguments(text);
  } else {
    Batch(text);
  }
  return 0;
}
