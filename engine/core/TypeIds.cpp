#include "engine/core/TypeIds.h"

#include <string>
#include <unordered_map>

namespace engine {

namespace {
struct IdTables {
  std::unordered_map<const std::type_info*, std::uint32_t> byAddress;
  // A class may have more than one type_info object (one per library it
  // was emitted in): the name decides, the address only saves the compare.
  std::unordered_map<std::string, std::uint32_t> byName;
  std::uint32_t next = 1;
};
IdTables& Tables() {
  static IdTables tables;
  return tables;
}
}  // namespace

std::uint32_t TypeIds::Of(const std::type_info& type) {
  IdTables& t = Tables();
  if (auto it = t.byAddress.find(&type); it != t.byAddress.end()) return it->second;
  // A name marked '*' belongs to a class local to one file, which other
  // files may reuse for a class of their own: only its address tells.
  const char* name = type.name();
  std::uint32_t id = t.next;
  if (name[0] == '*') {
    ++t.next;
  } else {
    auto [named, fresh] = t.byName.try_emplace(name, id);
    if (fresh) ++t.next;
    id = named->second;
  }
  t.byAddress.emplace(&type, id);
  return id;
}

void TypeIds::Learn(std::uint32_t own, std::uint32_t asked, bool is) {
  if (own == 0 || asked == 0) return;
  if (own >= relations_.size()) relations_.resize(own + 1);
  std::vector<Relation>& row = relations_[own];
  if (asked >= row.size()) row.resize(asked + 1, kUnknown);
  row[asked] = is ? kIs : kIsNot;
}

}  // namespace engine
