/*
 * Fills in and reveals the result screen from race messages. LevelWon and LevelFailed write only
 * the level line, while PlayerReachedFinish sets the place and then shows the view. Stages and
 * places arrive 0-based and are turned 1-based just before they become text.
 */
#include "game/standing/WinView.h"

#include <algorithm>

#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/track/PlayerReachedFinish.h"

namespace {
// Editor-set formats are plain text with "{0}" holes; anything else in them,
// stray braces included, is shown as written.
std::string Fill(const std::string& format, const std::string& value) {
  // The search resumes behind the hole in the format, so a "{0}" inside the value is not filled
  // again. For "Level {0} Completed" and "3" the hole is at 6, "Level " and "3" are appended, and
  // from becomes 9, where the rest is copied.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", from)) {
    out.append(format, from, at - from).append(value);
    from = at + 3;
  }
  return out.append(format, from, std::string::npos);
}
}  // namespace

void WinView::OnCreate() {
  Hide();
  EventBus::Subscribe<LevelWon>(this, [this](LevelWon& m) { SetLevelText(m.stage); });
  EventBus::Subscribe<LevelFailed>(this, [this](LevelFailed& m) { SetLevelText(m.stage); });
  EventBus::Subscribe<PlayerReachedFinish>(this, [this](PlayerReachedFinish& m) { Show(m); });
  engine::Ref<WinView> self(this);
  if (engine::UiButton* button = continueButton.Get())
    button->onClick.AddListener([self] {
      if (WinView* view = self.Get()) view->Continue();
    });
}

void WinView::SetLevelText(int level) {
  // Widened before the addition, so the largest int does not overflow.
  if (engine::UiLabel* label = levelText.Get()) label->SetText(Fill(levelTextFormat, std::to_string(static_cast<long long>(level) + 1)));
}

std::string WinView::PlaceName(int place) {
  int n = place + 1;
  const char* suffix = "th";
  // 11 to 13 keep "th" in every hundred: place 10 gives "11th" and place 110 "111th", while place
  // 20 gives "21st".
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    else if (n % 10 == 2) suffix = "nd";
    else if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

void WinView::Show(PlayerReachedFinish& message) {
  const int n = static_cast<int>(placeObjects.size());
  // With three objects, place 5 picks index 2. An empty list gives -1, but then the loop does not
  // run.
  const int active = std::min(message.place, n - 1);
  for (int i = 0; i < n; ++i)
    if (engine::GameObject* o = placeObjects[static_cast<std::size_t>(i)].Get()) o->SetActive(i == active);
  if (engine::UiLabel* label = placeText.Get()) label->SetText(Fill(placeTextFormat, PlaceName(message.place)));
  Show();
}

void WinView::Describe(engine::TypeBuilder<WinView>& t) {
  t.Field("continueButton", &WinView::continueButton)
      .Field("levelText", &WinView::levelText)
      .Field("placeText", &WinView::placeText)
      .Field("placeObjects", &WinView::placeObjects)
      .Field("levelTextFormat", &WinView::levelTextFormat)
      .Field("placeTextFormat", &WinView::placeTextFormat)
      .Field("onContinue", &WinView::onContinue)
      .Method("Continue", &WinView::Continue)
      .Method("SetLevelText", &WinView::SetLevelText);
}

RACER_REGISTER_COMPONENT(WinView);
