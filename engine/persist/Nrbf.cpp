/*
 * Writes and reads a binary record stream that carries one string. The writer appends header,
 * string record and end byte in a fixed order, and the reader walks the same order with a Cursor.
 * The Cursor owns the position: its reads check the remaining bytes before they touch them, and
 * damage is thrown with the offset reached.
 */
#include "engine/persist/Nrbf.h"

#include "engine/persist/PersistErrors.h"

namespace engine::nrbf {
namespace {

enum RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  BinaryObjectString = 6,
  MessageEnd = 11,
};

// Record types the format defines; any of them other than a string, as the
// first record after the header, is a root that is not a string.
bool IsOtherKnownRecord(std::uint8_t type) {
  // False also for 0, 6, 11 and 18 to 20. The caller handles 6 itself and reports the others as
  // damage.
  return (type >= 1 && type <= 17 && type != BinaryObjectString && type != MessageEnd) || type == 21 || type == 22;
}

// Works on the unsigned value so the shifts are well defined for negatives: -1 becomes FF FF FF
// FF, and 1 becomes 01 00 00 00.
void AppendInt32(std::string& out, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Borrows both the bytes and the source name, so neither may go away while it is in use.
class Cursor {
 public:
  Cursor(std::string_view bytes, const std::string& source) : bytes_(bytes), source_(source) {}

  [[noreturn]] void Damaged(const std::string& what) const {
    throw DataFormatError(source_, "damaged record stream: " + what + " at byte " + std::to_string(pos_));
  }
  void Need(std::size_t n, const char* what) const {
    // Compares with what is left instead of adding n to pos_, which could wrap. As pos_ never
    // passes the end, the subtraction cannot underflow.
    if (bytes_.size() - pos_ < n) Damaged(std::string("stream ends inside the ") + what);
  }
  std::uint8_t Byte(const char* what) {
    Need(1, what);
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::int32_t Int32(const char* what) {
    Need(4, what);
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(u);
  }
  // AC 02 reads as 0x2C + (2 << 7) = 44 + 256 = 300. With four full groups below it, a fifth byte
  // of 07 gives 2147483647; 08 would set the sign bit of an int32.
  std::uint32_t Length() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
      std::uint8_t b = Byte("string length");
      value |= std::uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        // The fifth byte may only carry the top bit group of a positive int32.
        if (i == 4 && b > 0x07) Damaged("string length out of range");
        return value;
      }
    }
    Damaged("string length longer than 5 bytes");
  }
  // The result points into the input and is not a copy.
  std::string_view Take(std::size_t n, const char* what) {
    Need(n, what);
    std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::string_view bytes_;
  const std::string& source_;
  std::size_t pos_ = 0;
};

}  // namespace

void AppendLength(std::string& out, std::uint32_t length) {
  while (length >= 0x80) {
    out.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<char>(length));
}

std::string WriteStringStream(std::string_view text) {
  std::string out;
  // 17 header bytes, 5 for the record type and object id, at most 5 for the length and 1 for the
  // end: 28 besides the text, so the appends need not reallocate.
  out.reserve(text.size() + 28);
  out.push_back(static_cast<char>(SerializedStreamHeader));
  AppendInt32(out, 1);   // root object id
  AppendInt32(out, -1);  // header id
  AppendInt32(out, 1);   // major version
  AppendInt32(out, 0);   // minor version
  out.push_back(static_cast<char>(BinaryObjectString));
  AppendInt32(out, 1);  // object id
  AppendLength(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
  out.push_back(static_cast<char>(MessageEnd));
  return out;
}

std::optional<std::string> ReadStringStream(std::string_view bytes, const std::string& source) {
  Cursor in(bytes, source);
  if (in.Byte("header") != SerializedStreamHeader) in.Damaged("no stream header");
  const std::int32_t rootId = in.Int32("header");
  in.Int32("header");  // header id: writers differ, nothing depends on it
  const std::int32_t major = in.Int32("header");
  const std::int32_t minor = in.Int32("header");
  if (major != 1 || minor != 0) in.Damaged("unknown format version " + std::to_string(major) + "." + std::to_string(minor));

  const std::uint8_t type = in.Byte("root record");
  // Tested before the damage check, so an intact stream with another kind of root gives nothing
  // instead of an error.
  if (IsOtherKnownRecord(type)) return std::nullopt;
  if (type != BinaryObjectString) in.Damaged("unexpected record type " + std::to_string(type));
  // Any root id is accepted as long as the string record repeats it.
  if (in.Int32("string record") != rootId) in.Damaged("string record is not the root object");
  const std::uint32_t length = in.Length();
  // Take checks the declared length against the remaining bytes before the string is built, so a
  // false length of 2 GB allocates nothing.
  std::string text(in.Take(length, "string"));
  if (in.Byte("message end") != MessageEnd) in.Damaged("no message end after the root string");
  return text;
}

}  // namespace engine::nrbf
