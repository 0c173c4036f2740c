#include "game/economy/WalletView.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/ObjectPool.h"
#include "engine/render/Camera.h"
#include "game/economy/CurrencyView.h"
#include "game/economy/WalletSystem.h"
#include "game/foundations/views/TypeNames.h"

RACER_REGISTER_COMPONENT(WalletView);

namespace {
engine::Camera* FirstCamera() {
  for (engine::Camera* c : engine::FindObjectsOfType<engine::Camera>())
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}
}  // namespace

std::string WalletView::AmountText(const Currency& currency, bool useKeshSprite, std::int32_t amount) {
  if (!useKeshSprite) return fmt::format("{}", amount);
  return fmt::format("<sprite={}> {}", currency.KeshSpriteIndex(), amount);
}

void WalletView::OnCreate() {
  if (!currency)
    throw engine::NullReferenceError("Currency was not specified in " + Orbek::Views::DescribeComponent(*this));
  cam = FirstCamera();
  WalletSystem& system = Singleton<WalletSystem>::Instance();
  if (system.IsInitialized()) {
    FindWallet();
  } else {
    engine::Ref<WalletView> self(this);
    initToken = system.OnInitialized.Add([self] {
      if (WalletView* v = self.Get()) v->FindWallet();
    });
  }
  if (!useKeshSprite)
    if (engine::UiImage* i = image.Get()) i->sprite = currency->Icon();
}

void WalletView::OnDestroy() {
  // A view destroyed before the wallets existed has no wallet and added no listeners to one.
  if (wallet) {
    wallet->OnBalanceChanged.Remove(changedToken);
    wallet->OnEarned.Remove(earnedToken);
  }
}

void WalletView::FindWallet() {
  WalletSystem& system = Singleton<WalletSystem>::Instance();
  // An already bound view returns here, so its listeners are not added twice and each earning
  // starts one flight.
  if (wallet || !system.Wallets()) return;
  wallet = system.Wallets()->Share(*currency);
  engine::Ref<WalletView> self(this);
  changedToken = wallet->OnBalanceChanged.Add([self] {
    if (WalletView* v = self.Get()) v->UpdateAmount();
  });
  earnedToken = wallet->OnEarned.Add([self](engine::Component* source) {
    if (WalletView* v = self.Get()) v->AnimateEarn(source);
  });
  // No event announces the balance the wallet started with, so the first text is written directly.
  SetAmount(wallet->Balance());
}

void WalletView::SetAmount(std::int32_t amount) {
  if (engine::UiLabel* t = text.Get()) t->SetText(AmountText(*currency, useKeshSprite, amount));
}

void WalletView::UpdateAmount() {
  if (wallet) SetAmount(wallet->Balance());
}

engine::Camera* WalletView::Cam() {
  // The cameras come with each level, after this view was made: look again
  // when the one found is gone (or there was none).
  engine::Camera* c = cam.Get();
  if (!c || !c->IsActiveAndEnabled()) cam = c = FirstCamera();
  return c;
}

void WalletView::AnimateEarn(engine::Component* source) {
  // The start position is read from the source below, so an earning without a living source flies
  // no icon; the count still changes through the other event.
  if (!engine::IsAlive(source)) return;
  engine::Camera* c = Cam();
  if (!c || !collectView) return;
  const glm::vec3 screen = c->WorldToScreenPoint(source->transform().position());
  StartRoutine(Flight({screen.x, screen.y}));
}

engine::Sequence WalletView::Flight(glm::vec2 start) {
  engine::UiRect* to = collectTarget.Get();
  const glm::vec2 target = to ? to->ScreenPosition() : start;
  engine::GameObject* copy = engine::ObjectPools::Take(collectView, &transform());
  if (!copy) co_return;
  engine::Ref<engine::GameObject> icon(copy);
  std::erase_if(flights, [](const engine::Ref<engine::GameObject>& f) { return !f; });
  flights.push_back(icon);
  if (auto* view = copy->GetComponent<CurrencyView>()) view->Init(*currency, useKeshSprite);
  const float duration = std::max(collectDuration, 1e-6f);
  for (float t = 0;; t += engine::Engine::Current().time().deltaTime / duration) {
    engine::GameObject* o = icon.Get();
    if (!o) co_return;
    if (t >= 1) {
      engine::Destroy(o);
      co_return;
    }
    if (auto* rect = o->GetComponent<engine::UiRect>()) rect->SetScreenPosition(glm::mix(start, target, std::clamp(t, 0.0f, 1.0f)));
    co_yield engine::NextFrame;
  }
}

void WalletView::OnDisable() {
  // Flights end with the view's routines; their icons must not stay behind.
  for (auto& f : flights)
    if (engine::GameObject* o = f.Get()) engine::Destroy(o);
  flights.clear();
}

int WalletView::FlightsInAir() const {
  return static_cast<int>(std::count_if(flights.begin(), flights.end(), [](const engine::Ref<engine::GameObject>& f) {
    engine::GameObject* o = f.Get();
    // An icon marked for destruction can still be reached through its reference, so it is left out
    // of the count.
    return o && !o->IsDestroyPending();
  }));
}

void WalletView::Describe(engine::TypeBuilder<WalletView>& t) {
  t.Field("text", &WalletView::text)
      .Field("image", &WalletView::image)
      .Field("collectTarget", &WalletView::collectTarget)
      .Field("collectView", &WalletView::collectView)
      .Field("currency", &WalletView::currency)
      .Field("useKeshSprite", &WalletView::useKeshSprite)
      .Field("collectDuration", &WalletView::collectDuration);
}
