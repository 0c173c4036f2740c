#include "game/economy/Look.h"

#include <filesystem>

#include "engine/content/AssetKinds.h"

RACER_REGISTER_ASSET(Look, "looks");

std::shared_ptr<Look> Look::FromJson(const engine::Json& json, const std::string& path) {
  engine::ReadContext context;
  context.file = path;
  if (!json.is_object()) context.Fail("expected an object with \"name\", \"item\", \"color1\" and \"color2\"");
  auto look = std::make_shared<Look>();
  look->id = std::filesystem::path(path).stem().string();
  context.field = "name";
  if (!json.contains("name") || !json["name"].is_string() || json["name"].get<std::string>().empty())
    context.Fail("expected the look's name");
  look->name = json["name"].get<std::string>();
  context.field = "item";
  if (!json.contains("item")) context.Fail("missing");
  engine::FieldCodec<std::shared_ptr<const engine::Sprite>>::Read(look->item, json["item"], context);
  if (!look->item) context.Fail("expected the unlock item's picture");
  look->colors = ColorScheme::FromJson(json, path);
  return look;
}

namespace Looks {

int UnlockStage(const UnlockProgram& program, const Look& look) {
  for (std::size_t s = 0; s < program.size(); ++s)
    if (program[s] && program[s] == look.item) return static_cast<int>(s);
  return -1;
}

LookList Unlocked(const UnlockProgram& program, const LookList& looks, int stage) {
  LookList out;
  for (int s = 0; s < static_cast<int>(program.size()) && s < stage; ++s) {
    const auto& item = program[static_cast<std::size_t>(s)];
    if (!item) continue;
    if (auto look = ForItem(looks, item)) out.push_back(look);
  }
  return out;
}

std::shared_ptr<const Look> ForItem(const LookList& looks, const std::shared_ptr<const engine::Sprite>& item) {
  if (!item) return nullptr;
  for (const auto& look : looks)
    if (look && look->item == item) return look;
  return nullptr;
}

std::shared_ptr<const Look> Find(const LookList& looks, const std::string& id) {
  if (id.empty()) return nullptr;
  for (const auto& look : looks)
    if (look && look->id == id) return look;
  return nullptr;
}

}  // namespace Looks
