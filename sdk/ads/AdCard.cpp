#include "sdk/ads/AdCard.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/SceneHold.h"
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

// The house advert's picture: Puffin Post, another game of the studio (a
// puffin flying the mail over the sea to a lighthouse isle), painted from
// layers as the game's own sprites are.
std::shared_ptr<const engine::Sprite> Picture() {
  static std::shared_ptr<const engine::Sprite> picture = engine::LoadSprite(engine::Json::parse(R"({
    "generate": "layers", "size": [380, 310], "layers": [
      {"shape": "roundedRect", "radius": 36, "color": "#8ad8f0"},
      {"shape": "circle", "color": "#fff3b0", "rect": [34, 24, 62, 62]},
      {"shape": "circle", "color": [1, 1, 1, 0.9], "rect": [236, 34, 96, 40]},
      {"shape": "circle", "color": [1, 1, 1, 0.9], "rect": [274, 20, 72, 42]},
      {"shape": "circle", "color": [1, 1, 1, 0.8], "rect": [40, 118, 84, 28]},
      {"shape": "circle", "color": "#4caf50", "rect": [250, 196, 170, 84]},
      {"shape": "solid", "color": "#ffffff", "rect": [326, 150, 18, 56]},
      {"shape": "solid", "color": "#e8323c", "rect": [326, 166, 18, 10]},
      {"shape": "solid", "color": "#e8323c", "rect": [326, 186, 18, 10]},
      {"shape": "roundedRect", "radius": 6, "color": "#ffd23f", "rect": [322, 136, 26, 16]},
      {"shape": "roundedRect", "radius": 30, "color": "#2a7fc4", "rect": [0, 226, 380, 84]},
      {"shape": "roundedRect", "radius": 4, "color": [1, 1, 1, 0.5], "rect": [30, 252, 70, 8]},
      {"shape": "roundedRect", "radius": 4, "color": [1, 1, 1, 0.5], "rect": [170, 274, 90, 8]},
      {"shape": "roundedRect", "radius": 4, "color": [1, 1, 1, 0.5], "rect": [290, 252, 60, 8]},
      {"shape": "roundedRect", "radius": 24, "color": "#39414d", "rect": [84, 112, 96, 46], "rotation": -28},
      {"shape": "circle", "color": "#222831", "rect": [108, 96, 122, 116]},
      {"shape": "circle", "color": "#f4f4f4", "rect": [134, 132, 78, 74]},
      {"shape": "roundedRect", "radius": 6, "color": "#ff7a1a", "rect": [140, 204, 28, 14]},
      {"shape": "roundedRect", "radius": 6, "color": "#ff7a1a", "rect": [178, 204, 28, 14]},
      {"shape": "circle", "color": "#222831", "rect": [164, 60, 92, 90]},
      {"shape": "circle", "color": "#f4f4f4", "rect": [182, 74, 62, 60]},
      {"shape": "circle", "color": "#222831", "rect": [216, 92, 13, 13]},
      {"shape": "circle", "color": "#ffffff", "rect": [220, 94, 4, 4]},
      {"shape": "roundedRect", "radius": 14, "color": "#ff7a1a", "rect": [234, 98, 48, 28]},
      {"shape": "roundedRect", "radius": 5, "color": "#ffd23f", "rect": [238, 103, 10, 18]},
      {"shape": "roundedRect", "radius": 5, "color": "#ffffff", "rect": [262, 116, 62, 42], "rotation": 12},
      {"shape": "solid", "color": "#c9d6e3", "rect": [270, 126, 44, 3], "rotation": 12},
      {"shape": "solid", "color": "#e8323c", "rect": [306, 124, 12, 14], "rotation": 12}]})"),
                                                                                "ads: house advert");
  return picture;
}

// The studio's other game, as its adverts name it.
constexpr const char* kGame = "PUFFIN POST";
constexpr const char* kGameLine = "Fly the mail across the windy isles!";
// What a tap on an advert's button says: a phone would open the store; this
// game keeps everything on the device.
constexpr const char* kStoreNote = "the store opens here";

struct Built {
  std::uint64_t engine = 0;
  Ref<GameObject> root, card, banner, close, countdown, rewardText, cardNote, bannerNote;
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

void Build() {
  engine::Engine& e = engine::Engine::Current();
  Built& b = B();
  if (b.root && b.engine == e.Id()) return;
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
  Fill(banner, Hex(0x0f3440ff), 0, true);
  auto* icon = Fill(Node("Icon", banner, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {24, 0}, {150, 122}), Color::White(), 0);
  icon->sprite = Picture();
  auto* line = Text(Node("Text", banner, {0, 0}, {1, 1}, {0, 0.5f}, {196, 0}, {-440, 0}),
                    std::string(kGame) + "\n" + kGameLine, 38, Hex(0xffffffff));
  line->alignment = engine::UiTextAlign::Left;
  GameObject* bannerTag = Node("Ad Tag", banner, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {64, 36});
  Fill(bannerTag, Hex(0xffd23fff), 0);
  Text(Node("Label", bannerTag, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "AD", 24, Hex(0x16213eff));
  GameObject* pill = Node("Play", banner, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-28, 0}, {200, 92});
  Fill(pill, Hex(0xff7a1aff), 46, true);
  Button(pill, [] { AdService::ClickBanner(); });
  Text(Node("Label", pill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "PLAY", 42, Hex(0xffffffff));
  banner->SetActive(false);
  // Just above the strip, so the game's own buttons there stay covered by nothing.
  GameObject* bannerNote = Node("Store Note", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -(kBannerHeight + 24)}, {600, 84});
  b.bannerNote = bannerNote;
  Fill(bannerNote, Hex(0x0b1020e6), 42);
  Text(Node("Label", bannerNote, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), kStoreNote, 38, Hex(0xffffffff));
  bannerNote->SetActive(false);

  // ---- the card ----
  GameObject* advert = Node("Advert", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  b.card = advert;
  // It covers the game whole: the scene under it need not be drawn again.
  advert->AddComponent<engine::SceneHold>();
  Fill(Node("Backdrop", advert, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), Hex(0x070b18f2), 0, true);
  GameObject* card = Node("Card", advert, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 1480});
  Fill(card, Hex(0x0f4c5cff), 56, true);
  GameObject* tag = Node("Ad Tag", card, {0, 0}, {0, 0}, {0, 0}, {44, 44}, {96, 54});
  Fill(tag, Hex(0xffd23fff), 18);
  Text(Node("Label", tag, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "AD", 34, Hex(0x16213eff));
  GameObject* count = Node("Countdown", card, {1, 0}, {1, 0}, {1, 0}, {-44, 40}, {260, 80});
  b.countdown = count;
  Fill(count, Hex(0xffffff2e), 40);
  b.countdownText = Text(Node("Label", count, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "", 38, Hex(0xffffffff));
  GameObject* close = Node("Close Advert", card, {1, 0}, {1, 0}, {1, 0}, {-44, 40}, {88, 88});
  b.close = close;
  Fill(close, Hex(0xffffffff), 44, true);
  Button(close, [] { AdService::CloseAd(); });
  close->GetComponent<engine::UiButton>()->submit = true;  // Enter and Space close it, as continue does on the screens
  Text(Node("Label", close, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "X", 46, Hex(0x0f4c5cff));
  auto* picture = Fill(Box("Picture", card, {0, 170}, {760, 620}), Color::White(), 0);
  picture->sprite = Picture();
  b.title = Text(Box("Title", card, {0, 830}, {860, 170}), kGame, 120, Hex(0xffffffff));
  b.title->outlineColor = Hex(0x06222aff);
  b.title->outlineWidth = 6;
  b.tagline = Text(Box("Tagline", card, {0, 1000}, {780, 120}), kGameLine, 44, Hex(0xdff6ffff), false);
  b.tagline->wrap = true;
  GameObject* play = Box("Play Now", card, {0, 1160}, {580, 136});
  Fill(play, Hex(0xff7a1aff), 56, true);
  Button(play, [] { AdService::ClickAd(); });
  Text(Node("Label", play, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "PLAY FREE", 56, Hex(0xffffffff));
  GameObject* cardNote = Box("Store Note", card, {0, 1316}, {540, 60});
  b.cardNote = cardNote;
  Fill(cardNote, Hex(0x0b1020e6), 30);
  Text(Node("Label", cardNote, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), kStoreNote, 36, Hex(0xffffffff));
  cardNote->SetActive(false);
  Text(Box("Footer", card, {0, 1380}, {860, 60}), "A house advert: nothing about you leaves this device", 28,
       Hex(0xffffff99), false);
  advert->SetActive(false);
}

}  // namespace

void Show(Kind kind) {
  Build();
  Built& b = B();
  if (b.title) b.title->SetText(kind == Kind::Rewarded ? "BONUS" : kGame);
  if (b.tagline) b.tagline->SetText(kind == Kind::Rewarded ? "Watch to the end for your reward" : kGameLine);
  if (GameObject* n = b.cardNote.Get()) n->SetActive(false);
  if (GameObject* c = b.close.Get()) c->SetActive(kind == Kind::Rewarded);
  if (GameObject* c = b.card.Get()) c->SetActive(true);
}

// Only switches the card off; its objects stay for the next Show. Before anything is built there
// is no card, and nothing happens.
void Hide() {
  if (GameObject* c = B().card.Get()) c->SetActive(false);
}

void ShowStoreNote(bool onBanner, bool shown) {
  if (shown) Build();
  Built& b = B();
  if (GameObject* n = (onBanner ? b.bannerNote : b.cardNote).Get()) n->SetActive(shown);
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

void Keep(bool cardUp, bool bannerShown) {
  Built& b = B();
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e) return;
  const bool built = b.root && b.engine == e->Id();
  if (!built && !cardUp && !bannerShown) return;
  if (!built) Build();
  if (GameObject* c = b.card.Get(); c && c->ActiveSelf() != cardUp) c->SetActive(cardUp);
  if (GameObject* banner = b.banner.Get(); banner && banner->ActiveSelf() != bannerShown) banner->SetActive(bannerShown);
  if (GameObject* n = b.bannerNote.Get(); n && !bannerShown && n->ActiveSelf()) n->SetActive(false);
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
