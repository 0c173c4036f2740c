/*
 * Checks the compact JSON writer and the reader for typed fields. Reading goes in two stages:
 * Parse rejects text that is not JSON, then the reader rejects a root that is not an object and
 * checks a field's type when it is asked for.
 */
#include "engine/persist/JsonRecord.h"

#include <gtest/gtest.h>

#include "engine/persist/PersistErrors.h"

namespace {

using engine::JsonRecordReader;

TEST(JsonRecord, WriterIsCompactAndKeepsFieldOrder) {
  engine::OrderedJson j;
  // Not in alphabetical order, so a writer that sorts its keys would fail.
  j["zeta"] = 1;
  j["alpha"] = std::vector<int>{12, 0};
  j["name"] = "Ünïcode";
  EXPECT_EQ(engine::ToCompactJson(j), "{\"zeta\":1,\"alpha\":[12,0],\"name\":\"Ünïcode\"}");
}

TEST(JsonRecord, ReaderToleratesOrderExtraAndMissingKeys) {
  const auto json = JsonRecordReader::Parse(R"({"extra":{"x":[1]},"b":[1,-2],"a":2147483647,"n":null})", "t");
  JsonRecordReader r(json, "t");
  EXPECT_EQ(r.Int32("a"), 2147483647);
  EXPECT_EQ(r.Int32Array("b"), (std::vector<std::int32_t>{1, -2}));
  // A missing key and an explicit null both read as no value; a value of the wrong type is an
  // error instead.
  EXPECT_EQ(r.Int32("missing"), std::nullopt);
  EXPECT_EQ(r.Int32("n"), std::nullopt);
  EXPECT_EQ(r.Int32Array("n"), std::nullopt);
}

TEST(JsonRecord, WrongTypesAndBadTextAreFormatErrorsNamingSourceAndKey) {
  // The numbers lie one past either end of the int32 range, and the last one, 2^64 - 1, would turn
  // into -1 if it were simply cast.
  const char* ints[] = {R"({"k":"3"})", R"({"k":3.5})", R"({"k":true})", R"({"k":2147483648})",
                        R"({"k":-2147483649})", R"({"k":[3]})", R"({"k":18446744073709551615})"};
  for (const char* text : ints) {
    const auto json = JsonRecordReader::Parse(text, "save.json");
    try {
      JsonRecordReader(json, "save.json").Int32("k");
      ADD_FAILURE() << text;
    } catch (const engine::DataFormatError& e) {
      EXPECT_NE(std::string(e.what()).find("save.json: key \"k\""), std::string::npos) << e.what();
    }
  }
  // One bad element spoils the whole array, and a lone number is not taken as an array of one.
  for (const char* text : {R"({"k":{}})", R"({"k":[1,"2"]})", R"({"k":[1.5]})", R"({"k":7})"}) {
    const auto json = JsonRecordReader::Parse(text, "save.json");
    EXPECT_THROW(JsonRecordReader(json, "save.json").Int32Array("k"), engine::DataFormatError) << text;
  }
  for (const char* text : {"[1,2]", "3", "\"text\""}) {
    // Parsing succeeds here, since these are valid JSON; it is the reader's constructor that
    // insists on an object.
    const auto json = JsonRecordReader::Parse(text, "save.json");
    EXPECT_THROW(JsonRecordReader(json, "save.json"), engine::DataFormatError) << text;
  }
  for (const char* text : {"{", "{\"a\":}", "", "\xff\xfe"}) {
    EXPECT_THROW(JsonRecordReader::Parse(text, "save.json"), engine::DataFormatError) << text;
  }
}

}  // namespace
