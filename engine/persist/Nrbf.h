#pragma once
// The [MS-NRBF] record stream holding one string as its root object:
//
//   00  root id 1 (int32)  header id -1 (int32)  major 1, minor 0 (int32 each)
//   06  object id 1 (int32)  length (7-bit encoded, 1 to 5 bytes)  UTF-8 bytes
//   0B  message end
//
// All integers little-endian. 23 + k + n bytes for a text of n bytes whose
// length takes k bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::nrbf {

std::string WriteStringStream(std::string_view text);

// The root string, or nothing when the root object is some other record (a
// null, a class, an array). Reading stops at the message end record; bytes
// after it are ignored. A stream that is truncated, has a foreign header or
// does not end its string with the end record raises DataFormatError naming
// `source`.
std::optional<std::string> ReadStringStream(std::string_view bytes, const std::string& source = {});

// 7 bits per byte, lowest group first, high bit on every byte but the last.
void AppendLength(std::string& out, std::uint32_t length);

}  // namespace engine::nrbf
