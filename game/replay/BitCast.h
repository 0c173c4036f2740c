#pragma once
// The bits of a value read as another type of the same size, for writing
// floats exactly and comparing them bit for bit. The browser build's
// standard library has no std::bit_cast.
#include <cstring>
#include <type_traits>

template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "BitCast between types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>, "BitCast of plain values");
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}
