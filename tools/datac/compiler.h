// The data compiler's main flow: read data/src, build and check the
// network, run the writers (the network's own files and the registered
// extra writers), and write the data set.
#pragma once

#include <ostream>
#include <string>

#include "build.h"
#include "network.h"

namespace tavo::datac {

struct CompilerOptions {
  std::string sourceDir;
  std::string outDir;
  bool check = false;  // print the full validation report
};

// Everything but the writing to disk: the files end up in output->files.
bool CompileDataSet(const std::string& sourceDir, Network* network, BuildInfo* info,
                    CompileOutput* output, Diagnostics* diag, std::string* report);

// Writes every file of the output into the directory (created when
// missing). False with a message when a file cannot be written.
bool WriteDataSet(const std::string& outDir, const CompileOutput& output, std::string* error);

// The whole run as the command line does it; the exit code.
int RunCompiler(const CompilerOptions& options, std::ostream& out, std::ostream& err);

// Parses the command line; false (with usage text in *error) when invalid.
bool ParseCompilerArguments(int argc, const char* const* argv, CompilerOptions* options,
                            std::string* error);

}  // namespace tavo::datac
