// The content folders of the engine's own asset types. Their loaders are
// registered by the libraries that own the types; this only tells the content
// check where their files live.
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/CameraBlend.h"
#include "engine/content/AssetKinds.h"
#include "engine/feedback/FeedbackSequence.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace engine::content {
namespace {

template <class T>
void Folder(const char* typeName, const char* folder) {
  AddAssetKind({typeName, folder, [](const std::string& path) { Assets::Load<T>(path); }});
}

const bool kEngineAssetFolders = [] {
  Folder<Material>("Material", "materials");
  Folder<Sprite>("Sprite", "sprites");
  Folder<SpriteSheet>("SpriteSheet", "spritesheets");
  Folder<AnimationCurve>("AnimationCurve", "curves");
  Folder<AnimatorController>("AnimatorController", "animators");
  Folder<CameraBlendSettings>("CameraBlendSettings", "cameras");
  Folder<FeedbackSequence>("FeedbackSequence", "feedback");
  return true;
}();

}  // namespace
}  // namespace engine::content
