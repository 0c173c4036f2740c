#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
struct RegistryData {
  std::map<std::string, std::unique_ptr<ComponentType>> byName;
  std::map<std::type_index, ComponentType*> byType;
};
RegistryData& Data() {
  static RegistryData d;
  return d;
}
std::string& Root() {
  static std::string root = "content";
  return root;
}
}  // namespace

void ReadContext::RunFixups() {
  auto list = std::move(fixups);
  fixups.clear();
  for (auto& f : list) f();
}

void FieldCodec<glm::quat>::Read(glm::quat& v, const Json& j, ReadContext& c) {
  if (j.is_array() && j.size() == 4) {
    float q[4];
    ReadFloats<4>(q, j, c, "[x, y, z, w]");
    v = glm::quat(q[3], q[0], q[1], q[2]);
    return;
  }
  glm::vec3 e;
  ReadFloats<3>(&e[0], j, c, "Euler angles [x, y, z] in degrees");
  v = EulerDegrees(e);
}
Json FieldCodec<glm::quat>::Write(const glm::quat& v, WriteContext&) {
  glm::vec3 e = ToEulerDegrees(v);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(Color& v, const Json& j, ReadContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        char* end = nullptr;
        unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
        if (end && *end == 0) {
          if (s.size() == 7) x = (x << 8) | 0xFF;
          v = {((x >> 24) & 0xFF) / 255.0f, ((x >> 16) & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f,
               (x & 0xFF) / 255.0f};
          return;
        }
      }
    }
    c.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  if (j.is_array() && j.size() == 3) {
    float f[3];
    ReadFloats<3>(f, j, c, "[r, g, b]");
    v = {f[0], f[1], f[2], 1};
    return;
  }
  float f[4];
  ReadFloats<4>(f, j, c, "a colour [r, g, b, a]");
  v = {f[0], f[1], f[2], f[3]};
}
Json FieldCodec<Color>::Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

const ComponentType* FindComponentTypeByName(const std::string& name) { return ComponentRegistry::Find(name); }

Component* FindComponentOfType(GameObject& o, const ComponentType& type) {
  for (auto& c : o.Components()) {
    for (const ComponentType* t = c->Type(); t; t = t->Base())
      if (t == &type) return c.get();
  }
  return nullptr;
}

std::string ObjectIdString(const GameObject* o, WriteContext& w) {
  if (w.idOf) return w.idOf(o);
  return o ? o->Path() : std::string();
}

// ---- types -------------------------------------------------------------------

const ComponentType* ComponentType::Base() const {
  return baseName.empty() ? nullptr : ComponentRegistry::Find(baseName);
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

// ---- assets ------------------------------------------------------------------

std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>>& Assets::Loaders() {
  static std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>> l;
  return l;
}
std::map<std::string, std::shared_ptr<void>>& Assets::Cache() {
  static std::map<std::string, std::shared_ptr<void>> c;
  return c;
}
void Assets::SetContentRoot(std::string root) { Root() = std::move(root); }
const std::string& Assets::ContentRoot() { return Root(); }
std::string Assets::ResolvePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return Root() + "/" + path;
}
void Assets::ClearCache() { Cache().clear(); }

std::string Assets::PathOf(const void* asset) {
  for (auto& [path, a] : Cache())
    if (a.get() == asset) return path;
  return {};
}

Json Assets::ReadJsonFile(const std::string& path) {
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) throw ContentError(path, "", "", "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return Json::parse(ss.str());
  } catch (const Json::parse_error& e) {
    throw ContentError(path, "", "", std::string("not valid JSON: ") + e.what());
  }
}

std::shared_ptr<const void> Assets::LoadUntyped(std::type_index type, const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto& loaders = Loaders();
  auto l = loaders.find(type);
  if (l == loaders.end())
    throw ContentError(path, "", "", "no loader for assets of type " + ComponentRegistry::Demangle(type.name()));
  std::shared_ptr<void> asset = l->second(ReadJsonFile(path), path);
  cache[path] = asset;
  return asset;
}

}  // namespace engine
