#include "engine/content/SpawnCycles.h"

#include <algorithm>
#include <functional>
#include <set>

namespace engine::content {
namespace {

struct Step {
  std::string to;
  std::string objectPath, field;  // where the file names `to`
  bool throughField;              // false: placed as a nested template
};

using Graph = std::map<std::string, std::vector<Step>>;

// Template paths anywhere in a field's value (plain, in a list or a struct).
void NamedTemplates(const Json& value, const std::set<std::string>& known, std::vector<std::string>& out) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (known.count(s)) out.push_back(s);
  } else if (value.is_array() || value.is_object()) {
    for (const Json& v : value) NamedTemplates(v, known, out);
  }
}

void AddFieldSteps(const Json& fields, const std::string& objectPath, const std::string& prefix,
                   const std::set<std::string>& known, std::vector<Step>& steps) {
  if (!fields.is_object()) return;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    std::vector<std::string> named;
    NamedTemplates(*it, known, named);
    for (std::string& to : named) steps.push_back({std::move(to), objectPath, prefix + it.key(), true});
  }
}

void Walk(const std::vector<ObjectDesc>& descs, const std::string& parent, const std::set<std::string>& known,
          std::vector<Step>& steps) {
  for (const ObjectDesc& d : descs) {
    const std::string path = parent.empty() ? d.name : parent + "/" + d.name;
    for (const ComponentDesc& c : d.components) AddFieldSteps(c.fields, path, "", known, steps);
    if (!d.nestedPath.empty()) {
      if (known.count(d.nestedPath)) steps.push_back({d.nestedPath, path, "template", false});
      if (d.overrides.is_object())
        for (auto it = d.overrides.begin(); it != d.overrides.end(); ++it)
          AddFieldSteps(*it, path, "overrides." + it.key() + ".", known, steps);
    }
    Walk(d.children, path, known, steps);
  }
}

}  // namespace

void FindSpawnCycles(const std::map<std::string, std::shared_ptr<const ObjectTemplate>>& files,
                     std::vector<ContentError>& errors) {
  std::set<std::string> known;
  for (const auto& [path, objects] : files)
    if (objects && path.starts_with("templates/")) known.insert(path);
  Graph graph;
  for (const std::string& path : known) Walk(files.at(path)->roots, "", known, graph[path]);

  // Depth first from each file in name order; a step back onto the current
  // path closes a loop. Each loop is reported from its lowest-named file,
  // so it is found once whichever file the walk started from.
  std::set<std::string> done;
  std::set<std::vector<std::string>> reported;
  std::vector<const Step*> trail;
  std::vector<std::string> onPath;
  std::function<void(const std::string&)> visit = [&](const std::string& file) {
    onPath.push_back(file);
    for (const Step& s : graph[file]) {
      auto at = std::find(onPath.begin(), onPath.end(), s.to);
      if (at != onPath.end()) {
        trail.push_back(&s);
        const auto first = static_cast<std::size_t>(at - onPath.begin());
        std::vector<std::string> loop(onPath.begin() + static_cast<std::ptrdiff_t>(first), onPath.end());
        std::vector<const Step*> steps(trail.begin() + static_cast<std::ptrdiff_t>(first), trail.end());
        trail.pop_back();
        if (std::none_of(steps.begin(), steps.end(), [](const Step* p) { return p->throughField; })) continue;
        const auto lowest = std::min_element(loop.begin(), loop.end()) - loop.begin();
        std::rotate(loop.begin(), loop.begin() + lowest, loop.end());
        std::rotate(steps.begin(), steps.begin() + lowest, steps.end());
        if (!reported.insert(loop).second) continue;
        std::string chain;
        for (const std::string& f : loop) chain += f + " -> ";
        errors.emplace_back(loop.front(), steps.front()->objectPath, steps.front()->field,
                            "spawns itself: " + chain + loop.front());
        continue;
      }
      if (done.count(s.to)) continue;
      trail.push_back(&s);
      visit(s.to);
      trail.pop_back();
    }
    onPath.pop_back();
    done.insert(file);
  };
  for (const std::string& file : known)
    if (!done.count(file)) visit(file);
}

}  // namespace engine::content
