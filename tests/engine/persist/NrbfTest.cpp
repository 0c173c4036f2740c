/*
 * Pins down the byte layout of a stream that carries a single string, and how the reader treats
 * other or damaged input. The expected bytes are written out by hand, so writer and reader cannot
 * agree on a shared mistake. A stream is a 17-byte header, a string record with its length and
 * text, and one closing byte. A root that is not a string gives no value, while damage throws an
 * error that names the source.
 */
#include "engine/persist/Nrbf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/persist/PersistErrors.h"

namespace {

using engine::nrbf::ReadStringStream;
using engine::nrbf::WriteStringStream;

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

const std::string kHeader = Bytes({0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0});

TEST(Nrbf, SaveRecordStreamByteForByte) {
  const std::string json = R"({"currentStage":3,"walletData":[12,0]})";
  // The length byte below is 0x26, which is 38, so the text must keep this size. The total is 17 +
  // 1 + 4 + 1 + 38 + 1 = 62.
  ASSERT_EQ(json.size(), 38u);
  const std::string expected = kHeader + Bytes({0x06, 0x01, 0, 0, 0, 0x26}) + json + Bytes({0x0B});
  const std::string stream = WriteStringStream(json);
  EXPECT_EQ(stream.size(), 62u);
  EXPECT_EQ(stream, expected);
  EXPECT_EQ(ReadStringStream(stream), json);
}

TEST(Nrbf, LengthTakesOneToFiveBytes) {
  struct Case {
    std::uint32_t length;
    std::string encoded;
  } cases[] = {
      {0, Bytes({0x00})},
      {127, Bytes({0x7F})},
      {128, Bytes({0x80, 0x01})},
      {300, Bytes({0xAC, 0x02})},
      {16383, Bytes({0xFF, 0x7F})},
      {16384, Bytes({0x80, 0x80, 0x01})},
      {0x7FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
  };
  for (const auto& c : cases) {
    std::string out;
    engine::nrbf::AppendLength(out, c.length);
    EXPECT_EQ(out, c.encoded) << c.length;
  }
  for (std::size_t n : {127u, 128u, 16384u}) {
    const std::string text(n, 'x');
    const std::string stream = WriteStringStream(text);
    // The 23 fixed bytes are the header, the five bytes before the length and the closing byte.
    EXPECT_EQ(stream.size(), 23 + (n < 128 ? 1 : n < 16384 ? 2 : 3) + n);
    EXPECT_EQ(ReadStringStream(stream), text) << n;
  }
  // The length begins at offset 22, after 17 header bytes and 5 of the record.
  EXPECT_EQ(WriteStringStream(std::string(128, 'x')).substr(22, 2), Bytes({0x80, 0x01}));
}

TEST(Nrbf, ReaderStopsAtTheMessageEnd) {
  // What an in-place writer leaves when a shorter stream overwrites a longer one.
  const std::string longer = WriteStringStream(R"({"currentStage":12,"walletData":[1200,5]})");
  std::string file = WriteStringStream(R"({"currentStage":13})");
  // Adds the tail of the longer stream, so valid-looking bytes follow the closing one and must be
  // ignored.
  file += longer.substr(file.size());
  EXPECT_EQ(ReadStringStream(file), R"({"currentStage":13})");
}

TEST(Nrbf, RootThatIsNotAStringReadsAsNoText) {
  for (int recordType : {10 /* null */, 5 /* class */, 12 /* library */, 16 /* array */}) {
    EXPECT_EQ(ReadStringStream(kHeader + Bytes({recordType, 0x0B})), std::nullopt) << recordType;
  }
}

TEST(Nrbf, DamagedStreamsAreErrorsNamingTheSource) {
  const std::string good = WriteStringStream("{}");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a stream", "{\"currentStage\":3}"},
      {"header cut short", good.substr(0, 9)},
      {"no root record", kHeader},
      {"foreign version", Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0}) + good.substr(17)},
      {"string cut short", good.substr(0, good.size() - 2)},
      {"no message end", good.substr(0, good.size() - 1)},
      {"wrong record after string", good.substr(0, good.size() - 1) + Bytes({0x06})},
      {"string is not the root", kHeader + Bytes({0x06, 0x02, 0, 0, 0, 0x00, 0x0B})},
      {"length of six bytes", kHeader + Bytes({0x06, 0x01, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
      {"length over int32", kHeader + Bytes({0x06, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"length past the end", kHeader + Bytes({0x06, 0x01, 0, 0, 0, 0x7F, 'a', 0x0B})},
      {"unknown record type", kHeader + Bytes({0x63})},
  };
  for (const auto& c : cases) {
    try {
      ReadStringStream(c.bytes, "slot.bin");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const engine::DataFormatError& e) {
      EXPECT_EQ(e.Source(), "slot.bin") << c.what;
      EXPECT_NE(std::string(e.what()).find("slot.bin"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
