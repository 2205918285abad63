// The calculator's JSON writer: what it writes is the same whether it
// fits the writer's own buffer or runs past it many times over, and the
// caller's text is whole once the writer is gone or flushed.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "json_writer.h"

namespace tavo::calc {
namespace {

TEST(JsonWriterTest, ValuesOfEveryKind) {
  std::string out = "前:";
  {
    JsonWriter w(out);
    w.BeginObject();
    w.Key("n").Int(LLONG_MIN);
    w.Key("max").Int(LLONG_MAX);
    w.Key("km").Tenths(-5);
    w.Key("far").Tenths(12345);
    w.Key("yes").Bool(true);
    w.Key("none").Null();
    w.Key("text").String("東京\t\"駅\"\n\x01");
    w.Key("list").BeginArray().Int(1).OptionalInt(std::nullopt).OptionalString(std::string("a")).EndArray();
    w.EndObject();
  }
  EXPECT_EQ(out,
            "前:{\"n\":-9223372036854775808,\"max\":9223372036854775807,\"km\":-0.5,\"far\":1234.5,"
            "\"yes\":true,\"none\":null,\"text\":\"東京\\t\\\"駅\\\"\\n\\u0001\",\"list\":[1,null,\"a\"]}");
}

TEST(JsonWriterTest, ALongValueIsTheSameAsItsPiecesWritten) {
  // Built by hand beside the writer: many members and numbers across the
  // writer's buffer, a name and a text longer than the buffer.
  const std::string longName(700, 'k');
  const std::string longText(1500, 'x');
  std::string expected = "[";
  std::string out;
  JsonWriter w(out);
  w.BeginArray();
  for (int i = 0; i < 400; ++i) {
    if (i > 0) expected += ",";
    expected += "{\"line\":" + std::to_string(i * 1000003LL) + ",\"km\":" + std::to_string(i) + "." +
                std::to_string(i % 10) + ",\"station\":\"駅" + std::to_string(i) + "\"}";
    w.BeginObject().Key("line").Int(i * 1000003LL).Key("km").Tenths(i * 10 + i % 10);
    w.Key("station").String("駅" + std::to_string(i)).EndObject();
  }
  expected += ",{\"" + longName + "\":\"" + longText + "\"}]";
  w.BeginObject().Key(longName).String(longText).EndObject().EndArray();
  w.Flush();
  EXPECT_EQ(out, expected);
  // Flushing again adds nothing.
  w.Flush();
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace tavo::calc
