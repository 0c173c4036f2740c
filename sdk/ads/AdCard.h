#pragma once
// The adverts as the player sees them in a window: a full-screen card (the
// house advert, a countdown, then a close button) and a strip at the bottom
// of the screen for the banner. Built from the engine's UI toolkit on a
// canvas above every other, on an object that outlives scene loads, the
// first time something is shown. The ad service alone drives it.
#include <string>

namespace engine {
class GameObject;
}

namespace sdk::ads::AdCard {

enum class Kind { Interstitial, Rewarded };

// Canvas units (of a 1080x1920 reference, matched half by width, half by
// height, as the game's own canvases): the height the banner strip takes at
// the bottom of the screen, which the game's layout keeps free.
inline constexpr float kBannerHeight = 160.0f;

void Show(Kind kind);
void Hide();
// The note a tap on an advert's button brings up, on the card or above the banner.
void ShowStoreNote(bool onBanner, bool shown);
// The countdown's text; with `closable` the close button shows.
void SetCountdown(const std::string& text, bool closable);
void ShowBanner(bool shown);
// Puts the drawn state right (after the engine it lived in has gone, say).
void Keep(bool cardUp, bool bannerShown);
void Discard();

// The card's root object, or null when nothing was built in this engine.
engine::GameObject* Root();

}  // namespace sdk::ads::AdCard
