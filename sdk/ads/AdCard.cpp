/*
 * Draws the advert card and the banner strip, and turns the player's presses into calls on
 * AdService. One static record holds weak handles to the parts that change later, together with
 * the id of the engine they were made in. Show, ShowBanner and Keep go through Build, which makes
 * the whole tree once per engine with both halves hidden; after that, showing and hiding only
 * switches objects on and off. No timing or advert state is decided here: the service sends the
 * countdown text and calls Keep to bring the drawn state back in line with its own.
 */
#include "sdk/ads/AdCard.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "sdk/ads/AdService.h"

namespace sdk::ads::AdCard {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;

// Splits 0xRRGGBBAA into four channels from 0 to 1, alpha in the lowest byte. 0xffd23fff gives
// 255, 210, 63 and 255, so about (1, 0.82, 0.25, 1); the 2e ending 0xffffff2e is an alpha of
// 46/255, about 0.18.
Color Hex(unsigned rgba) {
  return {static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
          static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f};
}

// The house advert's picture: the game's red racer on a sunny road, painted
// from layers as the game's own sprites are.
std::shared_ptr<const engine::Sprite> Picture() {
  // Made on the first call and shared from then on by the banner's icon and the card's picture. At
  // 380x310 it is exactly half the card's 760x620 box, and the 150x122 icon keeps nearly the same
  // proportions, so neither looks stretched.
  static std::shared_ptr<const engine::Sprite> picture = engine::LoadSprite(engine::Json::parse(R"({
    "generate": "layers", "size": [380, 310], "layers": [
      {"shape": "roundedRect", "radius": 36, "color": "#5ab4ff"},
      {"shape": "circle", "color": "#ffe066", "rect": [276, 28, 70, 70]},
      {"shape": "roundedRect", "radius": 30, "color": "#8fe04a", "rect": [0, 170, 380, 140]},
      {"shape": "solid", "color": "#3b4458", "rect": [0, 205, 380, 90]},
      {"shape": "solid", "color": "#ffffff", "rect": [30, 246, 64, 9]},
      {"shape": "solid", "color": "#ffffff", "rect": [158, 246, 64, 9]},
      {"shape": "solid", "color": "#ffffff", "rect": [286, 246, 64, 9]},
      {"shape": "solid", "color": [1, 1, 1, 0.75], "rect": [14, 150, 46, 8]},
      {"shape": "solid", "color": [1, 1, 1, 0.75], "rect": [4, 174, 52, 8]},
      {"shape": "roundedRect", "radius": 22, "color": "#e8323c", "rect": [70, 142, 240, 82]},
      {"shape": "roundedRect", "radius": 18, "color": "#1f2a44", "rect": [118, 98, 144, 60]},
      {"shape": "roundedRect", "radius": 8, "color": "#8fd3ff", "rect": [132, 108, 52, 38]},
      {"shape": "roundedRect", "radius": 8, "color": "#8fd3ff", "rect": [196, 108, 52, 38]},
      {"shape": "solid", "color": "#ffffff", "rect": [70, 178, 240, 10]},
      {"shape": "circle", "color": "#1a1a1a", "rect": [92, 196, 62, 62]},
      {"shape": "circle", "color": "#1a1a1a", "rect": [226, 196, 62, 62]},
      {"shape": "circle", "color": "#d0d0d0", "rect": [110, 214, 26, 26]},
      {"shape": "circle", "color": "#d0d0d0", "rect": [244, 214, 26, 26]}]})"),
                                                                                "ads: house advert");
  return picture;
}

// Handles to the objects that are changed after Build. They are read through Get() and tested
// before use, since the objects belong to the engine and can go away while this static record
// stays.
struct Built {
  // Id of the engine the tree was built in. A handle alone does not tell whether the tree belongs
  // to the engine running now, so the two are compared together.
  std::uint64_t engine = 0;
  Ref<GameObject> root, card, banner, close, countdown, rewardText;
  Ref<engine::UiLabel> countdownText, title, tagline;
};

Built& B() {
  static Built b;
  return b;
}

// Creates a child with a UiRect. Anchors are fractions of the parent with y running down, so {0,
// 1} to {1, 1} is its bottom edge. Where both anchors agree on an axis, `size` is the size itself;
// where they differ, it is added to the span between them, so {0, 0} to {1, 1} with size {0, 0}
// fills the parent.
GameObject* Node(const std::string& name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                 glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  GameObject* o = engine::Engine::Current().CreateObject(name, &parent->transform());
  auto* r = o->AddComponent<engine::UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return o;
}

// A box at `position` from the parent's top centre.
GameObject* Box(const std::string& name, GameObject* parent, glm::vec2 position, glm::vec2 size) {
  return Node(name, parent, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, position, size);
}

// `blocks` makes the image a target for presses. It is off by default so that decoration, such as
// the tags and the countdown's pill, does not take them.
engine::UiImage* Fill(GameObject* o, Color color, float radius, bool blocks = false) {
  auto* i = o->AddComponent<engine::UiImage>();
  i->color = color;
  i->cornerRadius = radius;
  i->raycastTarget = blocks;
  return i;
}

engine::UiLabel* Text(GameObject* o, const std::string& text, float size, Color color, bool bold = true) {
  auto* l = o->AddComponent<engine::UiLabel>();
  l->SetText(text);
  l->fontSize = size;
  l->color = color;
  l->bold = bold;
  l->alignment = engine::UiTextAlign::Center;
  l->verticalAlignment = engine::UiTextVerticalAlign::Middle;
  return l;
}

template <class F>
void Button(GameObject* o, F&& onClick) {
  o->AddComponent<engine::UiButton>()->onClick.AddListener(std::forward<F>(onClick));
}

// Builds banner and card in the current engine, or returns at once when they already stand there.
// It needs a current engine; Keep and Discard, which may run without one, test for that first.
void Build() {
  engine::Engine& e = engine::Engine::Current();
  Built& b = B();
  if (b.root && b.engine == e.Id()) return;
  // Drops the handles left from another engine or a destroyed root before new ones are stored, so
  // that no old object is mixed in with the new tree.
  b = Built{};
  b.engine = e.Id();
  GameObject* root = e.CreateObject("Ad Service");
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1080, 1920};
  canvas->match = 0.5f;
  canvas->fitWidth = true;  // the banner's line and its button stay apart on a tall phone
  canvas->sortOrder = 1000;
  e.DontDestroyOnLoad(*root);
  b.root = root;

  // ---- the banner (first: the card covers it) ----
  GameObject* banner = Node("Banner", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kBannerHeight});
  b.banner = banner;
  Fill(banner, Hex(0x0f1830ff), 0, true);
  Button(banner, [] { AdService::ClickBanner(); });
  auto* icon = Fill(Node("Icon", banner, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {24, 0}, {150, 122}), Color::White(), 0);
  icon->sprite = Picture();
  // The width is the banner's less 440: the text starts at 196, past the icon's end at 174, and
  // stops 244 short of the right edge. The button's left side is 228 from that edge (28 + 200),
  // which leaves a gap of 16. Change one of these numbers and the others must follow.
  auto* line = Text(Node("Text", banner, {0, 0}, {1, 1}, {0, 0.5f}, {196, 0}, {-440, 0}),
                    "RACER\nRace three rivals to the finish!", 38, Hex(0xffffffff));
  line->alignment = engine::UiTextAlign::Left;
  GameObject* bannerTag = Node("Ad Tag", banner, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {64, 36});
  Fill(bannerTag, Hex(0xffd23fff), 0);
  Text(Node("Label", bannerTag, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "AD", 24, Hex(0x16213eff));
  GameObject* pill = Node("Play", banner, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-28, 0}, {200, 92});
  // A radius of half the height rounds the ends fully: 46 for a height of 92. The countdown (40 of
  // 80) and the close button (44 of 88, a circle) follow the same rule.
  Fill(pill, Hex(0x2ecc71ff), 46);
  Text(Node("Label", pill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "PLAY", 42, Hex(0xffffffff));
  // Both halves start hidden, so building the tree for the banner does not bring up the card, or
  // the other way round.
  banner->SetActive(false);

  // ---- the card ----
  GameObject* advert = Node("Advert", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  b.card = advert;
  // Covers the whole screen and takes presses, so they do not reach the game behind it. It has no
  // button of its own: a press beside the card does nothing.
  Fill(Node("Backdrop", advert, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), Hex(0x070b18f2), 0, true);
  GameObject* card = Node("Card", advert, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 1480});
  Fill(card, Hex(0x1b2656ff), 56, true);
  Button(card, [] { AdService::ClickAd(); });
  GameObject* tag = Node("Ad Tag", card, {0, 0}, {0, 0}, {0, 0}, {44, 44}, {96, 54});
  Fill(tag, Hex(0xffd23fff), 18);
  Text(Node("Label", tag, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "AD", 34, Hex(0x16213eff));
  // Sits in the same top right corner as the close button below; SetCountdown moves it aside when
  // both are visible.
  GameObject* count = Node("Countdown", card, {1, 0}, {1, 0}, {1, 0}, {-44, 40}, {260, 80});
  b.countdown = count;
  Fill(count, Hex(0xffffff2e), 40);
  b.countdownText = Text(Node("Label", count, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "", 38, Hex(0xffffffff));
  GameObject* close = Node("Close Advert", card, {1, 0}, {1, 0}, {1, 0}, {-44, 40}, {88, 88});
  b.close = close;
  Fill(close, Hex(0xffffffff), 44, true);
  Button(close, [] { AdService::CloseAd(); });
  close->GetComponent<engine::UiButton>()->submit = true;  // Enter and Space close it, as continue does on the screens
  Text(Node("Label", close, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "X", 46, Hex(0x1b2656ff));
  auto* picture = Fill(Box("Picture", card, {0, 170}, {760, 620}), Color::White(), 0);
  picture->sprite = Picture();
  b.title = Text(Box("Title", card, {0, 830}, {860, 170}), "RACER", 150, Hex(0xffffffff));
  b.title->outlineColor = Hex(0x0b1020ff);
  b.title->outlineWidth = 6;
  b.tagline = Text(Box("Tagline", card, {0, 1000}, {780, 120}), "Steer, boost and beat three rivals to the finish!",
                   44, Hex(0xdfe6ffff), false);
  b.tagline->wrap = true;
  GameObject* play = Box("Play Now", card, {0, 1160}, {580, 136});
  Fill(play, Hex(0x2ecc71ff), 56, true);
  Button(play, [] { AdService::ClickAd(); });
  Text(Node("Label", play, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "PLAY FREE", 56, Hex(0xffffffff));
  Text(Box("Footer", card, {0, 1380}, {860, 60}), "A house advert: nothing about you leaves this device", 28,
       Hex(0xffffff99), false);
  advert->SetActive(false);
}

}  // namespace

// Resets the texts on each call, because the same card serves both kinds and still carries the
// last one's words. The service follows this with its first SetCountdown, which fills in the time.
void Show(Kind kind) {
  Build();
  Built& b = B();
  if (b.title) b.title->SetText(kind == Kind::Rewarded ? "BONUS" : "RACER");
  if (b.tagline)
    b.tagline->SetText(kind == Kind::Rewarded ? "Watch to the end for your reward"
                                              : "Steer, boost and beat three rivals to the finish!");
  if (GameObject* c = b.close.Get()) c->SetActive(kind == Kind::Rewarded);
  if (GameObject* c = b.card.Get()) c->SetActive(true);
}

// Only switches the card off; its objects stay for the next Show. Before anything is built there
// is no card, and nothing happens.
void Hide() {
  if (GameObject* c = B().card.Get()) c->SetActive(false);
}

// Also sets the countdown's width and place, so it must be called whenever the text or the close
// button changes.
void SetCountdown(const std::string& text, bool closable) {
  Built& b = B();
  if (engine::UiLabel* l = b.countdownText.Get()) l->SetText(text);
  if (GameObject* c = b.countdown.Get()) {
    c->SetActive(!text.empty());
    // 22 units a character plus 44 of padding, but at least 88: "5" would give 66 and gets 88,
    // "Reward in 8" has 11 characters and gets 286.
    if (auto* r = c->GetComponent<engine::UiRect>()) r->sizeDelta.x = std::max(88.0f, 44.0f + 22.0f * static_cast<float>(text.size()));
  }
  // With both visible the countdown moves left to 148 from the card's edge: the close button's own
  // 44, its width of 88 and a gap of 16.
  if (GameObject* c = b.close.Get()) c->SetActive(closable);
  // The close button takes the countdown's corner once the time is up.
  if (closable && !text.empty())
    if (GameObject* c = b.countdown.Get())
      if (auto* r = c->GetComponent<engine::UiRect>()) r->anchoredPosition = {-148, 40};
  // Puts the countdown back in the corner, since an earlier rewarded card may have left it moved
  // aside.
  if (!closable)
    if (GameObject* c = b.countdown.Get())
      if (auto* r = c->GetComponent<engine::UiRect>()) r->anchoredPosition = {-44, 40};
}

// Hiding does not build: with no banner made there is nothing to hide.
void ShowBanner(bool shown) {
  if (shown) Build();
  if (GameObject* banner = B().banner.Get()) banner->SetActive(shown);
}

// Called at the end of each windowed Advance that is not paused, so it must cost little when all
// is in order, and it does nothing without an engine.
void Keep(bool cardUp, bool bannerShown) {
  Built& b = B();
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e) return;
  const bool built = b.root && b.engine == e->Id();
  // Avoids building a tree that would only be hidden.
  if (!built && !cardUp && !bannerShown) return;
  if (!built) Build();
  // Compared first, so that an object already in the right state is not switched again each frame.
  if (GameObject* c = b.card.Get(); c && c->ActiveSelf() != cardUp) c->SetActive(cardUp);
  if (GameObject* banner = b.banner.Get(); banner && banner->ActiveSelf() != bannerShown) banner->SetActive(bannerShown);
}

// Destroys the tree only if it belongs to the current engine. Otherwise the handles are just
// forgotten, as the objects are not this engine's to destroy.
void Discard() {
  Built& b = B();
  if (engine::Engine* e = engine::Engine::CurrentOrNull(); e && b.engine == e->Id())
    if (GameObject* root = b.root.Get()) e->Destroy(root);
  b = Built{};
}

GameObject* Root() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e && B().engine == e->Id() ? B().root.Get() : nullptr;
}

}  // namespace sdk::ads::AdCard
