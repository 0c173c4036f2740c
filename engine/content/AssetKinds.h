#pragma once
// Data assets by folder. Whoever owns an asset type registers its loader and
// the content folder its files live in; scenes then name the files by path
// ("colors/Red.json") and the content check loads every file of the folder.
//
//   struct ColorScheme {
//     static std::shared_ptr<ColorScheme> FromJson(const engine::Json& j, const std::string& path);
//   };
//   RACER_REGISTER_ASSET(ColorScheme, "colors");   // in ColorScheme.cpp
//
// A loader reports bad files with engine::ContentError(path, "", field, what).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine::content {

struct AssetKind {
  std::string typeName;
  std::string folder;                             // relative to the content root, no trailing '/'
  std::function<void(const std::string&)> load;   // loads one file through Assets (throws ContentError)
};

const std::vector<AssetKind>& AssetKinds();
void AddAssetKind(AssetKind kind);

template <class T>
bool RegisterAsset(const char* typeName, const char* folder,
                   Assets::Loader<T> loader = [](const Json& j, const std::string& p) { return T::FromJson(j, p); }) {
  Assets::RegisterLoader<T>(std::move(loader));
  AddAssetKind({typeName, folder, [](const std::string& path) { Assets::Load<T>(path); }});
  return true;
}

}  // namespace engine::content

#define RACER_REGISTER_ASSET(Type, folder) \
  static const bool racer_registered_asset_##Type = ::engine::content::RegisterAsset<Type>(#Type, folder)
