#include "engine/core/Template.h"

#include <deque>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace engine {

OverrideKey OverrideKey::Parse(const std::string& key) {
  const auto colon = key.rfind(':');
  if (colon == std::string::npos) return {"", key};
  return {key.substr(0, colon), key.substr(colon + 1)};
}

GameObject* IdScope::Find(const std::string& id) const {
  const std::size_t slash = id.find('/');
  auto it = ids.find(id.substr(0, slash));
  if (it == ids.end()) return nullptr;
  if (slash == std::string::npos) return it->second;
  Transform* below = it->second->transform().Find(id.substr(slash + 1));
  return below ? &below->gameObject() : nullptr;
}

GameObject* OverrideKey::Target(GameObject& root) const {
  if (childPath.empty()) return &root;
  Transform* t = root.transform().Find(childPath);
  return t ? &t->gameObject() : nullptr;
}
namespace {

const char* const kNodeKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                 "components", "children", "template", "overrides"};

// A linear scan over the keys ParseNode understands. A new object key must be added to the table
// as well as parsed, or files that use it are reported as having an unknown key.
bool IsNodeKey(const std::string& k) {
  for (const char* n : kNodeKeys)
    if (k == n) return true;
  return false;
}

// Sets the field name first because the codec reports errors through the context, and the context
// would otherwise still name the previously read field.
glm::vec3 ReadVec3(const Json& j, ReadContext& c, const char* field) {
  c.field = field;
  glm::vec3 v;
  FieldCodec<glm::vec3>::Read(v, j, c);
  return v;
}

void ParseNode(ObjectDesc& desc, const Json& j, ReadContext& c, const std::string& parentPath) {
  if (!j.is_object()) {
    c.objectPath = parentPath;
    c.field = "";
    c.Fail("an object must be a JSON object");
  }
  if (j.contains("name") && !j["name"].is_string()) {
    c.objectPath = parentPath;
    c.field = "name";
    c.Fail("expected a string");
  }
  desc.name = j.value("name", std::string("Object"));
  desc.hasName = j.contains("name");
  c.objectPath = parentPath.empty() ? desc.name : parentPath + "/" + desc.name;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!IsNodeKey(it.key())) {
      c.field = it.key();
      c.Report("unknown object key");
    }
  if (j.contains("id")) {
    c.field = "id";
    if (!j["id"].is_string()) c.Fail("expected a string");
    desc.id = j["id"].get<std::string>();
  }
  if (j.contains("tag")) {
    c.field = "tag";
    FieldCodec<std::string>::Read(desc.tag, j["tag"], c);
    desc.hasTag = true;
  }
  if (j.contains("layer")) {
    c.field = "layer";
    const Json& l = j["layer"];
    if (l.is_number_integer()) {
      if (!JsonToNumber(l, desc.layer)) c.Fail("layer out of range 0..31");
    } else if (l.is_string()) {
      desc.layer = Layers::NameToLayer(l.get<std::string>());
      if (desc.layer < 0) c.Fail("unknown layer '" + l.get<std::string>() + "'");
    } else c.Fail("expected a layer name or number");
    if (desc.layer < 0 || desc.layer >= Layers::kCount) c.Fail("layer out of range 0..31");
    desc.hasLayer = true;
  }
  if (j.contains("active")) {
    c.field = "active";
    FieldCodec<bool>::Read(desc.active, j["active"], c);
  }
  if (j.contains("position")) desc.position = ReadVec3(j["position"], c, "position");
  if (j.contains("rotation")) desc.rotation = ReadVec3(j["rotation"], c, "rotation");
  if (j.contains("scale")) {
    desc.scale = ReadVec3(j["scale"], c, "scale");
    desc.hasScale = true;
  }
  if (j.contains("template")) {
    c.field = "template";
    if (!j["template"].is_string()) c.Fail("expected a template path");
    FieldCodec<std::shared_ptr<const ObjectTemplate>>::Read(desc.nested, j["template"], c);
    desc.nestedPath = j["template"].get<std::string>();
    if (desc.nested && desc.nested->roots.size() != 1) c.Fail("a template must have exactly one root object");
    if (j.contains("overrides")) {
      c.field = "overrides";
      if (!j["overrides"].is_object()) c.Fail("expected {\"Type\": {\"field\": value}}");
      desc.overrides = j["overrides"];
    }
  }
  if (j.contains("components")) {
    c.field = "components";
    const Json& comps = j["components"];
    if (!comps.is_array()) c.Fail("expected a list of components");
    for (std::size_t i = 0; i < comps.size(); ++i) {
      c.field = "components[" + std::to_string(i) + "]";
      const Json& cj = comps[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        c.Fail("a component needs \"type\": \"TypeName\"");
      ComponentDesc cs;
      cs.type = cj["type"].get<std::string>();
      cs.resolved = ComponentRegistry::Find(cs.type);
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "enabled") {
          if (!it->is_boolean()) c.Fail("\"enabled\" must be true or false");
          cs.enabled = it->get<bool>();
          continue;
        }
        cs.fields[it.key()] = *it;
      }
      desc.components.push_back(std::move(cs));
    }
  }
  if (j.contains("children")) {
    c.field = "children";
    const Json& ch = j["children"];
    if (!ch.is_array()) c.Fail("expected a list of objects");
    std::string here = c.objectPath;
    for (const Json& cj : ch) {
      desc.children.emplace_back();
      ParseNode(desc.children.back(), cj, c, here);
    }
    c.objectPath = here;
  }
}

// One template instance's id table. Nested templates get their own.
using Scope = IdScope;

class Builder {
 public:
  Builder(Engine& e, std::vector<ContentError>* errors) : engine_(e) { ctx_.errors = errors; }

  GameObject* Build(const ObjectDesc& desc, Transform* parent, const std::string& file, Scope& scope,
                    const std::string& parentPath) {
    GameObject* o;
    if (desc.nested) {
      Scope& inner = scopes_.emplace_back();
      const ObjectDesc& root = desc.nested->roots.front();
      o = Build(root, parent, desc.nested->path.empty() ? desc.nestedPath : desc.nested->path, inner, parentPath);
      if (desc.hasName) o->SetName(desc.name);
      if (desc.hasTag) o->SetTag(desc.tag);
      if (desc.hasLayer) o->SetLayer(desc.layer);
      if (!desc.active) o->SetActive(false);
      o->transform().SetLocalPosition(desc.position);
      o->transform().SetLocalRotation(EulerDegrees(desc.rotation));
      if (desc.hasScale) o->transform().SetLocalScale(desc.scale);
      ApplyOverrides(*o, desc.overrides, file, scope);
    } else {
      o = engine_.CreateObject(desc.name, parent);
      if (first_.index == 0) first_ = o->Id();
      o->SetTag(desc.tag);
      o->SetLayer(desc.layer);
      o->transform().SetLocalPosition(desc.position);
      o->transform().SetLocalRotation(EulerDegrees(desc.rotation));
      o->transform().SetLocalScale(desc.scale);
      if (!desc.active) o->SetActive(false);
    }
    if (!desc.id.empty()) scope.ids[desc.id] = o;
    // As o->Path() gives it, without walking up to the root at every object.
    const std::string path = parent && parentPath.empty() ? o->Path()
                             : parentPath.empty()         ? o->Name()
                                                          : parentPath + "/" + o->Name();
    for (std::size_t i = 0; i < desc.components.size(); ++i) AddComponent(*o, desc.components[i], file, path, scope);
    for (const ObjectDesc& child : desc.children) Build(child, &o->transform(), file, scope, path);
    return o;
  }

  // Fixups wait until all objects exist because a component may refer to an id built after it,
  // such as a parent pointing to its child.
  void Finish() {
    ctx_.RunFixups();
    Validate();
  }
  ReadContext& Context() { return ctx_; }
  // The first object made: the root of a spawned copy, to clean up after a failure.
  GameObject* FirstObject() const { return static_cast<GameObject*>(Object::Lookup(first_)); }

 private:
  void Point(const std::string& file, const std::string& path, Scope& scope) {
    ctx_.file = file;
    ctx_.objectPath = path;
    ctx_.findObject = [&scope](const std::string& id) { return scope.Find(id); };
  }

  // Without an error list the first ContentError from a field reader ends the build; with one, it
  // is collected and the remaining fields are still read.
  void ReadFields(Component& c, const ComponentType& type, const Json& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      ctx_.field = it.key();
      const FieldInfo* f = type.FindField(it.key());
      if (!f) {
        ctx_.Report("unknown field of " + type.name);
        continue;
      }
      try {
        f->read(c, *it, ctx_);
      } catch (const ContentError& e) {
        if (!ctx_.errors) throw;
        ctx_.errors->push_back(e);
      } catch (const Json::exception& e) {
        // A field reader that took a value without checking its type.
        ctx_.Report(std::string("unexpected value: ") + e.what());
      }
    }
  }

  void AddComponent(GameObject& o, const ComponentDesc& cs, const std::string& file, const std::string& path,
                    Scope& scope) {
    Point(file, path, scope);
    ctx_.field = "type";
    const ComponentType* type = cs.resolved ? cs.resolved : ComponentRegistry::Find(cs.type);
    if (!type || !type->create) {
      ctx_.Report("unknown component type '" + cs.type + "'");
      return;
    }
    std::unique_ptr<Component> c = type->create();
    Component* raw = c.get();
    if (!cs.enabled) raw->SetEnabled(false);
    o.AddComponent(std::move(c));
    ReadFields(*raw, *type, cs.fields);
    for (const ComponentType* t = type; t; t = t->Base())
      if (t->validate) {
        built_.push_back({raw, file, path});
        break;
      }
  }

  // After the fixups: every reference of the file is set.
  void Validate() {
    for (const BuiltComponent& b : built_) {
      ctx_.file = b.file;
      ctx_.objectPath = b.objectPath;
      for (const ComponentType* t = b.component->Type(); t; t = t->Base())
        if (t->validate)
          t->validate(*b.component, [this](const std::string& field, const std::string& what) {
            ctx_.field = field;
            ctx_.Report(what);
          });
    }
    built_.clear();
  }

  void ApplyOverrides(GameObject& root, const Json& overrides, const std::string& file, Scope& scope) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const std::string& key = it.key();
      const OverrideKey parsed = OverrideKey::Parse(key);
      const std::string& childPath = parsed.childPath;
      const std::string& typeName = parsed.typeName;
      GameObject* target = parsed.Target(root);
      Point(file, root.Path(), scope);
      ctx_.field = "overrides." + key;
      if (!target) {
        ctx_.Report("no child '" + childPath + "' in the template");
        continue;
      }
      const ComponentType* type = ComponentRegistry::Find(typeName);
      Component* c = type ? FindComponentOfType(*target, *type) : nullptr;
      if (!c) {
        ctx_.Report("the template has no " + typeName + " there");
        continue;
      }
      if (!it->is_object()) {
        ctx_.Report("expected {\"field\": value}");
        continue;
      }
      Point(file, target->Path(), scope);
      ReadFields(*c, *type, *it);
    }
  }

  // Keeps its own file and path because validation runs after the whole build, when the context
  // has long moved on.
  struct BuiltComponent {
    Component* component;
    std::string file, objectPath;
  };

  Engine& engine_;
  ObjectId first_;
  ReadContext ctx_;
  // A deque, since growing it at the end leaves existing elements in place. Build holds a
  // reference to one scope while deeper templates add more, which a vector could invalidate.
  std::deque<Scope> scopes_;
  std::vector<BuiltComponent> built_;  // those with settings rules, for Validate
};

}  // namespace

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(const Json& json, const std::string& path) {
  auto t = std::make_shared<ObjectTemplate>();
  t->path = path;
  ReadContext c;
  c.file = path;
  if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array())
    c.Fail("expected {\"objects\": [ ... ]}");
  for (const Json& o : json["objects"]) {
    t->roots.emplace_back();
    ParseNode(t->roots.back(), o, c, "");
  }
  return t;
}

void FieldCodec<std::shared_ptr<const ObjectTemplate>>::Read(std::shared_ptr<const ObjectTemplate>& v, const Json& j,
                                                             ReadContext& c) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) c.Fail("expected a template path");
  try {
    v = Assets::Load<ObjectTemplate>(j.get<std::string>());
  } catch (const ContentError& e) {
    // Raised again through the outer context, so the message names both the field that refers to
    // the template and the failure inside it.
    c.Fail(std::string("template '") + j.get<std::string>() + "': " + e.what());
  }
}

Json FieldCodec<std::shared_ptr<const ObjectTemplate>>::Write(const std::shared_ptr<const ObjectTemplate>& v,
                                                              WriteContext&) {
  if (!v) return nullptr;
  return v->path;
}

namespace {
// The bool exists only to run the registration during static initialisation.
const bool kTemplateLoader = [] {
  Assets::RegisterLoader<ObjectTemplate>(
      [](const Json& j, const std::string& path) { return ObjectTemplate::FromJson(j, path); });
  return true;
}();
}  // namespace

GameObject* Engine::Spawn(const ObjectTemplate& tmpl, glm::vec3 position, glm::quat rotation, Transform* parent) {
  return SpawnImpl(tmpl, parent, &position, &rotation);
}

GameObject* Engine::Spawn(const ObjectTemplate& tmpl, Transform* parent) {
  return SpawnImpl(tmpl, parent, nullptr, nullptr);
}

// Null position or rotation keeps the root's described local value. On failure the batch is
// abandoned, the partly built copy destroyed and the exception passed on.
GameObject* Engine::SpawnImpl(const ObjectTemplate& tmpl, Transform* parent, const glm::vec3* position,
                              const glm::quat* rotation) {
  // Checked before the batch opens, so this throw leaves nothing to undo.
  if (tmpl.roots.size() != 1)
    throw ContentError(tmpl.path, "", "", "a spawned template needs exactly one root object");
  BeginCreationBatch();
  GameObject* root = nullptr;
  Builder b(*this, nullptr);
  try {
    Scope scope;
    root = b.Build(tmpl.roots.front(), parent, tmpl.path, scope, "");
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    b.Finish();
  } catch (...) {
    AbandonCreationBatch();
    // root is still null if Build threw, so the first created object is used instead; everything
    // else in the copy was made beneath it.
    if (GameObject* made = b.FirstObject()) DestroyNow(*made);
    throw;
  }
  EndCreationBatch();
  return root;
}

// All roots share one scope and one Finish, so a reference may cross from one root to another.
// Unlike Spawn, this opens no creation batch and removes nothing when an exception passes through.
void Engine::SpawnScene(const ObjectTemplate& objects, Scene scene) {
  Builder b(*this, nullptr);
  Scope scope;
  for (const ObjectDesc& root : objects.roots) b.Build(root, nullptr, objects.path, scope, "");
  b.Finish();
}

namespace {

bool IsOrDerives(const ComponentType* t, const std::string& name) {
  for (; t; t = t->Base())
    if (t->name == name) return true;
  return false;
}

// Overrides that reach a node: each enclosing nested template's override
// table with the node's path below that template's root.
struct Reaching {
  const Json* overrides;
  std::string path;
};

std::string Below(const std::string& path, const std::string& name) { return path.empty() ? name : path + "/" + name; }

std::unique_ptr<Component> FindDescribed(const ObjectDesc& desc, const std::string& type,
                                         std::vector<Reaching>& reaching) {
  if (desc.nested) {
    reaching.push_back({&desc.overrides, ""});
    auto found = FindDescribed(desc.nested->roots.front(), type, reaching);
    reaching.pop_back();
    if (found) return found;
  }
  for (const ComponentDesc& cd : desc.components) {
    const ComponentType* t = ComponentRegistry::Find(cd.type);
    if (!t || !t->create || !IsOrDerives(t, type)) continue;
    std::unique_ptr<Component> c = t->create();
    ReadContext ctx;  // no object lookup: references are left empty
    std::vector<ContentError> ignored;
    ctx.errors = &ignored;
    auto apply = [&](const Json& fields) {
      for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = t->FindField(it.key());
        if (!f) continue;
        try {
          f->read(*c, *it, ctx);
        } catch (const ContentError&) {
          // Bad values are the content check's to report.
        }
      }
    };
    apply(cd.fields);
    // Innermost template first, so the outer placements win as when spawning.
    for (auto r = reaching.rbegin(); r != reaching.rend(); ++r) {
      for (auto it = r->overrides->begin(); it != r->overrides->end(); ++it) {
        const OverrideKey key = OverrideKey::Parse(it.key());
        if (key.childPath == r->path && key.typeName == cd.type && it->is_object()) apply(*it);
      }
    }
    return c;
  }
  for (const ObjectDesc& child : desc.children) {
    for (Reaching& r : reaching) r.path = Below(r.path, child.name);
    auto found = FindDescribed(child, type, reaching);
    for (Reaching& r : reaching) {
      auto slash = r.path.rfind('/');
      r.path = slash == std::string::npos ? "" : r.path.substr(0, slash);
    }
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Component> ObjectTemplate::DescribedComponent(const std::string& type) const {
  std::vector<Reaching> reaching;
  for (const ObjectDesc& root : roots)
    if (auto found = FindDescribed(root, type, reaching)) return found;
  return nullptr;
}

// Builds everything in a temporary engine with playing switched off, collecting errors along the
// way. The batch is always abandoned, never ended, and the engine is gone before the playing flag
// is restored.
std::vector<ContentError> ObjectTemplate::Check() const {
  std::vector<ContentError> errors;
  bool wasPlaying = Application::IsPlaying();
  Application::SetPlaying(false);
  {
    Engine scratch;
    scratch.BeginCreationBatch();
    Builder b(scratch, &errors);
    Scope scope;
    try {
      for (const ObjectDesc& root : roots) b.Build(root, nullptr, path, scope, "");
      b.Finish();
    } catch (const ContentError& e) {
      // An error that escapes the collecting readers ends the build early; it joins those already
      // gathered.
      errors.push_back(e);
    }
    scratch.AbandonCreationBatch();
  }
  Application::SetPlaying(wasPlaying);
  return errors;
}

}  // namespace engine
