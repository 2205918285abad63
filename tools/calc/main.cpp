// tavo-calc: the fare calculation from the command line.
#include <string>
#include <vector>

#include "calc_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tavo::calc::RunCalc(args);
}
