#include "engine/core/ObjectPool.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

struct ObjectPools::Shape {
  struct Node {
    int parent = -1;
    int children = 0;
    std::vector<const ComponentType*> types;  // after the transform
  };
  std::vector<Node> nodes;
  bool valid = true;
};

namespace {

bool gEnabled = true;

struct Keep {
  std::function<void(Component&)> rewind;
  bool defaultsKnown = false;
  bool defaultsUsable = false;
  Json defaults;  // every registered field as a new component has it
};

std::unordered_map<std::type_index, Keep>& KeptTypes() {
  static std::unordered_map<std::type_index, Keep> kept;
  return kept;
}

std::uint64_t KeyOf(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

void CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), out);
}

// The defaults of a kept type, written once from a new component: a field
// that cannot be written and read back makes its components replaced instead.
const Keep* KeepFor(const Component& c) {
  // By the registered type's address: hashing the type's name for every
  // component of every copy cost more than the lookup saves.
  static std::unordered_map<const ComponentType*, const Keep*> known;
  const ComponentType* registered = c.Type();
  if (auto hit = known.find(registered); hit != known.end()) return hit->second;
  const Keep* found = nullptr;
  auto& kept = KeptTypes();
  auto it = kept.find(typeid(c));
  if (it != kept.end()) found = &it->second;
  if (found && !found->defaultsKnown) {
    Keep& k = it->second;
    k.defaultsKnown = true;
    if (registered && registered->create) {
      try {
        std::unique_ptr<Component> blank = registered->create();
        WriteContext w;
        w.idOf = [](const GameObject*) { return std::string(); };
        k.defaults = Json::object();
        for (const FieldInfo* f : registered->AllFields()) k.defaults[f->name] = f->write(*blank, w);
        k.defaultsUsable = true;
      } catch (const std::exception& e) {
        Log::Warningf("{} is replaced on reuse: its defaults do not read back ({})", registered->name, e.what());
      }
    }
  }
  if (found && !found->defaultsUsable) found = nullptr;
  known.emplace(registered, found);
  return found;
}

}  // namespace

void KeepOnReuse(std::type_index type, std::function<void(Component&)> rewind) {
  KeptTypes()[type].rewind = std::move(rewind);
}

bool KeptOnReuse(std::type_index type) { return KeptTypes().count(type) != 0; }

void ObjectPools::SetEnabled(bool enabled) { gEnabled = enabled; }
bool ObjectPools::Enabled() { return gEnabled; }

ObjectPools::~ObjectPools() {
  if (engine_ && engine_->Recycler() == this) engine_->SetRecycler(nullptr);
}

std::size_t ObjectPools::ParkedCount() const {
  std::size_t n = 0;
  for (const auto& [key, b] : buckets_) n += b.parked.size();
  return n;
}

// ---- the template's make-up -------------------------------------------------------

std::shared_ptr<const ObjectPools::Shape> ObjectPools::ShapeOf(const ObjectTemplate& tmpl) {
  auto shape = std::make_shared<Shape>();
  if (tmpl.roots.size() != 1) {
    shape->valid = false;
    return shape;
  }
  // As the builder goes: a placed template's root is the placement's object,
  // its own components and children first, the placement's after them.
  std::function<int(const ObjectDesc&, int)> add = [&](const ObjectDesc& desc, int parent) {
    int me;
    if (desc.nested) {
      me = add(desc.nested->roots.front(), parent);
    } else {
      me = static_cast<int>(shape->nodes.size());
      shape->nodes.push_back({parent, 0, {}});
      if (parent >= 0) ++shape->nodes[static_cast<std::size_t>(parent)].children;
    }
    for (const ComponentDesc& cd : desc.components) {
      const ComponentType* type = ComponentRegistry::Find(cd.type);
      if (!type || !type->create) shape->valid = false;
      shape->nodes[static_cast<std::size_t>(me)].types.push_back(type);
    }
    for (const ObjectDesc& child : desc.children) add(child, me);
    return me;
  };
  add(tmpl.roots.front(), -1);
  return shape;
}

bool ObjectPools::Matches(const std::vector<ObjectId>& ids, const Shape& shape, std::vector<GameObject*>& out) const {
  out.clear();
  if (!shape.valid || ids.size() != shape.nodes.size()) return false;
  for (ObjectId id : ids) {
    auto* o = static_cast<GameObject*>(Object::Lookup(id));  // ids of objects, kept by the pool
    if (!o) return false;
    out.push_back(o);
  }
  std::vector<int> nextChild(out.size(), 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Shape::Node& n = shape.nodes[i];
    const Transform& t = out[i]->transform();
    if (n.parent >= 0) {
      Transform& p = out[static_cast<std::size_t>(n.parent)]->transform();
      const int at = nextChild[static_cast<std::size_t>(n.parent)]++;
      if (at >= p.childCount() || p.GetChild(at) != &t) return false;
    }
    if (t.childCount() != n.children) return false;
    const auto& comps = out[i]->Components();
    if (comps.size() != n.types.size() + 1) return false;
    for (std::size_t k = 0; k < n.types.size(); ++k)
      if (comps[k + 1]->Type() != n.types[k] || comps[k + 1]->IsDestroyPending()) return false;
  }
  return true;
}

// ---- taking -------------------------------------------------------------------------

GameObject* ObjectPools::Take(const std::shared_ptr<const ObjectTemplate>& tmpl, glm::vec3 position, glm::quat rotation,
                              Transform* parent) {
  return TakeAt(tmpl, {&position, &rotation}, parent);
}

GameObject* ObjectPools::Take(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent) {
  return TakeAt(tmpl, {}, parent);
}

namespace {
GameObject* SpawnAt(Engine& e, const ObjectTemplate& tmpl, glm::vec3 const* position, glm::quat const* rotation,
                    Transform* parent) {
  return position ? e.Spawn(tmpl, *position, *rotation, parent) : e.Spawn(tmpl, parent);
}
}  // namespace

GameObject* ObjectPools::TakeAt(const std::shared_ptr<const ObjectTemplate>& tmpl, Pose pose, Transform* parent) {
  if (!tmpl) return nullptr;
  Engine& e = Engine::Current();
  if (!gEnabled) return SpawnAt(e, *tmpl, pose.position, pose.rotation, parent);
  ObjectPools& pools = e.Subsystem<ObjectPools>();
  if (!pools.engine_) {
    pools.engine_ = &e;
    e.SetRecycler(&pools);
  }
  return pools.TakeHere(e, tmpl, pose, parent);
}

GameObject* ObjectPools::TakeHere(Engine& e, const std::shared_ptr<const ObjectTemplate>& tmpl, Pose pose,
                                  Transform* parent) {
  const int scene = parent ? SceneOf(parent->gameObject()) : e.ActiveScene().handle();
  if (scene == 0 || !e.FindSceneData(scene) || Scene(scene) == e.PersistentScene())
    return SpawnAt(e, *tmpl, pose.position, pose.rotation, parent);
  const BucketKey key{scene, tmpl.get()};
  // A new pool comes with a new level, mostly: the time to forget the
  // pools of the levels gone (their copies went with them).
  if (++takes_ % 256 == 0 || !buckets_.count(key)) DropGone();
  Bucket& b = buckets_[key];
  if (!b.tmpl) {
    b.tmpl = tmpl;
    b.shape = ShapeOf(*tmpl);
  }
  while (!b.parked.empty()) {
    std::vector<ObjectId> ids = std::move(b.parked.back());
    b.parked.pop_back();
    if (GameObject* o = Reuse(e, b, ids, scene, pose, parent)) {
      ++counts_.reused;
      Track(*o, key, *b.shape);
      return o;
    }
  }
  GameObject* o = SpawnAt(e, *tmpl, pose.position, pose.rotation, parent);
  ++counts_.built;
  if (o) Track(*o, key, *b.shape);
  return o;
}

void ObjectPools::Track(GameObject& root, const BucketKey& key, const Shape& shape) {
  std::vector<GameObject*> objects;
  CollectSubtree(root, objects);
  Taken t{key, {}};
  for (GameObject* o : objects) t.objects.push_back(o->Id());
  // A copy that changed on its way in (a hook added a piece) is not kept.
  std::vector<GameObject*> check;
  if (!Matches(t.objects, shape, check)) return;
  taken_[KeyOf(root.Id())] = std::move(t);
}

void ObjectPools::DropGone() {
  std::erase_if(taken_, [](const auto& entry) { return !Object::Lookup(entry.second.objects.front()); });
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (!engine_->FindSceneData(it->first.first)) it = buckets_.erase(it);
    else ++it;
  }
}

// ---- giving back ----------------------------------------------------------------------

bool ObjectPools::Reclaim(GameObject& root) {
  auto found = taken_.find(KeyOf(root.Id()));
  if (found == taken_.end()) return false;
  Taken taken = std::move(found->second);
  taken_.erase(found);
  auto bucket = buckets_.find(taken.bucket);
  std::vector<GameObject*> objects;
  const int scene = taken.bucket.first;
  auto refuse = [&] {
    ++counts_.refused;
    return false;
  };
  if (bucket == buckets_.end() || SceneOf(root) != scene || !engine_->FindSceneData(scene) ||
      !Matches(taken.objects, *bucket->second.shape, objects))
    return refuse();

  // As a destruction goes: the copy's routines and delayed calls end, then
  // every component hears OnDisable, then every one OnDestroy.
  for (GameObject* o : objects) {
    o->destroyPending_ = true;
    for (std::size_t k = 1; k < o->Components().size(); ++k) {
      engine_->StopRoutinesOf(*o->Components()[k]);
      engine_->CancelInvokes(*o->Components()[k]);
    }
  }
  const ObjectId rootId = root.Id();
  root.SetActive(false);
  for (GameObject* o : objects) {
    if (!Object::Lookup(o->Id())) break;
    for (std::size_t k = 1; k < o->Components().size(); ++k) {
      Component& c = *o->Components()[k];
      if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
      }
    }
  }
  // A hook may have changed the copy, or destroyed it: the rest of the way
  // is a plain destruction (whose hooks have all been heard).
  if (!Object::Lookup(rootId) || !Matches(taken.objects, *bucket->second.shape, objects) || root.ActiveSelf())
    return refuse();
  root.transform().SetParent(nullptr, false);
  for (GameObject* o : objects)
    if (o->transform().feedWatch_ != 0) return refuse();

  std::vector<ObjectId> ids;
  for (GameObject* o : objects) {
    // Out of the tick lists and pending starts now: what lists it under the
    // ids it is about to lose would never let it in again.
    for (std::size_t k = 1; k < o->Components().size(); ++k) {
      Component& c = *o->Components()[k];
      engine_->ForgetTicking(c);
      c.tickDirty_ = 0;
      c.startQueued_ = 0;
    }
    o->RenewId();
    for (const auto& c : o->Components()) c->RenewId();
    Transform& t = o->transform();
    // Nothing of the copy is watched now; a queued mark under the old id
    // would never be cleared and would hide the next move from its feed.
    t.feedBelow_ = t.feedQueued_ = 0;
    t.physicsRelevant_ = false;
    ids.push_back(o->Id());
  }
  engine_->MarkStructureChanged();
  bucket->second.parked.push_back(std::move(ids));
  ++counts_.parked;
  return true;
}

// ---- handing out again ---------------------------------------------------------------------

void ObjectPools::Unborn(Component& c, bool enabled) {
  c.created_ = c.started_ = c.enabledCalled_ = false;
  c.destroyPending_ = false;
  c.enabled_ = enabled;
}

Component& ObjectPools::Renewed(Engine& e, GameObject& o, std::size_t k, bool enabled, const Json& fields) {
  std::unique_ptr<Component>& slot = o.components_[k];
  if (const Keep* keep = KeepFor(*slot)) {
    Component& c = *slot;
    c.RenewSerial();
    c.order_ = ++e.nextOrder_;
    ReadContext ctx;
    for (const FieldInfo* f : c.Type()->AllFields())
      if (!fields.contains(f->name)) f->read(c, keep->defaults.at(f->name), ctx);  // the template's come next
    if (keep->rewind) keep->rewind(c);
    Unborn(c, enabled);
    return c;
  }
  const ComponentType* type = slot->Type();
  std::unique_ptr<Component> fresh = type->create();
  fresh->owner_ = &o;
  fresh->type_ = type;
  fresh->enabled_ = enabled;
  fresh->order_ = ++e.nextOrder_;
  // The old one goes as a destroyed one would, its hooks heard; a find that
  // still lists it is told when the copy is switched on (same types).
  slot = std::move(fresh);
  return *slot;
}

// Walks the template as the builder does, over the parked copy's objects in
// the order the builder made them.
class ObjectPools::Restorer {
 public:
  using Scope = IdScope;

  Restorer(Engine& e, std::vector<GameObject*>& objects)
      : e_(e), objects_(objects), nextComponent_(objects.size(), 1), active_(objects.size(), true) {}

  GameObject* Place(const ObjectDesc& desc, Transform* parent, const std::string& file, Scope& scope) {
    GameObject* o;
    std::size_t at;
    if (desc.nested) {
      Scope& inner = scopes_.emplace_back();
      o = Place(desc.nested->roots.front(), parent,
                 desc.nested->path.empty() ? desc.nestedPath : desc.nested->path, inner);
      at = IndexOf(o);
      if (desc.hasName) o->SetName(desc.name);
      if (desc.hasTag) o->SetTag(desc.tag);
      if (desc.hasLayer) o->SetLayer(desc.layer);
      if (!desc.active) active_[at] = false;
      o->transform().SetLocalPosition(desc.position);
      o->transform().SetLocalRotation(EulerDegrees(desc.rotation));
      if (desc.hasScale) o->transform().SetLocalScale(desc.scale);
      Overrides(*o, desc.overrides, file, scope);
    } else {
      at = next_++;
      o = objects_[at];
      o->RenewSerial();
      o->transform().RenewSerial();
      o->order_ = ++e_.nextOrder_;
      if (at == 0) o->transform().SetParent(parent, false);
      o->SetName(desc.name);
      o->SetTag(desc.tag);
      o->SetLayer(desc.layer);
      o->transform().SetLocalPosition(desc.position);
      o->transform().SetLocalRotation(EulerDegrees(desc.rotation));
      o->transform().SetLocalScale(desc.scale);
      active_[at] = desc.active;
    }
    if (!desc.id.empty()) scope.ids[desc.id] = o;
    for (const ComponentDesc& cd : desc.components) {
      Component& c = Renewed(e_, *o, nextComponent_[at]++, cd.enabled, cd.fields);
      Point(file, *o, scope);
      Read(c, cd.fields);
    }
    for (const ObjectDesc& child : desc.children) Place(child, &o->transform(), file, scope);
    return o;
  }

  void Finish() { ctx_.RunFixups(); }
  bool Active(std::size_t i) const { return active_[i]; }

 private:
  std::size_t IndexOf(const GameObject* o) const {
    return static_cast<std::size_t>(std::find(objects_.begin(), objects_.end(), o) - objects_.begin());
  }

  void Point(const std::string& file, GameObject& o, Scope& scope) {
    ctx_.file = file;
    ctx_.objectPath = o.Name();
    ctx_.findObject = [&scope](const std::string& id) { return scope.Find(id); };
  }

  void Read(Component& c, const Json& fields) {
    const ComponentType* type = c.Type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const FieldInfo* f = type->FindField(it.key());
      if (!f) ctx_.Fail("unknown field of " + type->name);
      f->read(c, *it, ctx_);
    }
  }

  void Overrides(GameObject& root, const Json& overrides, const std::string& file, Scope& scope) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const std::string& key = it.key();
      const OverrideKey parsed = OverrideKey::Parse(key);
      GameObject* target = parsed.Target(root);
      const ComponentType* type = ComponentRegistry::Find(parsed.typeName);
      Component* c = target && type ? FindComponentOfType(*target, *type) : nullptr;
      if (!c || !it->is_object()) ctx_.Fail("the override " + key + " has no target");
      Point(file, *target, scope);
      Read(*c, *it);
    }
  }

  Engine& e_;
  std::vector<GameObject*>& objects_;
  std::vector<std::size_t> nextComponent_;
  std::vector<bool> active_;
  std::size_t next_ = 0;
  ReadContext ctx_;
  std::deque<Scope> scopes_;
};

void ObjectPools::MoveToEnd(SceneData& scene, const std::vector<GameObject*>& objects) {
  // Last in the scene's list, in build order, as a copy made now would be.
  auto& list = scene.objects;
  std::size_t first = list.size();
  std::vector<std::unique_ptr<GameObject>> moving;
  for (GameObject* o : objects) {
    std::size_t at = o->sceneIndex_;
    if (at >= list.size() || list[at].get() != o)
      at = static_cast<std::size_t>(std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; }) -
                                    list.begin());
    first = std::min(first, at);
    moving.push_back(std::move(list[at]));
  }
  std::size_t out = first;
  for (std::size_t i = first; i < list.size(); ++i)
    if (list[i]) {
      list[out] = std::move(list[i]);
      list[out]->sceneIndex_ = out;
      ++out;
    }
  for (auto& p : moving) {
    p->sceneIndex_ = out;
    list[out++] = std::move(p);
  }
}

GameObject* ObjectPools::Reuse(Engine& e, Bucket& b, const std::vector<ObjectId>& ids, int scene, Pose pose,
                               Transform* parent) {
  std::vector<GameObject*> objects;
  if (!Matches(ids, *b.shape, objects) || SceneOf(*objects.front()) != scene) return nullptr;
  SceneData* data = e.FindSceneData(scene);
  GameObject* root = objects.front();
  {
    Engine::CreationBatch batch(e);
    Restorer r(e, objects);
    try {
      Restorer::Scope scope;
      r.Place(b.tmpl->roots.front(), parent, b.tmpl->path, scope);
      if (pose.position) root->transform().SetPosition(*pose.position);
      if (pose.rotation) root->transform().SetRotation(*pose.rotation);
      r.Finish();
    } catch (const std::exception& err) {
      Log::Errorf("A pooled copy of '{}' could not be set back ({}); it is destroyed", b.tmpl->path, err.what());
      ++counts_.refused;
      e.Destroy(root);
      return nullptr;
    }
    for (std::size_t i = 1; i < objects.size(); ++i) SetActiveSelf(*objects[i], r.Active(i));
    MoveToEnd(*data, objects);
    for (GameObject* o : objects) o->destroyPending_ = false;
    if (r.Active(0)) root->SetActive(true);  // tells the finds, as any switch on does
    if (!root->ActiveInHierarchy()) {
      e.FindsChanged(*root, true);  // those that count switched-off objects
      e.MarkStructureChanged();
    }
  }
  return root;
}

}  // namespace engine
