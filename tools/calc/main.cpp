// tavo-calc: the fare calculation from the command line.
#include <malloc.h>

#include <string>
#include <vector>

#include "calc_app.h"

int main(int argc, char** argv) {
  // The data set's files and tables (a few hundred kilobytes each) are
  // taken from the heap rather than each from a mapping of its own: memory
  // freed after loading is used again, so that a run touches fewer fresh
  // pages (each costs a page fault, which is most of a short run's time).
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tavo::calc::RunCalc(args);
}
