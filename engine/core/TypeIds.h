#pragma once
// Small numbers for classes, so that asking whether a component is a T
// costs a table read. A dynamic_cast walks the class's bases and compares
// type names on the way, and lookups and finds ask it of every component
// they pass, many times a frame. What a dynamic_cast answers for one object
// of a class it answers for all of them, so each answer is asked for once
// per pair of classes and kept. The engine runs on one thread, and so do
// these tables.
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class TypeIds {
 public:
  // 0 is no class: ids start at 1.
  static std::uint32_t Of(const std::type_info& type);
  template <class T> static std::uint32_t Of() {
    static const std::uint32_t id = Of(typeid(T));
    return id;
  }

  enum Relation : std::uint8_t { kUnknown = 0, kIsNot = 1, kIs = 2 };
  // Whether an object whose own class is `own` is an `asked`, as learned.
  static Relation Known(std::uint32_t own, std::uint32_t asked) {
    if (own >= relations_.size()) return kUnknown;
    const std::vector<Relation>& row = relations_[own];
    return asked < row.size() ? row[asked] : kUnknown;
  }
  static void Learn(std::uint32_t own, std::uint32_t asked, bool is);

 private:
  // By own class, then asked class. Constant-initialised: classes get ids
  // from static initialisers (component registration) in any order.
  static inline std::vector<std::vector<Relation>> relations_;
};

}  // namespace engine
