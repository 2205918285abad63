// tavo-datac: compiles the railway data set from data/src.
#include <iostream>

#include "compiler.h"

int main(int argc, char** argv) {
  tavo::datac::CompilerOptions options;
  std::string error;
  if (!tavo::datac::ParseCompilerArguments(argc, argv, &options, &error)) {
    std::cerr << "tavo-datac: " << error << "\n";
    return 2;
  }
  return tavo::datac::RunCompiler(options, std::cout, std::cerr);
}
