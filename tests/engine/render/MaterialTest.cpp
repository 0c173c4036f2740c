/*
 * Checks materials from three sides: colours set and read by name, the private instances a
 * renderer splits off from shared materials, and loading from JSON. The renderer tests compare
 * pointers, not colours, to tell whether a slot still holds the shared object or a copy. The
 * loading tests parse JSON text in place or go through the asset cache, whose contents and content
 * root outlive a single test, so the tests that touch them also clean up after themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace {

using engine::Color;
using engine::Material;

TEST(Material, NamedColoursFallBackToTheMainColour) {
  Material m(engine::ShaderKind::Lit, {0.2f, 0.4f, 0.6f, 1});
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_FALSE(m.HasProperty("_Color1"));
  // A plain material stands in for a two-tone one.
  EXPECT_EQ(m.GetColor("_Color1"), m.color());
  // The fallback to the main colour doesn't cover arbitrary names: an unknown one reads white, not
  // this material's (0.2, 0.4, 0.6).
  EXPECT_EQ(m.GetColor("_Unknown"), Color::White());
  auto before = m.Version();
  m.SetColor("_Color1", {1, 0, 0, 1});
  EXPECT_TRUE(m.HasProperty("_Color1"));
  EXPECT_EQ(m.GetColor("_Color1"), (Color{1, 0, 0, 1}));
  EXPECT_NE(m.Version(), before);
}

class RendererMaterials : public ::testing::Test {
 protected:
  // Fills slots 0 and 1 with the fixture's own pointers, so renderers made here share both
  // materials until one asks for its own.
  engine::MeshRenderer* Make(const char* name) {
    auto* r = eng.CreateObject(name)->AddComponent<engine::MeshRenderer>();
    r->sharedMaterials = {body, glass};
    return r;
  }
  engine::Engine eng;
  std::shared_ptr<const Material> body = std::make_shared<Material>(engine::ShaderKind::Lit, Color{0.5f, 0.5f, 0.5f, 1});
  std::shared_ptr<const Material> glass = std::make_shared<Material>(engine::ShaderKind::Unlit);
};

TEST_F(RendererMaterials, RecolouringOneRendererLeavesTheOthersAlone) {
  auto* a = Make("A");
  auto* b = Make("B");
  EXPECT_EQ(a->MaterialAt(0), body.get());  // shared until asked for its own
  // Asking for slot 0 instantiates slot 1 as well, which the check on MaterialAt(1) below relies
  // on.
  Material& own = a->GetMaterial(0);
  own.SetColor("_Color1", {1, 0, 0, 1});
  own.SetColor("_Color2", {1, 1, 1, 1});
  EXPECT_EQ(&a->GetMaterial(0), &own);  // the same instance every time
  EXPECT_EQ(a->MaterialAt(0), &own);
  EXPECT_NE(a->MaterialAt(1), glass.get());  // every slot became its own
  EXPECT_FALSE(body->HasProperty("_Color1"));
  EXPECT_EQ(b->MaterialAt(0), body.get());
  // Reading through MaterialAt just above must not create instances; GetMaterial does that.
  EXPECT_FALSE(b->HasInstancedMaterials());
  // The instance starts as a copy of the shared material.
  EXPECT_EQ(own.color(), body->color());
}

TEST_F(RendererMaterials, MissingSlotIsAnError) {
  auto* a = Make("A");
  // Make fills two slots, so 2 is the first index past the end.
  EXPECT_THROW(a->GetMaterial(2), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(a->GetMaterial(-1), engine::ArgumentOutOfRangeError);
  // Unlike GetMaterial, MaterialAt answers a missing slot with null, so its callers must check.
  EXPECT_EQ(a->MaterialAt(5), nullptr);
  // Replacing a shared material drops that slot's instance only.
  a->GetMaterial(0).SetColor("_Color", {0, 1, 0, 1});
  a->SetSharedMaterial(1, body);
  EXPECT_EQ(a->MaterialAt(1), body.get());
  // Green proves slot 0 kept its instance, as the shared body is grey.
  EXPECT_EQ(a->MaterialAt(0)->color(), (Color{0, 1, 0, 1}));
}

TEST(MaterialAsset, ReadsEveryKey) {
  auto m = engine::LoadMaterial(engine::Json::parse(R"({
      "shader": "unlit", "color": "#ff0000",
      "colors": {"_Color1": [0, 1, 0], "_Color2": [0, 0, 1, 0.5]},
      "twoToneSplit": 0.5, "emission": 0.25 })"),
                                "materials/test.json");
  EXPECT_EQ(m->shader, engine::ShaderKind::Unlit);
  EXPECT_EQ(m->color(), (Color{1, 0, 0, 1}));
  // Three numbers are enough for a colour: [0, 1, 0] gets alpha 1, while the fourth number of
  // _Color2 is kept as 0.5.
  EXPECT_EQ(m->GetColor("_Color1"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(m->GetColor("_Color2"), (Color{0, 0, 1, 0.5f}));
  EXPECT_FLOAT_EQ(m->twoToneSplit, 0.5f);
  EXPECT_FLOAT_EQ(m->emission, 0.25f);
}

TEST(MaterialAsset, BrokenFilesNameTheFileAndKey) {
  struct Case {
    const char* json;
    // The expected Field(): a dotted path for nested keys, and empty when the document isn't an
    // object at all. A misspelt key such as "colour" is reported, not ignored.
    const char* key;
  } cases[] = {
      {R"({"shader": "glossy"})", "shader"},
      {R"({"color": "red"})", "color"},
      {R"({"colors": {"_Color1": [1, 2]}})", "colors._Color1"},
      {R"({"colour": "#ffffff"})", "colour"},
      {R"({"twoToneSplit": "half"})", "twoToneSplit"},
      {R"({"sprite": "sprites/none.json"})", "sprite"},
      {R"([1, 2, 3])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      engine::LoadMaterial(engine::Json::parse(c.json), "materials/broken.json");
      // Without this, a case that loads without throwing would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(e.File(), "materials/broken.json");
      EXPECT_EQ(e.Field(), c.key);
    }
  }
}

// Through the asset cache, as scenes load materials by path.
TEST(MaterialAsset, LoadsByPathWithItsSprite) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("render_assets_" + std::to_string(::getpid()));
  fs::create_directories(root / "materials");
  fs::create_directories(root / "sprites");
  std::ofstream(root / "materials/car.json") << R"({"colors": {"_Color1": "#3366ff"}, "sprite": "sprites/dot.json"})";
  std::ofstream(root / "sprites/dot.json") << R"({"generate": "circle", "size": 16})";
  std::string saved = engine::Assets::ContentRoot();
  engine::Assets::SetContentRoot(root.string());
  // An entry cached earlier under the same relative path would otherwise be returned instead of
  // the new file.
  engine::Assets::ClearCache();
  auto m = engine::Assets::Load<Material>("materials/car.json");
  // Comparing shared pointers compares addresses, so the second load must return the very same
  // object.
  EXPECT_EQ(m, engine::Assets::Load<Material>("materials/car.json"));
  ASSERT_TRUE(m->sprite);
  EXPECT_EQ(m->sprite->Size(), glm::vec2(16, 16));
  EXPECT_THROW(engine::Assets::Load<Material>("materials/missing.json"), engine::ContentError);
  engine::Assets::ClearCache();
  engine::Assets::SetContentRoot(saved);
  fs::remove_all(root);
}

}  // namespace

namespace {

// Scenes set renderer fields by name: the base's materials and the mesh's own.
TEST(MeshRendererContent, FieldsReadFromJson) {
  engine::Engine eng;
  auto* r = eng.CreateObject("Crate")->AddComponent<engine::MeshRenderer>();
  const engine::ComponentType* type = r->Type();
  ASSERT_NE(type, nullptr);
  // Finds a field by name and runs its JSON reader on the renderer. ASSERT_NE returns from the
  // lambda only, which is enough to keep a null field from being used.
  auto set = [&](const char* field, const char* json) {
    const engine::FieldInfo* f = type->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    engine::ReadContext c;
    c.file = "scenes/test.json";
    f->read(*r, engine::Json::parse(json), c);
  };
  // Puts the material in the cache under its path, so sharedMaterials can resolve it with no file
  // on disk.
  engine::Assets::Put<Material>("materials/crate.json", std::make_shared<Material>(engine::ShaderKind::Unlit));
  set("mesh", R"("wedge")");
  set("blobShadow", "true");
  set("sharedMaterials", R"(["materials/crate.json"])");
  EXPECT_EQ(r->mesh, engine::PrimitiveMesh::Wedge);
  EXPECT_TRUE(r->blobShadow);
  ASSERT_EQ(r->MaterialCount(), 1);
  EXPECT_EQ(r->MaterialAt(0)->shader, engine::ShaderKind::Unlit);
  EXPECT_THROW(set("mesh", R"("teapot")"), engine::ContentError);
  engine::Assets::ClearCache();
}

}  // namespace
