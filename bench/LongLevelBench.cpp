// Scale: the first level against a generated one ten times as long, with ten
// times its pieces. The generated level repeats the stretch from the start to
// the finish (boosters, obstacles, the wall, rails, curbs, lane lines and
// scenery) nine more times along the track, stretches the road, the land and
// the barriers under them, extends the racers' paths and moves the finish
// and the run-out to the far end. Both are raced by the autopilot from the
// start for the same number of frames, so the racers see the same stretch:
// the difference is what the extra pieces cost.
//
//   Scale/HeadlessStep/copies:N   one physics step per frame, no window
//   Scale/RenderedFrame/copies:N  frames at 720x1280 on this machine's GL
//
// Each reports the median and 99th percentile frame and the process CPU time
// per frame (work_ms, steadier on a busy machine); compare copies:10 with
// copies:1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "bench/FrameTiming.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "game/session/Autopilot.h"
#include "game/session/Session.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool TemplateIs(const json& o, const char* name) {
  auto t = o.find("template");
  return t != o.end() && t->is_string() && t->get<std::string>().ends_with(name);
}

float Z(const json& o) { return o.contains("position") ? o["position"][2].get<float>() : 0.0f; }

json Shifted(json o, float dz) {
  if (!o.contains("position")) o["position"] = {0, 0, 0};
  o["position"][2] = Z(o) + dz;
  o.erase("id");  // copies are not referred to
  return o;
}

// Track01 with `copies` stretches of `period` units (start to finish).
json LongScene(const json& scene, int copies) {
  float period = 0;
  for (const json& o : scene["objects"])
    if (TemplateIs(o, "/Finish.json")) period = Z(o);
  const float extra = period * static_cast<float>(copies - 1);
  json out = json::array();
  for (const json& o : scene["objects"]) {
    bool spline = false, light = false;
    for (const json& c : o.value("components", json::array())) {
      spline = spline || c.value("type", "") == "Spline";
      light = light || c.value("type", "") == "Light";
    }
    const bool single = light || TemplateIs(o, "/Racer.json") || TemplateIs(o, "/AIRacer.json") ||
                        TemplateIs(o, "/LevelCameras.json") || TemplateIs(o, "/LevelHUD.json") ||
                        TemplateIs(o, "/StartGate.json");
    if (spline) {
      // The path's stretch repeats; its run-out follows the last copy.
      json p = o;
      json points = json::array();
      for (int k = 0; k < copies; ++k)
        for (const json& pt : o["components"][0]["points"]) {
          float z = pt[2].get<float>();
          if (z < period && (k == 0 || z >= 0)) points.push_back({pt[0], pt[1], z + period * static_cast<float>(k)});
        }
      for (const json& pt : o["components"][0]["points"])
        if (pt[2].get<float>() >= period) points.push_back({pt[0], pt[1], pt[2].get<float>() + extra});
      p["components"][0]["points"] = points;
      out.push_back(p);
    } else if (single) {
      out.push_back(o);
    } else if (o.contains("scale") && o["scale"][2].get<float>() > period) {
      // Road, land and barriers: one piece, stretched over the whole track.
      json p = o;
      p["scale"][2] = o["scale"][2].get<float>() + extra;
      p["position"][2] = Z(o) + extra * 0.5f;
      out.push_back(p);
    } else if (o.contains("children") && Z(o) == 0) {
      // Rows of rails, curbs, lines and scenery: the stretch's pieces repeat.
      json p = o;
      json children = json::array();
      for (int k = 0; k < copies; ++k)
        for (const json& c : o["children"])
          if (Z(c) < period && (k == 0 || Z(c) >= 0)) children.push_back(Shifted(c, period * static_cast<float>(k)));
      for (const json& c : o["children"])
        if (Z(c) >= period) children.push_back(Shifted(c, extra));
      p["children"] = children;
      out.push_back(p);
    } else if (Z(o) < period) {
      for (int k = 0; k < copies; ++k) out.push_back(k == 0 ? o : Shifted(o, period * static_cast<float>(k)));
    } else {
      out.push_back(Shifted(o, extra));  // the finish and the run-out end
    }
  }
  json result = scene;
  result["objects"] = out;
  return result;
}

// The shipped content, with Track01 made `copies` times as long, in a
// folder of this process's own (two builds benchmarked side by side must
// not race each other's levels), gone when the benchmark ends.
struct LongContent {
  explicit LongContent(int copies) {
    if (copies <= 1) return;
    root = fs::temp_directory_path() / ("racer-bench-long-" + std::to_string(copies) + "-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::copy(RACER_SOURCE_CONTENT_DIR, root, fs::copy_options::recursive);
    fs::path scene = root / "scenes" / "Track01.scene.json";
    json original = json::parse(std::ifstream(scene));
    std::ofstream(scene) << LongScene(original, copies).dump(1);
  }
  ~LongContent() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  LongContent(const LongContent&) = delete;
  LongContent& operator=(const LongContent&) = delete;
  std::string Dir() const { return root.empty() ? std::string(RACER_SOURCE_CONTENT_DIR) : root.string(); }
  fs::path root;
};

void HeadlessStep(benchmark::State& state) {
  const LongContent level(static_cast<int>(state.range(0)));
  const std::string content = level.Dir();
  bench::QuietRun quiet("racer-bench-scale-step");
  engine::Engine eng;
  Session game(eng, content);
  eng.SetFixedFrameTime(eng.time().fixedDeltaTime);
  game.Start();
  Autopilot pilot;
  bench::TimeFrames(state, 400, [&] {
    pilot.Step();
    eng.Frame();
  });
}
BENCHMARK(HeadlessStep)->Name("Scale/HeadlessStep")->ArgName("copies")->Arg(1)->Arg(10)->Iterations(600)->Unit(benchmark::kMillisecond);

void RenderedFrame(benchmark::State& state) {
  const LongContent level(static_cast<int>(state.range(0)));
  const std::string content = level.Dir();
  bench::QuietRun quiet("racer-bench-scale-frame");
  engine::Input::SetScreenSize(720, 1280);
  engine::Engine eng;
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  if (!rs.Open({.width = 720, .height = 1280, .vsync = false, .offscreen = true})) {
    state.SkipWithError(("no GL context: " + rs.LastError()).c_str());
    return;
  }
  Session game(eng, content);
  // The full window's resolution: the pieces' cost, not the governor's answer to it.
  rs.SetRenderScale(engine::RenderScale::Fixed(1.0f));
  eng.SetFixedFrameTime(1.0f / 60.0f);
  game.Start();
  Autopilot pilot;
  bench::TimeFrames(state, 300, [&] {
    pilot.Step();
    eng.Frame();
    rs.Finish();
  });
  state.counters["draws"] = rs.Stats().drawCalls;
  state.counters["instances"] = rs.Stats().instances;
}
BENCHMARK(RenderedFrame)->Name("Scale/RenderedFrame")->ArgName("copies")->Arg(1)->Arg(10)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
