#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
struct RegistryData {
  std::map<std::string, std::unique_ptr<ComponentType>> byName;
  std::map<std::type_index, ComponentType*> byType;
  std::vector<std::pair<bool, const ComponentType*>> byId;  // looked up, found
};
RegistryData& Data() {
  static RegistryData d;
  return d;
}
}  // namespace

const ComponentType* FindComponentTypeByName(const std::string& name) { return ComponentRegistry::Find(name); }

Component* FindComponentOfType(GameObject& o, const ComponentType& type) {
  for (auto& c : o.Components()) {
    for (const ComponentType* t = c->Type(); t; t = t->Base())
      if (t == &type) return c.get();
  }
  return nullptr;
}

const ComponentType* ComponentType::Base() const {
  // A base registered later is looked for again until found.
  if (!base_ && !baseName.empty()) base_ = ComponentRegistry::Find(baseName);
  return base_;
}

const FieldInfo* ComponentType::FindField(const std::string& n) const {
  for (const ComponentType* t = this; t; t = t->Base())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* ComponentType::FindMethod(const std::string& n) const {
  for (const ComponentType* t = this; t; t = t->Base())
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const FieldInfo*> out;
  if (const ComponentType* b = Base()) out = b->AllFields();
  for (auto& f : fields) out.push_back(&f);
  return out;
}

ComponentType& ComponentRegistry::Add(const std::string& name, std::type_index type) {
  auto& d = Data();
  auto& slot = d.byName[name];
  if (!slot) slot = std::make_unique<ComponentType>();
  slot->name = name;
  slot->type = type;
  d.byType[type] = slot.get();
  d.byId.clear();
  return *slot;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto& d = Data();
  auto it = d.byName.find(name);
  return it == d.byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  auto& d = Data();
  auto it = d.byType.find(type);
  return it == d.byType.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::uint32_t typeId, const std::type_info& type) {
  auto& byId = Data().byId;
  if (typeId < byId.size() && byId[typeId].first) return byId[typeId].second;
  const ComponentType* found = Find(std::type_index(type));
  if (typeId >= byId.size()) byId.resize(typeId + 1);
  byId[typeId] = {true, found};
  return found;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : Data().byName) out.push_back(t.get());
  return out;
}

std::string ComponentRegistry::Demangle(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : mangled;
  std::free(d);
  auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}
}  // namespace engine
