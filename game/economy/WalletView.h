#pragma once
// The counter of one currency: "<sprite=N> 15" (or just "15" beside the
// currency's picture without glyphs), bound to the wallet as soon as the
// wallets exist. Every unit earned flies as a copy of `collectView` from
// where its source (the coin) is on screen to `collectTarget`, a straight
// line over `collectDuration` seconds of game time; several fly at once.
// The count itself steps at once, the icon does not have to arrive first.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "game/economy/Currency.h"

class Wallet;
namespace engine {
class Camera;
}

class WalletView : public engine::Component {
 public:
  engine::Ref<engine::UiLabel> text;
  engine::Ref<engine::UiImage> image;          // the icon, without glyphs
  engine::Ref<engine::UiRect> collectTarget;   // where icons fly; normally the counter
  std::shared_ptr<const engine::ObjectTemplate> collectView;  // root carries a CurrencyView
  std::shared_ptr<const Currency> currency;    // required
  bool useKeshSprite = true;
  float collectDuration = 1.0f;                // seconds of scaled time per flight

  // Without a currency: NullReferenceError "Currency was not specified in {view}".
  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

  int FlightsInAir() const;
  // "<sprite=2> 15" with glyphs, "15" without.
  static std::string AmountText(const Currency& currency, bool useKeshSprite, std::int32_t amount);

  static void Describe(engine::TypeBuilder<WalletView>& t);

 private:
  void FindWallet();
  void SetAmount(std::int32_t amount);
  void UpdateAmount();
  void AnimateEarn(engine::Component* source);
  engine::Camera* Cam();
  engine::Sequence Flight(glm::vec2 start);

  std::shared_ptr<Wallet> wallet;
  engine::Ref<engine::Camera> cam;
  std::vector<engine::Ref<engine::GameObject>> flights;
  engine::ListenerToken initToken = 0, changedToken = 0, earnedToken = 0;
};
