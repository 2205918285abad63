// The command-line calculator as a whole: the command line, the loading of
// the data set, one journey or a batch of them, and the exit code.
#pragma once

#include <string>
#include <vector>

namespace tavo::calc {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDataError = 1;    // a data file (or the output file) cannot be used
inline constexpr int kExitBadArgument = 2;  // the command line is wrong; the usage follows
inline constexpr int kExitAsk = 3;          // a "再考" refusal, or a question to answer with --pick

// Runs tavo-calc with the arguments after the program name.
int RunCalc(const std::vector<std::string>& args);

}  // namespace tavo::calc
