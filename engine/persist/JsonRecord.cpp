/*
 * Turns records into one-line JSON text and back into typed fields. Incoming text goes through
 * Parse, which checks nesting before it builds a value; a JsonRecordReader over that value then
 * answers one key at a time. The getters share one path: Has settles absence, a type test follows,
 * and WrongType throws. The reader keeps a reference to the object, so the parsed value must
 * outlive it.
 */
#include "engine/persist/JsonRecord.h"

#include <limits>

#include "engine/core/JsonText.h"
#include "engine/persist/PersistErrors.h"

namespace engine {

std::string ToCompactJson(const OrderedJson& value) {
  // Strings that are not valid UTF-8 would make the text unreadable later;
  // replace the bad bytes rather than fail a save.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json JsonRecordReader::Parse(std::string_view text, const std::string& source) {
  if (JsonNestingDepth(text, kMaxRecordDepth) > kMaxRecordDepth)
    throw DataFormatError(source, "not a record: nested deeper than " + std::to_string(kMaxRecordDepth) + " levels");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The parser quotes the token it stopped at, which may be most of a
    // large file: keep the message to a line.
    std::string why = e.what();
    // A message of 500 characters ends up as 163: the first 160 and three dots.
    if (why.size() > 160) why = why.substr(0, 160) + "...";
    throw DataFormatError(source, "not valid JSON: " + why);
  }
}

JsonRecordReader::JsonRecordReader(const nlohmann::json& object, std::string source)
    : object_(object), source_(std::move(source)) {
  // The parameter has been moved from by now, so the error has to name source_.
  if (!object_.is_object())
    throw DataFormatError(source_, std::string("expected a JSON object, found ") + object_.type_name());
}

// Looks the key up with at, which throws for an absent key, so callers test Has first.
void JsonRecordReader::WrongType(const char* key, const char* expected) const {
  throw DataFormatError(source_,
                        std::string("key \"") + key + "\": expected " + expected + ", found " + DescribeJsonValue(object_.at(key)));
}

// The unsigned test must come first, because is_number_integer is also true for unsigned values:
// 18446744073709551615 read as int64 would turn into -1 and pass. Here it exceeds 2147483647 and
// is refused, while -5 takes the second branch.
bool JsonRecordReader::ToInt32(const nlohmann::json& value, std::int32_t& out) {
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(i);
    return true;
  }
  // Floating-point numbers end here, even whole ones such as 3.0.
  return false;
}

bool JsonRecordReader::Has(const char* key) const {
  auto it = object_.find(key);
  return it != object_.end() && !it->is_null();
}

std::optional<std::int32_t> JsonRecordReader::Int32(const char* key) const {
  if (!Has(key)) return std::nullopt;
  std::int32_t out = 0;
  if (!ToInt32(object_.at(key), out)) WrongType(key, "a 32-bit integer");
  return out;
}

std::optional<std::vector<std::int32_t>> JsonRecordReader::Int32Array(const char* key) const {
  if (!Has(key)) return std::nullopt;
  const nlohmann::json& value = object_.at(key);
  if (!value.is_array()) WrongType(key, "an array of 32-bit integers");
  std::vector<std::int32_t> out;
  out.reserve(value.size());
  // One bad element refuses the whole array. An empty array gives an empty vector, which callers
  // can tell from an absent key.
  for (const auto& element : value) {
    std::int32_t v = 0;
    if (!ToInt32(element, v)) WrongType(key, "an array of 32-bit integers");
    out.push_back(v);
  }
  return out;
}

std::optional<std::string> JsonRecordReader::String(const char* key) const {
  if (!Has(key)) return std::nullopt;
  const nlohmann::json& value = object_.at(key);
  if (!value.is_string()) WrongType(key, "a string");
  return value.get<std::string>();
}

}  // namespace engine
