#include "engine/content/Content.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "engine/content/AssetKinds.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentChecks.h"
#include "engine/content/Fingerprint.h"
#include "engine/content/LayerNames.h"
#include "engine/content/SpawnCycles.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/persist/FileAccess.h"

namespace engine::content {
namespace fs = std::filesystem;

namespace {

// Shared by Install, Check and the lookups below. Check replaces it for the length of its run and
// puts the previous list back.
std::vector<BuildEntry>& Known() {
  static std::vector<BuildEntry> known;
  return known;
}

bool Exists(const std::string& relative) { return fs::is_regular_file(Assets::ResolvePath(relative)); }

// Compares the path exactly as the build list writes it; -1 marks a file that isn't a build entry.
int BuildIndexOf(const std::string& rel) {
  for (std::size_t i = 0; i < Known().size(); ++i)
    if (Known()[i].path == rel) return static_cast<int>(i);
  return -1;
}

// One scene or template file, read and built as the game would. The content
// check and the game's scene loads both come through here, so what the check
// passes is what the game can load; the check also holds the file to the
// registered rules (the level flow's), which the game checks once at start.
std::vector<ContentError> CheckFile(const std::string& rel, bool rules,
                                    std::shared_ptr<const ObjectTemplate>* loaded = nullptr) {
  // Declared outside the try so that errors already found survive a later throw. When loading
  // itself throws, `loaded` is left untouched, so callers start with a null pointer.
  std::vector<ContentError> errors;
  try {
    std::shared_ptr<const ObjectTemplate> objects = ObjectTemplate::Load(rel);
    errors = objects->Check();
    if (rules) RunChecks(*objects, BuildIndexOf(rel), errors);
    if (loaded) *loaded = std::move(objects);
  } catch (const ContentError& e) {
    errors.push_back(e);
  } catch (const std::exception& e) {
    errors.emplace_back(rel, "", "", e.what());
  }
  return errors;
}

}  // namespace

// The text is parsed under `path`, so errors carry that name and a path in the build list gets the
// rules for its position.
std::vector<ContentError> CheckText(const std::string& path, std::string_view text) {
  std::vector<ContentError> errors;
  try {
    const std::shared_ptr<ObjectTemplate> objects = ObjectTemplate::FromJson(Assets::ParseJsonText(text, path), path);
    errors = objects->Check();
    RunChecks(*objects, BuildIndexOf(path), errors);
  } catch (const ContentError& e) {
    errors.push_back(e);
  } catch (const std::exception& e) {
    errors.emplace_back(path, "", "", e.what());
  }
  return errors;
}

namespace {

// A scene that fails its check is refused once and remembered, so a broken
// file is reported once per run rather than at every reload.
using CheckedScenes = std::map<std::string, std::pair<std::shared_ptr<const ObjectTemplate>, std::vector<ContentError>>>;
CheckedScenes& Checked() {
  static CheckedScenes checked;
  return checked;
}

// Content folders whose start found a remembered pass: their scenes were
// not checked at the start, and need not be while their files stay as the
// start found them.
// By the stamps of their files at the start.
std::map<std::string, std::uint64_t>& Trusted() {
  static std::map<std::string, std::uint64_t> trusted;
  return trusted;
}

bool StillTrusted(const std::string& root) {
  auto it = Trusted().find(root);
  if (it == Trusted().end()) return false;
  if (Stamps(root) == it->second) return true;
  Log::Warningf("The content in {} changed while the game ran: scenes are checked as they load", root);
  Trusted().erase(root);
  return false;
}

SceneSource ResolveScene(const std::string& root, const BuildEntry& entry) {
  CheckedScenes& checked = Checked();
  const std::string key = root + "/" + entry.path;
  auto it = checked.find(key);
  if (it == checked.end()) {
    std::shared_ptr<const ObjectTemplate> objects;
    std::vector<ContentError> errors;
    if (StillTrusted(root)) {
      try {
        objects = ObjectTemplate::Load(entry.path);
      } catch (const ContentError& e) {
        errors.push_back(e);
      }
    } else {
      errors = CheckFile(entry.path, false, &objects);
    }
    it = checked.emplace(key, std::make_pair(std::move(objects), std::move(errors))).first;
  }
  if (!it->second.second.empty()) {
    for (const ContentError& e : it->second.second) Log::Errorf("Scene '{}' couldn't be loaded: {}", entry.name, e.what());
    return {};
  }
  return SceneSource{ObjectTemplate::Load(entry.path), {}};
}

bool IsTemplateFile(const std::string& rel) {
  return rel.ends_with(".json") && (rel.starts_with("scenes/") || rel.starts_with("templates/"));
}

// The '/' is added before comparing so that "sprites" doesn't claim "spritesheets/a.json". The
// first kind registered wins if folders nest. The result points into the registry's vector, so it
// must not be held across an AddAssetKind call.
const AssetKind* KindOf(const std::string& rel) {
  if (!rel.ends_with(".json")) return nullptr;
  for (const AssetKind& k : AssetKinds())
    if (rel.starts_with(k.folder + "/")) return &k;
  return nullptr;
}

}  // namespace

const std::vector<BuildEntry>& KnownBuildList() { return Known(); }

bool IsKnownScene(const std::string& nameOrPath) {
  return std::any_of(Known().begin(), Known().end(),
                     [&](const BuildEntry& e) { return e.name == nameOrPath || e.path == nameOrPath; });
}

void Install(Engine& engine, const std::string& contentRoot) {
  // The cache is emptied only when the root changes; on the same root, what CheckAllForStart
  // loaded is still there to use.
  if (Assets::ContentRoot() != contentRoot) Assets::ClearCache();
  Assets::SetContentRoot(contentRoot);
  if (Exists("layers.json")) LoadLayerSettings("layers.json");
  // Loaded into a local first: if this throws, the known list and the engine's list keep their
  // previous contents.
  std::vector<BuildEntry> build = LoadBuildList("build.json");
  Known() = build;
  engine.SetBuildList(std::move(build));
  // The root is captured by value because the engine calls the resolver after this function has
  // returned.
  engine.SetSceneResolver([contentRoot](const BuildEntry& entry) { return ResolveScene(contentRoot, entry); });
}

namespace {

bool Inside(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

// Every regular file under the content folder, by content path. A folder
// that cannot be read is an error and the walk goes on with the others; a
// link is followed only to a file inside the folder (what a link out of it
// reads is not the game's content, and may be anything), and links to
// folders are not walked (a loop would never end; their files are walked
// where they are).
std::vector<std::string> ContentFiles(const std::string& contentRoot, std::vector<ContentError>& errors) {
  std::vector<std::string> files;
  std::error_code ec;
  const fs::path root = fs::canonical(contentRoot, ec);
  if (ec) {
    errors.emplace_back(contentRoot, "", "", "cannot read the content folder: " + ec.message());
    return files;
  }
  auto relative = [&](const fs::path& p) { return p.lexically_relative(root).generic_string(); };
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    fs::directory_iterator it(folder, ec);
    const std::string name = folder == root ? contentRoot : relative(folder);
    if (ec) {
      errors.emplace_back(name, "", "", "cannot read the folder: " + ec.message());
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      std::error_code entry;
      const fs::file_status own = it->symlink_status(entry);
      if (fs::is_symlink(own)) {
        const fs::path target = fs::canonical(p, entry);
        if (entry) {
          errors.emplace_back(relative(p), "", "", "a link to nothing (" + fs::read_symlink(p, entry).string() + ")");
        } else if (!Inside(target, root)) {
          errors.emplace_back(relative(p), "", "", "a link out of the content folder, to " + target.string());
        } else if (fs::is_regular_file(target, entry)) {
          files.push_back(relative(p));
        }
        continue;
      }
      if (fs::is_directory(own)) folders.push_back(p);
      else if (fs::is_regular_file(own)) files.push_back(relative(p));
    }
    if (ec) errors.emplace_back(name, "", "", "cannot read the folder: " + ec.message());
  }
  return files;
}

int Check(const std::string& contentRoot, std::ostream& report, bool forStart) {
  const std::string previousRoot = Assets::ContentRoot();
  const std::vector<BuildEntry> previousKnown = Known();
  Assets::ClearCache();
  Assets::SetContentRoot(contentRoot);

  std::vector<ContentError> errors;
  auto attempt = [&errors](const std::string& file, auto&& step) {
    try {
      step();
    } catch (const ContentError& e) {
      errors.push_back(e);
    } catch (const std::exception& e) {
      errors.emplace_back(file, "", "", e.what());
    }
  };

  if (!fs::is_directory(contentRoot)) errors.emplace_back(contentRoot, "", "", "no such content folder");
  // Names are needed to read the scenes; the physics settings stay as they are.
  if (Exists("layers.json"))
    attempt("layers.json",
            [] { ApplyLayerNames(ParseLayerSettings(Assets::ReadJsonFile("layers.json"), "layers.json")); });

  std::set<std::string> templates;  // every file to check as scene or template, sorted
  Known().clear();
  attempt("build.json", [&] {
    Known() = LoadBuildList("build.json");
    for (std::size_t i = 0; i < Known().size(); ++i) {
      const BuildEntry& e = Known()[i];
      if (Exists(e.path)) templates.insert(e.path);
      else errors.emplace_back("build.json", "", "scenes[" + std::to_string(i) + "]", "no scene file '" + e.path + "'");
    }
  });

  std::vector<std::pair<std::string, const AssetKind*>> assets;
  if (fs::is_directory(contentRoot))
    for (const std::string& rel : ContentFiles(contentRoot, errors)) {
      if (IsTemplateFile(rel)) templates.insert(rel);
      else if (const AssetKind* kind = KindOf(rel)) assets.emplace_back(rel, kind);
    }
  std::sort(assets.begin(), assets.end());

  for (const auto& [rel, kind] : assets) attempt(rel, [&, &kind = kind, &rel = rel] { kind->load(rel); });
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> scenes;  // build entries, as checked
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> parsed;  // every file that could be read
  for (const std::string& rel : templates) {
    std::shared_ptr<const ObjectTemplate> objects;
    std::vector<ContentError> found = CheckFile(rel, true, &objects);
    if (objects) parsed[rel] = objects;
    if (found.empty() && objects && BuildIndexOf(rel) >= 0) scenes[rel] = std::move(objects);
    errors.insert(errors.end(), found.begin(), found.end());
  }
  FindSpawnCycles(parsed, errors);

  // A broken template shows up in its own check and in every scene that
  // places it; one line is enough.
  std::set<std::string> written;
  int count = 0;
  for (const ContentError& e : errors)
    if (written.insert(e.what()).second) {
      report << e.what() << '\n';
      ++count;
    }

  if (forStart && count == 0) {
    for (const BuildEntry& e : Known())
      if (auto it = scenes.find(e.path); it != scenes.end())
        Checked()[contentRoot + "/" + e.path] = {it->second, {}};
    Known() = previousKnown;
    return 0;
  }
  Assets::ClearCache();
  Assets::SetContentRoot(previousRoot);
  Known() = previousKnown;
  return count;
}

}  // namespace

int CheckAll(const std::string& contentRoot, std::ostream& report) { return Check(contentRoot, report, false); }
int CheckAllForStart(const std::string& contentRoot, std::ostream& report) { return Check(contentRoot, report, true); }

namespace {

constexpr std::size_t kRememberedPasses = 8;

// {"passes": ["<content fingerprint> <build>", ...]}, the latest first. A
// record that cannot be read or makes no sense remembers nothing: the check
// runs and writes a good one.
std::vector<std::string> ReadPasses(const fs::path& record) {
  std::vector<std::string> passes;
  try {
    const std::optional<std::string> bytes = FileAccess::ReadAll(record, 64u << 10);
    if (!bytes) return passes;
    const Json j = Json::parse(*bytes, nullptr, false);
    if (!j.is_object() || !j.contains("passes") || !j["passes"].is_array()) return passes;
    for (const Json& p : j["passes"])
      if (p.is_string() && passes.size() < kRememberedPasses) passes.push_back(p.get<std::string>());
  } catch (const std::exception&) {
    passes.clear();
  }
  return passes;
}

}  // namespace

StartCheck CheckForStart(const std::string& contentRoot, std::ostream& report, const fs::path& record,
                         const fs::path& buildRecord) {
  StartCheck result;
  // What an earlier start in this process loaded may be of other bytes.
  std::erase_if(Checked(), [&](const auto& e) { return e.first.starts_with(contentRoot + "/"); });
  const std::string build = record.empty() ? std::string() : BuildIdentity();
  const std::uint64_t stamps = build.empty() ? 0 : Stamps(contentRoot);
  const std::string pass = build.empty() ? std::string() : Fingerprint(contentRoot) + " " + build;
  if (!pass.empty()) {
    auto passedIn = [&pass](const fs::path& file) {
      if (file.empty()) return false;
      const std::vector<std::string> passes = ReadPasses(file);
      return std::find(passes.begin(), passes.end(), pass) != passes.end();
    };
    if (passedIn(buildRecord) || passedIn(record)) {
      // Read afresh as they are played, as a check would have read them.
      Assets::ClearCache();
      Trusted()[contentRoot] = stamps;
      result.remembered = true;
      return result;
    }
  }
  Trusted().erase(contentRoot);
  result.errors = CheckAllForStart(contentRoot, report);
  // The check read the files after the fingerprint did: the pass counts only
  // if they are still those bytes.
  if (result.errors == 0 && !pass.empty() && Stamps(contentRoot) == stamps) result.pass = pass;
  return result;
}

int CheckAndRecord(const std::string& contentRoot, std::ostream& report, const fs::path& record) {
  const std::string build = BuildIdentity();
  const std::uint64_t stamps = Stamps(contentRoot);
  const std::string pass = Fingerprint(contentRoot) + " " + build;
  const int errors = CheckAll(contentRoot, report);
  // As at a start: the pass counts only for the bytes the check read.
  if (errors == 0 && !build.empty() && Stamps(contentRoot) == stamps) RememberPass(record, pass);
  return errors;
}

fs::path BuildRecord() {
  if (BuildIdentity().empty()) return {};
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return program.parent_path() / "content-check.json";
}

void RememberPass(const fs::path& record, const std::string& pass) {
  std::vector<std::string> passes = ReadPasses(record);
  std::erase(passes, pass);
  passes.insert(passes.begin(), pass);
  if (passes.size() > kRememberedPasses) passes.resize(kRememberedPasses);
  FileAccess::WriteAtomically(record, Json{{"passes", passes}}.dump(1) + "\n");
}

}  // namespace engine::content
