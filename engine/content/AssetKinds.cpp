/*
 * Keeps one process-wide list of asset kinds in registration order, cutting trailing slashes so
 * that readers can append their own '/' to a folder.
 */
#include "engine/content/AssetKinds.h"

namespace engine::content {
namespace {
std::vector<AssetKind>& Kinds() {
  static std::vector<AssetKind> kinds;
  return kinds;
}
}  // namespace

const std::vector<AssetKind>& AssetKinds() { return Kinds(); }

void AddAssetKind(AssetKind kind) {
  while (!kind.folder.empty() && kind.folder.back() == '/') kind.folder.pop_back();
  Kinds().push_back(std::move(kind));
}

}  // namespace engine::content
