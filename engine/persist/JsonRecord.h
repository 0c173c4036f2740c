#pragma once
// JSON for plain records of public fields: compact writing in field order,
// and a reader that is tolerant of key order, extra keys and missing keys but
// treats a value of the wrong type as damage (DataFormatError naming the
// source and the key), never as a crash or a silent zero.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Keeps keys in insertion order, which is the field order of the record.
using OrderedJson = nlohmann::ordered_json;

// No spaces, no line breaks, no trailing newline; UTF-8 as is.
std::string ToCompactJson(const OrderedJson& value);

class JsonRecordReader {
 public:
  // Records are flat: a value nested deeper than this is damage, refused
  // before it is built (walking or printing it would recurse that deep).
  static constexpr int kMaxRecordDepth = 32;
  // Throws DataFormatError when the text is not JSON or nests too deep.
  static nlohmann::json Parse(std::string_view text, const std::string& source);

  // `object` must be a JSON object, otherwise DataFormatError.
  JsonRecordReader(const nlohmann::json& object, std::string source);

  bool Has(const char* key) const;  // present and not null
  // Absent or null: nothing. Present with another type or out of range: DataFormatError.
  std::optional<std::int32_t> Int32(const char* key) const;
  std::optional<std::vector<std::int32_t>> Int32Array(const char* key) const;
  std::optional<std::string> String(const char* key) const;

 private:
  [[noreturn]] void WrongType(const char* key, const char* expected) const;
  static bool ToInt32(const nlohmann::json& value, std::int32_t& out);

  const nlohmann::json& object_;
  std::string source_;
};

}  // namespace engine
