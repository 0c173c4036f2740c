#include "engine/core/Registry.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// byName owns the types; byType points into the same entries, which stay at their address because
// each is held by unique_ptr.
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
  // The list is moved out first, so a fixup that queues another does not disturb this loop; the
  // new one waits for the next run. Reference fixups write through the address of their field, so
  // the components must neither move nor die before this is called.
  auto list = std::move(fixups);
  fixups.clear();
  for (auto& f : list) f();
}

void FieldCodec<glm::quat>::Read(glm::quat& v, const Json& j, ReadContext& c) {
  if (j.is_array() && j.size() == 4) {
    float q[4];
    ReadFloats<4>(q, j, c, "[x, y, z, w]");
    // Content gives w last, but this constructor takes it first.
    v = glm::quat(q[3], q[0], q[1], q[2]);
    return;
  }
  // Anything but a four-element array lands here, so a wrong shape is reported as bad Euler
  // angles.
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
          // Without alpha digits the colour is made opaque: "#ff8000" becomes 0xff8000ff, which
          // reads as 1, 0.502, 0, 1.
          if (s.size() == 7) x = (x << 8) | 0xFF;
          v = {((x >> 24) & 0xFF) / 255.0f, ((x >> 16) & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f,
               (x & 0xFF) / 255.0f};
          return;
        }
      }
    }
    // Fail throws, so a bad string never reaches the array cases below.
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
    // Walking up the bases lets a request for a base type find a derived component; the first
    // match in component order is returned.
    for (const ComponentType* t = c->Type(); t; t = t->Base())
      if (t == &type) return c.get();
  }
  return nullptr;
}

std::string ObjectIdString(const GameObject* o, WriteContext& w) {
  // A caller's own id scheme takes precedence and is also asked about null; otherwise the object's
  // path serves as its id.
  if (w.idOf) return w.idOf(o);
  return o ? o->Path() : std::string();
}

// ---- types -------------------------------------------------------------------

const ComponentType* ComponentType::Base() const {
  // Looked up on each call, so a derived type may register before its base. An unregistered base
  // reads as no base.
  return baseName.empty() ? nullptr : ComponentRegistry::Find(baseName);
}

const FieldInfo* ComponentType::FindField(const std::string& n) const {
  // The search starts at the most derived type, so its field hides a base field of the same name.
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
  // Adding a known name reuses its entry, so pointers already handed out stay valid.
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
  // The demangled text is allocated with malloc and must be freed here; freeing null after a
  // failure does nothing. What follows the last "::" is kept, so "engine::Light" gives "Light".
  std::free(d);
  auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

// ---- assets ------------------------------------------------------------------

std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>>& Assets::Loaders() {
  static std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>> l;
  return l;
}
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Assets::Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
  return c;
}
void Assets::SetContentRoot(std::string root) { Root() = std::move(root); }
const std::string& Assets::ContentRoot() { return Root(); }
std::string Assets::ResolvePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return Root() + "/" + path;
}
namespace {
// Files that failed to load, as they failed: a broken file named from many
// places is read (and refused) once, not at every reference.
std::map<std::pair<std::type_index, std::string>, ContentError>& Failures() {
  static std::map<std::pair<std::type_index, std::string>, ContentError> failures;
  return failures;
}
// Counts failures that depend on where a file was loaded from (a chain of
// templates that loops or runs too deep), which are not the file's own.
int g_contextualFailures = 0;
}  // namespace

void Assets::ClearCache() {
  Cache().clear();
  Failures().clear();
}

std::string Assets::PathOf(const void* asset) {
  for (auto& [key, a] : Cache())
    if (a.get() == asset) return key.second;
  return {};
}

bool Assets::IsContentPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing slash yields one last empty segment: "a/" has size
  // 2, and the pass starting at 2 rejects it. For "a/b" the start moves 0, 2, 4 and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment(path.data() + start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Assets::ContentPath(const std::string& path) {
  if (!IsContentPath(path))
    throw ContentError(path, "", "", "not a path inside the content folder (relative, without '.' or '..')");
  return ResolvePath(path);
}

std::string Assets::ReadFile(const std::string& path, std::size_t maxBytes) {
  return ReadResolvedFile(ContentPath(path), path, maxBytes);
}

std::string Assets::ReadResolvedFile(const std::string& full, const std::string& path, std::size_t maxBytes) {
  auto fail = [&](const std::string& what) { throw ContentError(path, "", "", what); };
  // Not blocking on open: a pipe in the folder would wait for a writer.
  const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(errno == ENOENT ? std::string("no such file") : std::string("cannot open: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) fail("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
    fail("larger than " + std::to_string(maxBytes >> 20) + " MB: not a content file");
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(std::string("cannot read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxBytes)  // grew while being read
      fail("larger than " + std::to_string(maxBytes >> 20) + " MB: not a content file");
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Json Assets::ReadJsonFile(const std::string& path) { return ParseJsonText(ReadFile(path), path); }

Json Assets::ParseJsonText(std::string_view text, const std::string& path) {
  // The scan stops at 257 levels, which is enough to tell that the limit of 256 is passed.
  if (JsonNestingDepth(text) > kMaxJsonDepth)
    throw ContentError(path, "", "", "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {  // out_of_range too: a number too large for a double
    throw ContentError(path, "", "", std::string("not valid JSON: ") + e.what());
  }
}

std::shared_ptr<const void> Assets::LoadUntyped(std::type_index type, const std::string& path) {
  auto& cache = Cache();
  const auto key = std::make_pair(type, path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (auto it = Failures().find(key); it != Failures().end()) throw it->second;
  auto& loaders = Loaders();
  auto l = loaders.find(type);
  if (l == loaders.end())
    throw ContentError(path, "", "", "no loader for assets of type " + ComponentRegistry::Demangle(type.name()));

  // Files being loaded, outermost first: a template that places a template
  // loads it from inside its own load.
  static std::vector<std::string> loading;
  if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
    std::string chain;
    for (auto it = std::find(loading.begin(), loading.end(), path); it != loading.end(); ++it) chain += *it + " -> ";
    ++g_contextualFailures;
    throw ContentError(path, "", "", "places itself: " + chain + path);
  }
  if (static_cast<int>(loading.size()) >= kMaxNestedFiles) {
    ++g_contextualFailures;
    throw ContentError(path, "", "", "templates nested more than " + std::to_string(kMaxNestedFiles) + " files deep");
  }
  loading.push_back(path);
  struct Pop {
    ~Pop() { loading.pop_back(); }
  } pop;

  std::shared_ptr<void> asset;
  const int contextual = g_contextualFailures;
  auto remember = [&](const ContentError& e) {
    if (g_contextualFailures == contextual) Failures().emplace(key, e);
  };
  try {
    asset = l->second(ReadJsonFile(path), path);
  } catch (const Json::exception& e) {
    // A loader that reads a value of the wrong type without checking it
    // first: still a content error naming the file.
    const ContentError error(path, "", "", std::string("unexpected value: ") + e.what());
    remember(error);
    throw error;
  } catch (const ContentError& e) {
    remember(e);
    throw;
  }
  cache[key] = asset;
  return asset;
}

}  // namespace engine
