#include <cstdio>
int main() {
  std::fprintf(stderr, "tavo-datac: not built yet\n");
  return 1;
}
