#pragma once
// The component registry: every component type has a name, a factory, a
// description of its editor-set fields and the methods that can be called by
// name. One description serves loading scenes, spawning templates, inspector
// events, delayed calls and the tuning panel.
//
//   class Booster : public engine::Component {
//     ...
//     static void Describe(engine::TypeBuilder<Booster>& t) { t.Field("pad", &Booster::pad); }
//   };
//   RACER_REGISTER_COMPONENT(Booster);   // in Booster.cpp
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class ObjectTemplate;

// What a field reader needs besides the value: where it is (for errors), how
// to find objects of the file being read, and a place for work that must wait
// until every object of the file exists (references).
class ReadContext {
 public:
  std::string file;
  std::string objectPath;
  std::string field;
  std::function<GameObject*(const std::string& id)> findObject;
  std::vector<std::function<void()>> fixups;
  std::vector<ContentError>* errors = nullptr;  // collect instead of throwing

  [[noreturn]] void Fail(const std::string& what) const { throw ContentError(file, objectPath, field, what); }
  void Report(const std::string& what) {
    if (!errors) Fail(what);
    errors->emplace_back(file, objectPath, field, what);
  }
  void RunFixups();
};

class WriteContext {
 public:
  std::function<std::string(const GameObject*)> idOf;
};

// ---- value codecs --------------------------------------------------------------

template <class T, class = void>
struct FieldCodec;

// Optional name table for enums: specialise EnumNames<E> with a `static
// constexpr std::pair<const char*, E> values[]`. Without it, enums are numbers.
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

template <>
struct FieldCodec<bool> {
  static constexpr const char* kind = "bool";
  static void Read(bool& v, const Json& j, ReadContext& c) {
    if (!j.is_boolean()) c.Fail("expected true or false");
    v = j.get<bool>();
  }
  static Json Write(const bool& v, WriteContext&) { return v; }
};

// A JSON number as T when it fits: whole numbers within T's range, finite
// numbers within a float's. Content that gives 1e39 for a float or 2^32 for
// an int is refused rather than read as infinity or a wrapped value.
template <class T>
bool JsonToNumber(const Json& j, T& out) {
  if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (!std::in_range<T>(u)) return false;
      out = static_cast<T>(u);
      return true;
    }
    if (j.is_number_integer()) {
      const auto i = j.get<std::int64_t>();
      if (!std::in_range<T>(i)) return false;
      out = static_cast<T>(i);
      return true;
    }
    return false;
  } else {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(d);
    return true;
  }
}

// What JsonToNumber accepts, for messages.
template <class T>
std::string NumberRangeText() {
  if constexpr (std::is_integral_v<T>)
    return "expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max());
  else
    return "expected a finite number of at most 3.4e38 in size";
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* kind = std::is_integral_v<T> ? "int" : "float";
  static void Read(T& v, const Json& j, ReadContext& c) {
    if (!j.is_number()) c.Fail("expected a number");
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) c.Fail("expected a whole number");
    }
    if (!JsonToNumber(j, v)) c.Fail(NumberRangeText<T>());
  }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kind = "string";
  static void Read(std::string& v, const Json& j, ReadContext& c) {
    if (!j.is_string()) c.Fail("expected a string");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <int N>
inline void ReadFloats(float* out, const Json& j, ReadContext& c, const char* what) {
  if (!j.is_array() || j.size() != N) c.Fail(std::string("expected ") + what);
  for (int i = 0; i < N; ++i) {
    if (!JsonToNumber(j[static_cast<std::size_t>(i)], out[i]))
      c.Fail(std::string("expected ") + what + " of finite numbers");
  }
}

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static constexpr const char* kind = N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4";
  static void Read(V& v, const Json& j, ReadContext& c) {
    ReadFloats<N>(&v[0], j, c, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]");
  }
  static Json Write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<glm::quat> {
  static constexpr const char* kind = "rotation";
  static void Read(glm::quat& v, const Json& j, ReadContext& c);
  static Json Write(const glm::quat& v, WriteContext&);
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static constexpr const char* kind = "color";
  static void Read(Color& v, const Json& j, ReadContext& c);
  static Json Write(const Color& v, WriteContext&);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* kind = "enum";
  using U = std::underlying_type_t<E>;
  static void Read(E& v, const Json& j, ReadContext& c) {
    if (j.is_number_integer()) {
      U u{};
      if (!JsonToNumber(j, u)) c.Fail(NumberRangeText<U>());
      v = static_cast<E>(u);
      return;
    }
    if constexpr (EnumNames<E>::defined) {
      if (j.is_string()) {
        for (auto& [name, value] : EnumNames<E>::values)
          if (j.get<std::string>() == name) {
            v = value;
            return;
          }
        c.Fail("unknown value '" + j.get<std::string>() + "'");
      }
      // A flag mask may be written as a list of names.
      if (j.is_array()) {
        U mask = 0;
        for (auto& item : j) {
          E one{};
          Read(one, item, c);
          mask |= static_cast<U>(one);
        }
        v = static_cast<E>(mask);
        return;
      }
    }
    c.Fail("expected an enum value");
  }
  static Json Write(const E& v, WriteContext&) {
    if constexpr (EnumNames<E>::defined) {
      for (auto& [name, value] : EnumNames<E>::values)
        if (value == v) return name;
    }
    return static_cast<U>(v);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr const char* kind = "list";
  static void Read(std::vector<T>& v, const Json& j, ReadContext& c) {
    if (!j.is_array()) c.Fail("expected a list");
    v.clear();
    v.resize(j.size());
    std::string field = c.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      c.field = field + "[" + std::to_string(i) + "]";
      FieldCodec<T>::Read(v[i], j[i], c);
    }
    c.field = field;
  }
  static Json Write(const std::vector<T>& v, WriteContext& w) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Write(e, w));
    return a;
  }
};

const ComponentType* FindComponentTypeByName(const std::string& name);
Component* FindComponentOfType(GameObject& o, const ComponentType& type);
std::string ObjectIdString(const GameObject* o, WriteContext& w);

// References to objects and components of the same file: {"ref": "id"}, with
// an optional "component": "TypeName", or just the id as a string; null for none.
template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr const char* kind = "reference";
  static void Read(Ref<T>& v, const Json& j, ReadContext& c) {
    v = nullptr;
    if (j.is_null()) return;
    std::string id, typeName;
    if (j.is_string()) id = j.get<std::string>();
    else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
      id = j["ref"].get<std::string>();
      if (j.contains("component") && j["component"].is_string()) typeName = j["component"].get<std::string>();
    } else c.Fail("expected a reference {\"ref\": \"object id\"}");
    if (!c.findObject) return;  // checking only
    // The fixup runs later; it keeps the location for errors. Only the
    // location: copying the pending fixups along (each with its own
    // location) made a file's references cost the square of their number.
    ReadContext where;
    where.file = c.file;
    where.objectPath = c.objectPath;
    where.field = c.field;
    where.findObject = c.findObject;
    where.errors = c.errors;
    Ref<T>* slot = &v;
    c.fixups.push_back([slot, id, typeName, where]() mutable {
      GameObject* o = where.findObject(id);
      if (!o) where.Report("no object with id '" + id + "' in this file");
      if (!o) return;
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = o;
      } else {
        T* target = nullptr;
        if (!typeName.empty()) {
          const ComponentType* type = FindComponentTypeByName(typeName);
          if (!type) where.Report("unknown component type '" + typeName + "'");
          if (type) target = dynamic_cast<T*>(FindComponentOfType(*o, *type));
        } else {
          target = o->GetComponent<T>();
        }
        if (!target) where.Report("object '" + id + "' has no matching component");
        *slot = target;
      }
    });
  }
  static Json Write(const Ref<T>& v, WriteContext& w) {
    T* t = v.Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return Json{{"ref", ObjectIdString(t, w)}};
    } else {
      return Json{{"ref", ObjectIdString(&t->gameObject(), w)}, {"component", t->TypeName()}};
    }
  }
};

// ---- assets ------------------------------------------------------------------

// Loads data assets by path from the content folder, once each. A loader per
// asset type turns the file's JSON into the asset.
class Assets {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const Json& json, const std::string& path)>;

  template <class T>
  static void RegisterLoader(Loader<T> loader) {
    Loaders()[typeid(T)] = [loader](const Json& j, const std::string& p) -> std::shared_ptr<void> {
      return loader(j, p);
    };
  }
  template <class T>
  static std::shared_ptr<const T> Load(const std::string& path) {
    return std::static_pointer_cast<const T>(LoadUntyped(typeid(T), path));
  }
  // Registers an asset made in code under a path (tests, generated content).
  template <class T>
  static void Put(const std::string& path, std::shared_ptr<const T> asset) {
    Cache()[{std::type_index(typeid(T)), path}] = std::const_pointer_cast<T>(asset);
  }
  static void SetContentRoot(std::string root);
  static const std::string& ContentRoot();
  // The file under the content root; an absolute path is taken as it is
  // (for code and tests, never for paths that content names).
  static std::string ResolvePath(const std::string& path);
  // Paths that content files name stay inside the content folder: relative,
  // no "." or ".." segment, no backslash. ContentPath resolves one after that
  // check, or throws ContentError naming it.
  static bool IsContentPath(const std::string& path);
  static std::string ContentPath(const std::string& path);
  // A content file's bytes: regular files only (a device or a pipe planted in
  // the folder is refused, not read for ever) and at most `maxBytes`.
  // `path` is a content path; ContentError names it.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static std::string ReadFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes);
  // The same for a path already resolved (`full`); ContentError names `name`.
  static std::string ReadResolvedFile(const std::string& full, const std::string& name,
                                      std::size_t maxBytes = kMaxFileBytes);
  static Json ReadJsonFile(const std::string& path);  // ContentError naming the file
  // The text of a content file at `path`, parsed as ReadJsonFile parses it.
  static Json ParseJsonText(std::string_view text, const std::string& path);
  static std::string PathOf(const void* asset);       // "" for assets not loaded by path
  // Loaded assets are kept, and so are failures: a file that failed throws
  // the same error again without being read, until the cache is cleared.
  static void ClearCache();

  // Templates place templates: a file that places itself, directly or not,
  // is an error, and so is a chain of files deeper than this.
  static constexpr int kMaxNestedFiles = 32;

 private:
  static std::shared_ptr<const void> LoadUntyped(std::type_index type, const std::string& path);
  static std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>>& Loaders();
  // By type and path: a file asked for as two kinds of asset is read by each
  // kind's loader, never handed out as the other kind.
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache();
};

// Assets by path: "colors/red.json". Absent when null.
template <class T>
struct FieldCodec<std::shared_ptr<const T>> {
  static constexpr const char* kind = "asset";
  static void Read(std::shared_ptr<const T>& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) c.Fail("expected an asset path");
    try {
      v = Assets::Load<T>(j.get<std::string>());
    } catch (const ContentError& e) {
      c.Fail(std::string("asset '") + j.get<std::string>() + "': " + e.what());
    }
  }
  static Json Write(const std::shared_ptr<const T>& v, WriteContext&) {
    if (!v) return nullptr;
    return Assets::PathOf(v.get());
  }
};

// ---- types, fields, methods ------------------------------------------------------

struct FieldInfo {
  std::string name;
  std::string kind;
  std::function<void(Component&, const Json&, ReadContext&)> read;
  std::function<Json(const Component&, WriteContext&)> write;
};

// Reports one bad setting of a component: the field and what is wrong.
using ReportSetting = std::function<void(const std::string& field, const std::string& what)>;

struct MethodInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  std::function<void(Component&, const Json* argument)> call;
};

class ComponentType {
 public:
  std::string name;
  std::string baseName;  // fields and methods of a registered base are inherited
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Rules over settings that only hold once the whole file is built (a slot
  // index into a referenced renderer's materials); see TypeBuilder::Validate.
  std::function<void(const Component&, const ReportSetting&)> validate;

  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  std::vector<const FieldInfo*> AllFields() const;  // base fields first
  const ComponentType* Base() const;

 private:
  mutable const ComponentType* base_ = nullptr;  // found once: a load asks for it at every component
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  template <class C, class M>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field of another type");
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<M>::kind;
    f.read = [member, name](Component& c, const Json& j, ReadContext& ctx) {
      ctx.field = name;
      FieldCodec<M>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.write = [member](const Component& c, WriteContext& w) {
      return FieldCodec<M>::Write(static_cast<const T&>(c).*member, w);
    };
    t_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& Method(std::string name, void (C::*fn)()) {
    t_.methods.push_back({name, 0, [fn](Component& c, const Json*) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
  TypeBuilder& Method(std::string name, void (C::*fn)(A)) {
    using Arg = std::decay_t<A>;
    t_.methods.push_back({name, 1, [fn, name](Component& c, const Json* arg) {
                            Arg value{};
                            if (arg && !arg->is_null()) {
                              ReadContext ctx;
                              ctx.field = name;
                              FieldCodec<Arg>::Read(value, *arg, ctx);
                            }
                            (static_cast<T&>(c).*fn)(value);
                          }});
    return *this;
  }
  // A rule over the component's settings, run once every object of the file
  // exists and every reference is set: by the content check and by every
  // build of content (scene loads, spawns), so what the check passes loads.
  template <class C>
  TypeBuilder& Validate(void (C::*fn)(const ReportSetting&) const) {
    t_.validate = [fn](const Component& c, const ReportSetting& report) { (static_cast<const T&>(c).*fn)(report); };
    return *this;
  }
  TypeBuilder& Base(std::string baseName) {
    t_.baseName = std::move(baseName);
    return *this;
  }

 private:
  ComponentType& t_;
};

class ComponentRegistry {
 public:
  template <class T>
  static bool Register(const char* name) {
    ComponentType& t = Add(name, typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.create = [&t] {
        // Its type known from the start: looking it up by typeid at every
        // component a level builds is a walk of mangled names.
        auto c = std::unique_ptr<Component>(new T());
        c->type_ = &t;
        return c;
      };
    if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); }) {
      TypeBuilder<T> b(t);
      T::Describe(b);
    }
    return true;
  }
  static const ComponentType* Find(const std::string& name);
  static const ComponentType* Find(std::type_index type);
  // The same by the class's TypeIds id, kept: components ask at every add.
  static const ComponentType* Find(std::uint32_t typeId, const std::type_info& type);
  static std::vector<const ComponentType*> All();
  static std::string Demangle(const char* mangled);

 private:
  static ComponentType& Add(const std::string& name, std::type_index type);
};

#define RACER_REGISTER_COMPONENT(Type) \
  static const bool racer_registered_component_##Type = ::engine::ComponentRegistry::Register<Type>(#Type)

// ---- inspector-bound events ------------------------------------------------------

// An event whose listeners are set in content as target plus method name
// ("on..." fields), plus listeners added in code. Persistent listeners on
// destroyed targets are skipped.
template <class... Args>
class BoundEvent {
  static_assert(sizeof...(Args) <= 1, "bound events carry at most one argument");

 public:
  struct Listener {
    Ref<Component> target;
    std::string method;
    Json argument;  // used when the method takes an argument the event does not give
  };

  void AddPersistent(Component* target, std::string method, Json argument = nullptr) {
    persistent_.push_back({target, std::move(method), std::move(argument)});
  }
  ListenerToken AddListener(std::function<void(Args...)> fn) { return runtime_.Add(std::move(fn)); }
  void RemoveListener(ListenerToken t) { runtime_.Remove(t); }
  std::size_t PersistentCount() const { return persistent_.size(); }
  std::vector<Listener>& Persistent() { return persistent_; }
  const std::vector<Listener>& Persistent() const { return persistent_; }

  void Invoke(Args... args) const {
    auto snapshot = persistent_;
    for (auto& l : snapshot) {
      Component* c = l.target.Get();
      if (!c) continue;
      const ComponentType* type = c->Type();
      const MethodInfo* m = type ? type->FindMethod(l.method) : nullptr;
      if (!m) continue;
      if constexpr (sizeof...(Args) == 1) {
        if (m->arity == 1 && l.argument.is_null()) {
          Json a = (Json(args), ...);
          m->call(*c, &a);
          continue;
        }
      }
      m->call(*c, &l.argument);
    }
    runtime_.Invoke(args...);
  }

 private:
  std::vector<Listener> persistent_;
  Event<Args...> runtime_;
};

// In content: [{"target": {"ref": "id", "component": "Type"}, "method": "Name", "argument": ...}, ...]
template <class... Args>
struct FieldCodec<BoundEvent<Args...>> {
  static constexpr const char* kind = "event";
  static void Read(BoundEvent<Args...>& v, const Json& j, ReadContext& c) {
    if (j.is_null()) return;
    if (!j.is_array()) c.Fail("expected a list of listeners");
    auto& list = v.Persistent();
    list.clear();
    list.resize(j.size());
    std::string field = c.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      c.field = field + "[" + std::to_string(i) + "]";
      const Json& e = j[i];
      if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string())
        c.Fail("expected {\"target\": ..., \"method\": \"Name\"}");
      list[i].method = e["method"].get<std::string>();
      if (e.contains("argument")) list[i].argument = e["argument"];
      FieldCodec<Ref<Component>>::Read(list[i].target, e["target"], c);
    }
    c.field = field;
  }
  static Json Write(const BoundEvent<Args...>& v, WriteContext& w) {
    Json a = Json::array();
    for (auto& l : v.Persistent()) {
      Json e{{"target", FieldCodec<Ref<Component>>::Write(l.target, w)}, {"method", l.method}};
      if (!l.argument.is_null()) e["argument"] = l.argument;
      a.push_back(std::move(e));
    }
    return a;
  }
};

}  // namespace engine
