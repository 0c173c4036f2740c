/*
 * Checks how save records are turned into JSON text and into a binary stream, and how both are
 * read back from disk. Expected sizes and bytes are spelled out, so a change to the stored format
 * fails here even if writing and reading still agree with each other. Other tests cover what
 * counts as no record, an empty record or damage, and when a writer keeps the previous file as a
 * backup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/levels/Persistent.h"

namespace {

using engine::FileAccess;

class SaveGamePersistentTest : public ::testing::Test {
 protected:
  // The tests never create this subfolder themselves; they write straight into it.
  std::string Path(const std::string& name) const { return (dir.Path() / "Persistent" / name).string(); }
  // The marker keeps a file that does not exist apart from one that is empty.
  static std::string Read(const std::string& path) { return FileAccess::ReadAll(path).value_or("<missing>"); }

  engine::TemporaryDataDirectory dir;
};

// Passing nullopt leaves walletData out of the text, while an empty vector writes "[]". The two
// are different records and must stay so after a round trip.
SaveFileData Record(std::int32_t stage, std::optional<std::vector<std::int32_t>> wallets) {
  SaveFileData d;
  d.currentStage = stage;
  d.walletData = std::move(wallets);
  return d;
}

const std::string kExampleJson = R"({"currentStage":3,"walletData":[12,0]})";

TEST_F(SaveGamePersistentTest, JsonTextIsCompactInFieldOrder) {
  EXPECT_EQ(Persistent::DataToJson(Record(3, std::vector<std::int32_t>{12, 0})), kExampleJson);
  EXPECT_EQ(kExampleJson.size(), 38u);
  EXPECT_EQ(Persistent::DataToJson(SaveFileData{}), R"({"currentStage":0})");
  EXPECT_EQ(Persistent::DataToJson(Record(-1, std::vector<std::int32_t>{})), R"({"currentStage":-1,"walletData":[]})");

  Persistent::SaveJson(Record(3, std::vector<std::int32_t>{12, 0}), Path("data.json"));
  EXPECT_EQ(Read(Path("data.json")), kExampleJson);  // no byte-order mark, no newline
}

TEST_F(SaveGamePersistentTest, BinFileIsTheRecordStreamOfTheText) {
  Persistent::SaveBin(Record(3, std::vector<std::int32_t>{12, 0}), Path("data.bin"));
  const std::string bytes = Read(Path("data.bin"));
  // 23 bytes come before the text, then its 38 bytes, then one closing byte: 62. The last of the
  // 23 is the length, 0x26 = 38.
  ASSERT_EQ(bytes.size(), 62u);
  // The size is passed explicitly because the bytes contain zeros. Built from the literal alone,
  // the string would end at the first zero, which is its very first byte.
  EXPECT_EQ(bytes.substr(0, 23), std::string("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00"
                                             "\x06\x01\x00\x00\x00\x26",
                                             23));
  EXPECT_EQ(bytes.substr(23, 38), kExampleJson);
  EXPECT_EQ(bytes.back(), '\x0B');
}

TEST_F(SaveGamePersistentTest, EveryWrittenRecordReadsBack) {
  // Covers a record without wallets, one with an empty list, and both ends of the 32-bit range.
  // The smallest value is written as a subtraction because 2147483648 does not fit an int literal.
  const SaveFileData records[] = {
      SaveFileData{},
      Record(0, std::vector<std::int32_t>{}),
      Record(3, std::vector<std::int32_t>{12, 0}),
      Record(2147483647, std::vector<std::int32_t>{-2147483647 - 1, 2147483647, 0, 5}),
  };
  for (const auto& r : records) {
    Persistent::SaveJson(r, Path("data.json"));
    Persistent::SaveBin(r, Path("data.bin"));
    // Readers return a null pointer when there is nothing to read, so this is asserted before the
    // results are dereferenced.
    ASSERT_TRUE(Persistent::LoadJsonFile(Path("data.json")));
    ASSERT_TRUE(Persistent::LoadBinFile(Path("data.bin")));
    EXPECT_EQ(*Persistent::LoadJsonFile(Path("data.json")), r) << Persistent::DataToJson(r);
    EXPECT_EQ(*Persistent::LoadBinFile(Path("data.bin")), r) << Persistent::DataToJson(r);
  }
}

// The length is stored seven bits to a byte, with the top bit set when another byte follows. 127
// fits in one byte, 0x7F; 128 needs two, 0x80 0x01. The text around the balances takes 34
// characters, and 47 digits with 46 commas add 93, which makes 127. The whole file therefore grows
// from 151 bytes to 153, two more for one more character.
TEST_F(SaveGamePersistentTest, LengthOfTheTextCrossesToTwoBytesAt128) {
  for (std::size_t size : {127u, 128u}) {
    // 47 one-digit balances give 127 bytes; one two-digit balance makes 128.
    std::vector<std::int32_t> wallets(47, 1);
    if (size == 128) wallets[0] = 10;
    const SaveFileData r = Record(0, wallets);
    ASSERT_EQ(Persistent::DataToJson(r).size(), size);
    Persistent::SaveBin(r, Path("data.bin"));
    const std::string bytes = Read(Path("data.bin"));
    EXPECT_EQ(bytes.size(), 23 + (size == 127 ? 1 : 2) + size);
    EXPECT_EQ(bytes.substr(22, size == 127 ? 1 : 2), size == 127 ? std::string("\x7F") : std::string("\x80\x01"));
    EXPECT_EQ(*Persistent::LoadBinFile(Path("data.bin")), r);
  }
}

TEST_F(SaveGamePersistentTest, ShorterSaveReplacesTheWholeFileAndOldInPlaceFilesStillRead) {
  Persistent::SaveBin(Record(12, std::vector<std::int32_t>{1200, 5}), Path("data.bin"));
  Persistent::SaveBin(Record(13, std::nullopt), Path("data.bin"));
  const std::string json = R"({"currentStage":13})";
  // 24 bytes surround a text shorter than 128: 23 before it and one after. A longer file would
  // mean that part of the first save was left behind.
  EXPECT_EQ(Read(Path("data.bin")).size(), 24 + json.size());

  // Older builds overwrote in place and left the tail of the longer stream.
  std::string inPlace = engine::nrbf::WriteStringStream(R"({"currentStage":12,"walletData":[1200,5]})");
  const std::string shorter = engine::nrbf::WriteStringStream(json);
  // Lays the 43-byte stream over the start of the 65-byte one, so 22 old bytes remain after the
  // new end marker. The reader must stop at that marker and ignore them.
  inPlace.replace(0, shorter.size(), shorter);
  FileAccess::WriteAtomically(Path("data.bin"), inPlace);
  EXPECT_EQ(Persistent::BinFileToJson(Path("data.bin")), json);
  EXPECT_EQ(Persistent::LoadBinFile(Path("data.bin"))->currentStage, 13);
}

TEST_F(SaveGamePersistentTest, ReadersFollowTheLenientRulesOfTheFormat) {
  // A null pointer means there was no record at all. The text "null" and an empty object are
  // records, with every field at its default.
  EXPECT_EQ(Persistent::JsonToData(std::nullopt), nullptr);
  EXPECT_EQ(Persistent::JsonToData(""), nullptr);
  EXPECT_EQ(*Persistent::JsonToData("null"), SaveFileData{});
  // Fields are matched by name, so their order does not matter and unknown ones are skipped.
  EXPECT_EQ(*Persistent::JsonToData(R"({"walletData":[4,5],"unknown":{"a":1},"currentStage":9})"),
            Record(9, std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(*Persistent::JsonToData(R"({"currentStage":2,"walletData":null})"), Record(2, std::nullopt));
  EXPECT_EQ(*Persistent::JsonToData("{}"), SaveFileData{});

  EXPECT_EQ(Persistent::JsonFileToJson(Path("data.json")), "");
  EXPECT_EQ(Persistent::LoadJsonFile(Path("data.json")), nullptr);
  EXPECT_EQ(Persistent::BinFileToJson(Path("data.bin")), "");
  FileAccess::WriteAtomically(Path("data.bin"), "");
  EXPECT_EQ(Persistent::BinFileToJson(Path("data.bin")), "");
  EXPECT_EQ(Persistent::LoadBinFile(Path("data.bin")), nullptr);
  // A null record as the root.
  FileAccess::WriteAtomically(Path("data.bin"), engine::nrbf::WriteStringStream("").substr(0, 17) + "\x0A\x0B");
  EXPECT_EQ(Persistent::BinFileToJson(Path("data.bin")), std::nullopt);

  EXPECT_NO_THROW(Persistent::RemoveFile(Path("never-written.json")));
}

// A missing field may take its default, but a present one of the wrong type must throw. Read as 0,
// a damaged save would look like a new game and could be saved over. The last text lacks its
// closing brace, as a file cut short would.
TEST_F(SaveGamePersistentTest, WrongTypedValuesAreDamageNotZero) {
  for (const char* text : {R"({"currentStage":"3"})", R"({"currentStage":3.5})", R"({"walletData":[1,"x"]})",
                           R"({"walletData":5})", R"([3])", R"({"currentStage":3)"}) {
    EXPECT_THROW(Persistent::JsonToData(std::string(text)), engine::DataFormatError) << text;
  }
}

TEST_F(SaveGamePersistentTest, LoadFileChoosesByTheExactExtension) {
  Persistent::SaveJson(Record(4, std::nullopt), Path("slot.json"));
  Persistent::SaveBin(Record(5, std::nullopt), Path("slot.bin"));
  EXPECT_EQ(Persistent::LoadFile(Path("slot.json"))->currentStage, 4);
  EXPECT_EQ(Persistent::LoadFile(Path("slot.bin"))->currentStage, 5);

  // Even an existing, valid file is not read under another spelling.
  Persistent::SaveJson(Record(6, std::nullopt), Path("slot.JSON"));
  // Only the last extension of the last path part counts: "slot.json.bak" ends in .bak, and in
  // "dir.json/slot" the dot belongs to the folder. Most of these files do not exist, so the error
  // must come from the name and not from a failed read.
  for (const char* name : {"slot.JSON", "slot.Bin", "slot.txt", "slot", "slot.json.bak", "dir.json/slot"}) {
    try {
      Persistent::LoadFile(Path(name));
      ADD_FAILURE() << name;
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "File extension must be .json or .bin.");
      EXPECT_EQ(e.ParamName(), "filePath");
    }
  }
}

TEST_F(SaveGamePersistentTest, WritersKeepThePreviousGoodFileAsBackup) {
  Persistent::SaveJson(Record(1, std::nullopt), Path("data.json"));
  EXPECT_FALSE(FileAccess::Exists(Path("data.json.bak")));
  Persistent::SaveJson(Record(2, std::nullopt), Path("data.json"));
  EXPECT_EQ(Read(Path("data.json.bak")), R"({"currentStage":1})");

  // A damaged or empty file is never taken as a backup.
  for (const char* bad : {"{\"currentStage\":", "null", ""}) {
    // Puts the bad content in place directly, without going through SaveJson, so this step makes
    // no backup of its own. "null" is refused as a backup although the reader accepts it as a
    // default record. The backup must therefore still hold stage 1 after each round.
    FileAccess::WriteAtomically(Path("data.json"), bad);
    Persistent::SaveJson(Record(3, std::nullopt), Path("data.json"));
    EXPECT_EQ(Read(Path("data.json.bak")), R"({"currentStage":1})") << bad;
  }
  EXPECT_EQ(Read(Path("data.json")), R"({"currentStage":3})");

  Persistent::SaveBin(Record(7, std::nullopt), Path("data.bin"));
  Persistent::SaveBin(Record(8, std::nullopt), Path("data.bin"));
  // Read with LoadBinFile because LoadFile would reject the .bak extension.
  EXPECT_EQ(Persistent::LoadBinFile(Path("data.bin.bak"))->currentStage, 7);
}

}  // namespace
