// tavo: the windowed fare calculator.
#include "startup.h"

int main(int argc, char** argv) { return tavo::ui::RunTavo(argc, argv); }
