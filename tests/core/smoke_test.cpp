/*
 * Checks that the default hooks object records the message passed to SetMessage.
 */
#include <gtest/gtest.h>

#include "data/hooks.h"

TEST(Hooks, DefaultHooksRecordMessages) {
  tavo::Hooks().SetMessage("再考　該当駅なし");
  auto& rec = static_cast<tavo::RecordingHooks&>(tavo::Hooks());
  EXPECT_EQ(rec.message, "再考　該当駅なし");
}
