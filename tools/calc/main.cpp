#include <cstdio>
int main() {
  std::fprintf(stderr, "tavo-calc: not built yet\n");
  return 1;
}
