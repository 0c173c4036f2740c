#pragma once
// Templates that bring themselves back: a projectile whose blast is the
// projectile, an effect that spawns the effect. Placing a template inside
// itself is refused as the file is read; a loop through fields (a template
// path in a component's settings, spawned while the game runs) only shows
// once every file is known, and would spawn without end. Each loop is one
// error, at the first step of the loop in its lowest-named file.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Template.h"

namespace engine::content {

// `files`: every template and scene by content path. Only loops through
// files under templates/ and through at least one field are reported.
void FindSpawnCycles(const std::map<std::string, std::shared_ptr<const ObjectTemplate>>& files,
                     std::vector<ContentError>& errors);

}  // namespace engine::content
