#include "game/economy/UnlockView.h"

#include <cctype>
#include <cmath>

#include "engine/content/ContentChecks.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/tasks/CustomYields.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LevelSystem.h"
#include "game/services/AdMediationManager.h"

RACER_REGISTER_COMPONENT(UnlockView);

namespace {
// A fill that takes no time would fail the moment the screen shows.
void CheckUnlockView(const engine::content::ComponentSite& site) {
  const engine::Json& f = site.fields;
  if (f.contains("animDuration") && f["animDuration"].is_number() && f["animDuration"].get<double>() <= 0)
    site.Report("animDuration", "must be more than 0 seconds");
}
const bool kChecks = [] {
  engine::content::AddComponentCheck("UnlockView", CheckUnlockView);
  return true;
}();
}  // namespace

std::string UnlockView::PercentText(float x) {
  // The default rounding mode takes halves to the even neighbour.
  const double percent = std::nearbyint(static_cast<double>(x) * 100.0);
  // The cast to an integer keeps to_string from adding decimals: 0.5 gives "50 %", not "50.000000
  // %".
  return std::to_string(static_cast<long long>(percent)) + " %";
}

void UnlockView::OnCreate() {
  // ShowProgress dereferences animTask without a check, so the task has to be made here first.
  animTask.emplace(this, [this] { return Fill(); }, Orbek::Tasks::RetriggerBehaviour::Restart);
  EventBus::Subscribe<LevelWon>(this, [this](LevelWon& m) { ReceiveLevelWon(m); });
  engine::Ref<UnlockView> self(this);
  if (engine::UiButton* button = continueButton.Get())
    button->onClick.AddListener([self] {
      if (UnlockView* view = self.Get()) view->Finish();
    });
  Hide();
}

void UnlockView::ReceiveLevelWon(LevelWon& message) {
  const int s = message.stage;
  const int count = static_cast<int>(unlocks.size());
  if (s < 0 || s >= count) return;
  auto at = [this](int i) { return unlocks[static_cast<std::size_t>(i)]; };
  // p becomes the nearest unlock before s, or -1, and q the nearest at or after s, or count. For
  // [-, -, A, -, B] at s = 4, p is 2 and q is 4, so length is 2 and the bar runs from 1/2 to 1.
  int p = s - 1;
  while (p >= 0 && !at(p)) --p;
  int q = p + 1;
  while (q < count && !at(q)) ++q;
  // The length is at least 1, because s itself lies after p and before count, so the divisions
  // below cannot divide by zero.
  int length = q < count ? q - p : count - (p + 1);
  if (q < count) currentSprite = at(q);
  currentProgress = static_cast<float>(s - p) / static_cast<float>(length);
  prevProgress = static_cast<float>(s - p - 1) / static_cast<float>(length);
}

void UnlockView::ShowIfHasProgress() {
  if (!currentSprite) Finish();
  else ShowProgress();
}

void UnlockView::ShowProgress() {
  Show();
  if (engine::UiImage* i = image.Get()) i->sprite = currentSprite;
  if (engine::UiImage* i = fillImage.Get()) i->sprite = currentSprite;
  if (engine::UiLabel* name = itemName.Get()) {
    auto look = Looks::ForItem(looks, currentSprite);
    std::string text = look ? look->name : std::string();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name->SetText(text);
  }
  Step(prevProgress);
  animTask->Run();
}

engine::Sequence UnlockView::Fill() {
  filling = true;
  if (engine::Animator* a = animator.Get()) a->SetTrigger(changedHash);
  // Suspends until the lerp is done, so the unlocked trigger is set after the bar has arrived and
  // not along with it.
  co_yield std::make_shared<Orbek::CustomYields::Lerp>(animDuration, prevProgress, currentProgress,
                                                       [this](float v) { Step(v); });
  filling = false;
  // At an unlocking stage s - p equals length, so the quotient is exactly 1 and the comparison
  // needs no tolerance.
  if (currentProgress >= 1)
    if (engine::Animator* a = animator.Get()) a->SetTrigger(unlockedHash);
}

void UnlockView::Step(float v) {
  if (engine::UiImage* i = fillImage.Get()) i->SetFillAmount(v);
  if (engine::UiLabel* t = progressText.Get()) t->SetText(PercentText(v));
}

void UnlockView::Finish() {
  // A second press while the advert loads would ask for a second one.
  if (finished) return;
  finished = true;
  // One callback serves all three parameters. It captures nothing, so it does not depend on this
  // view still existing when it is called.
  static const AdMediationManager::Callback reload = [] { Singleton<LevelSystem>::Instance().Reload(); };
  AdMediationManager::ShowInterstitial(reload, reload, reload);
}

void UnlockView::Describe(engine::TypeBuilder<UnlockView>& t) {
  t.Field("image", &UnlockView::image)
      .Field("fillImage", &UnlockView::fillImage)
      .Field("animator", &UnlockView::animator)
      .Field("continueButton", &UnlockView::continueButton)
      .Field("progressText", &UnlockView::progressText)
      .Field("animDuration", &UnlockView::animDuration)
      .Field("unlocks", &UnlockView::unlocks)
      .Field("itemName", &UnlockView::itemName)
      .Field("looks", &UnlockView::looks)
      .Method("ShowIfHasProgress", &UnlockView::ShowIfHasProgress)
      .Method("Finish", &UnlockView::Finish);
}
