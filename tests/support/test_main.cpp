// The main of the GoogleTest programs: the tests run in one session (a
// workspace and its calculation context) bound to the main thread, as the
// program's own entry points bind one.
#include <gtest/gtest.h>

#include "data/context.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const tavo::BoundSession session;
  return RUN_ALL_TESTS();
}
