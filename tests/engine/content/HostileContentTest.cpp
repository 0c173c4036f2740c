// Content written to break the loader: each case must end in content errors
// naming file, object and field, both in the content check and when the game
// loads the scene, never in a crash, a hang or a bare exception.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/ContentFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

struct Case {
  const char* what;
  std::string scene;  // the objects of scenes/Case.scene.json after its "Marker" root
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> parts;  // one reported line holds all of these
};

// Text of a template whose only child places the template with the given number: Chain(1) is
// stored as Link0.json and places Link1.json.
std::string Chain(int files) {
  return R"({"objects": [{"name": "Link", "children": [{"template": "templates/Link)" + std::to_string(files) +
         R"(.json"}]}]})";
}

// Opens depth objects inside each other, then closes them all. Nested(2) gives {"objects":
// [{"name": "n", "children": [{"name": "n", "children": []}]}]}, which is valid JSON, so only its
// depth can be refused.
std::string Nested(int depth) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// The start of a grey PNG of 16384x16384 pixels: all a reader needs to
// know what it would take.
std::string HugePngHeader() {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  for (std::uint32_t v : {13u, 0x49484452u, 16384u, 16384u}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xff));
  }
  return b + std::string("\x08\x00\x00\x00\x00\x00\x00\x00\x00", 9) + std::string(200, '\0');
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"a colour file placed as a template",
       R"({"template": "colors/red.json", "name": "Odd"})",
       {{"colors/red.json", R"({"color1": "#e8323c", "color2": "#f4f1ea"})"}},
       {"scenes/Case.scene.json", "object 'Odd'", "field 'template'", "colors/red.json"}},
      {"a template that places itself",
       R"({"template": "templates/Loop.json", "name": "Loop"})",
       {{"templates/Loop.json", R"({"objects": [{"name": "L", "children": [{"template": "templates/Loop.json"}]}]})"}},
       {"object 'Loop'", "field 'template'", "places itself: templates/Loop.json -> templates/Loop.json"}},
      {"two templates that place each other",
       R"({"template": "templates/A.json", "name": "A"})",
       {{"templates/A.json", R"({"objects": [{"name": "A", "children": [{"template": "templates/B.json"}]}]})"},
        {"templates/B.json", R"({"objects": [{"name": "B", "children": [{"template": "templates/A.json"}]}]})"}},
       {"scenes/Case.scene.json", "places itself: templates/A.json -> templates/B.json -> templates/A.json"}},
      {"objects nested a hundred thousand deep",
       R"({"template": "templates/Deep.json", "name": "Deep"})",
       {{"templates/Deep.json", Nested(100000)}},
       {"object 'Deep'", "field 'template'", "templates/Deep.json: nested deeper than 256 levels"}},
      {"a name that is not a string", R"({"name": 5})", {}, {"scenes/Case.scene.json", "field 'name'", "expected a string"}},
      {"a null template", R"({"name": "Empty", "template": null})", {},
       {"scenes/Case.scene.json", "object 'Empty'", "field 'template'", "expected a template path"}},
      {"an absolute template path", R"({"name": "Abs", "template": "/etc/hostname"})", {},
       {"object 'Abs'", "field 'template'", "not a path inside the content folder"}},
      {"a template path that climbs out", R"({"name": "Up", "template": "templates/../../outside.json"})", {},
       {"object 'Up'", "field 'template'", "not a path inside the content folder"}},
      {"an asset path naming a device",
       R"({"name": "Dev", "components": [{"type": "MeshRenderer", "sharedMaterials": ["/dev/zero"]}]})", {},
       {"object 'Dev'", "field 'sharedMaterials[0]'", "not a path inside the content folder"}},
      {"a pipe planted as a template",
       R"({"template": "templates/Pipe.json", "name": "Pipe"})", {{"templates/Pipe.json", "<fifo>"}},
       {"object 'Pipe'", "field 'template'", "not a regular file"}},
      {"a float beyond float range",
       R"({"name": "Big", "components": [{"type": "Rigidbody", "mass": 1e39}]})", {},
       {"object 'Big'", "field 'mass'", "finite number"}},
      {"a number beyond double range", R"({"name": "Huge", "position": [0, 1e400, 0]})", {},
       {"scenes/Case.scene.json", "not valid JSON", "number overflow"}},
      {"a vector with an infinite part", R"({"name": "Far", "position": [0, -1e39, 0]})", {},
       {"object 'Far'", "field 'position'", "finite numbers"}},
      {"a layer number that wraps to a valid one", R"({"name": "Wrap", "layer": 4294967297})", {},
       {"object 'Wrap'", "field 'layer'", "out of range"}},
      {"a material slot the renderer does not have",
       R"({"name": "Kart", "components": [{"type": "Vehicle", "renderers": [{"ref": "body"}], "matIndex": 2}],
           "children": [{"id": "body", "name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box",
                         "sharedMaterials": ["materials/Paint.json"]}]}]})",
       {{"materials/Paint.json", R"({"shader": "lit"})"}},
       {"object 'Kart'", "field 'matIndex'", "slot 2 does not exist", "1 material slot"}},
      {"a particle system that asks for two billion particles",
       R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "maxParticles": 2147483647}]})", {},
       {"object 'Sparks'", "field 'maxParticles'", "0..10000"}},
      {"a burst of two billion particles",
       R"({"name": "Burst", "components": [{"type": "ParticleSystem", "burstCount": 2147483647, "playOnAwake": true}]})",
       {}, {"object 'Burst'", "field 'burstCount'", "0..10000"}},
      {"particles at 1e30 a second",
       R"({"name": "Hose", "components": [{"type": "ParticleSystem", "rateOverTime": 1e30, "playOnAwake": true}]})",
       {}, {"object 'Hose'", "field 'rateOverTime'", "0..100000"}},
      {"a label of a book's length",
       R"({"name": "Essay", "components": [{"type": "UiLabel", "text": ")" + std::string(200000, 'w') + R"("}]})", {},
       {"object 'Essay'", "field 'text'", "200000 characters; at most 10000"}},
      {"a picture file whose header claims 16384x16384 pixels",
       R"({"name": "Pic", "components": [{"type": "UiImage", "sprite": "sprites/Huge.json"}]})",
       {{"sprites/Huge.json", R"({"texture": "textures/huge.png"})"}, {"textures/huge.png", HugePngHeader()}},
       {"object 'Pic'", "field 'sprite'", "16384x16384 pixels; at most 4096 a side"}},
  };
  // One template more than a chain may hold.
  Case chain{"a chain of templates deeper than the limit", R"({"template": "templates/Link0.json", "name": "Chain"})",
             {}, {"object 'Chain'", "field 'template'", "nested more than 32 files deep"}};
  for (int i = 0; i <= engine::Assets::kMaxNestedFiles; ++i)
    chain.files.emplace_back("templates/Link" + std::to_string(i) + ".json", Chain(i + 1));
  chain.files.emplace_back("templates/Link" + std::to_string(engine::Assets::kMaxNestedFiles + 1) + ".json",
                           R"({"objects": [{"name": "End"}]})");
  cases.push_back(std::move(chain));
  return cases;
}

// True when a single line holds every part, in whatever order. Parts spread over two lines don't
// count, so a file named in one error can't make up for a field named in another.
bool AnyLineHasAll(const std::string& text, const std::vector<std::string>& parts) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Writes a complete content folder in which the case's own scene and files are the only faulty
// content. It returns void because the ASSERT macros need that in a helper.
void WriteCase(const content_test::TempContent& c, const Case& k) {
  c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json", "scenes/Case.scene.json"]})");
  c.Write("scenes/Start.scene.json", R"({"objects": []})");
  c.Write("scenes/Main.scene.json", R"({"objects": []})");
  // Marker is valid and stands before the faulty object, so a loader that kept what it had built
  // before the error would leave it behind.
  c.Write("scenes/Case.scene.json", std::string(R"({"objects": [{"name": "Marker"}, )") + k.scene + "]}");
  for (const auto& [path, text] : k.files) {
    if (text == "<fifo>") {
      // Writing an empty file first creates the parent folders. The file must then go, since
      // mkfifo fails on a path that exists.
      c.Write(path, "");
      std::filesystem::remove(c.Root() + "/" + path);
      ASSERT_EQ(mkfifo((c.Root() + "/" + path).c_str(), 0600), 0);
    } else {
      c.Write(path, text);
    }
  }
}

// Runs each case twice over the same folder: through the content check, which writes to a stream,
// and through a real scene load, which writes to the log. Both must give a line with the same
// parts.
TEST(HostileContent, EveryCaseIsAContentErrorInTheCheckAndWhenTheGameLoadsIt) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.what);
    // A new folder for each case, made before the engine so that it is destroyed after it. Its
    // destructor also clears the asset cache, so a template from one case isn't carried into the
    // next.
    content_test::TempContent c;
    WriteCase(c, k);

    std::ostringstream report;
    EXPECT_GT(engine::content::CheckAll(c.Root(), report), 0);
    EXPECT_TRUE(AnyLineHasAll(report.str(), k.parts)) << report.str();

    // The game's scene load takes the same path: refused whole, said the same way.
    engine::Engine eng;
    // Install must succeed here although the listed scene is faulty: the scene's errors are due
    // when it is loaded, and an exception at this point would fail the test.
    engine::content::Install(eng, c.Root());
    engine::Log::Capture log;
    eng.LoadScene("Case");
    eng.RunFrames(1);
    std::string logged;
    // Each log entry ends with a newline, so that the search keeps entries apart.
    for (const engine::LogLine& l : log.Lines()) logged += l.text + "\n";
    EXPECT_TRUE(AnyLineHasAll(logged, k.parts)) << logged;
    EXPECT_EQ(eng.FindObjectByName("Marker"), nullptr);
  }
}

}  // namespace
