#include "game/pause/Garage.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "game/economy/UnlockView.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/ColorScheme.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/settings/Settings.h"

RACER_REGISTER_COMPONENT(Garage);

namespace {

engine::Color Hex(unsigned rgba) {
  return {static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
          static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f};
}

constexpr float kSlotWidth = 240, kSlotHeight = 290, kGap = 20;
const engine::Color kInk = Hex(0x16213eff);
const engine::Color kSlotColor = Hex(0xeef1f8ff);
const engine::Color kWornColor = Hex(0x2ecc71ff);

engine::GameObject* Node(const std::string& name, engine::GameObject& parent, glm::vec2 position, glm::vec2 size) {
  engine::GameObject* o = engine::Engine::Current().CreateObject(name, &parent.transform());
  auto* r = o->AddComponent<engine::UiRect>();
  r->anchorMin = r->anchorMax = {0.5f, 0};
  r->pivot = {0.5f, 0};
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return o;
}

engine::UiImage* Paint(engine::GameObject& o, engine::Color color, float radius) {
  auto* image = o.AddComponent<engine::UiImage>();
  image->color = color;
  image->cornerRadius = radius;
  image->raycastTarget = false;
  return image;
}

void Write(engine::GameObject& o, const std::string& text, float size, engine::Color color) {
  auto* label = o.AddComponent<engine::UiLabel>();
  label->SetText(text);
  label->fontSize = size;
  label->color = color;
  label->bold = true;
  label->alignment = engine::UiTextAlign::Center;
  label->verticalAlignment = engine::UiTextVerticalAlign::Middle;
}

// "Champion Trophy" as two short lines under a slot's picture.
std::string SlotName(std::string name) {
  for (char& c : name) c = c == ' ' ? '\n' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void Garage::Describe(engine::TypeBuilder<Garage>& t) {
  t.Field("unlockView", &Garage::unlockView)
      .Field("looks", &Garage::looks)
      .Field("ownColors", &Garage::ownColors)
      .Field("window", &Garage::window)
      .Field("slots", &Garage::slots)
      .Field("caption", &Garage::caption)
      .Method("Open", &Garage::Open)
      .Method("Close", &Garage::Close);
}

const std::vector<std::shared_ptr<const engine::Sprite>>& Garage::Program() const {
  static const std::vector<std::shared_ptr<const engine::Sprite>> none;
  const UnlockView* view = unlockView.Get();
  return view ? view->unlocks : none;
}

LookList Garage::Unlocked() const {
  // No save in the loaded scenes (a screen on its own): nothing won yet.
  const int stage = engine::FindObjectOfType<SaveGameSystem>() ? SaveGameSystem::Data().currentStage : 0;
  return Looks::Unlocked(Program(), looks, stage);
}

std::shared_ptr<const Look> Garage::Worn() const { return Looks::Find(Unlocked(), Settings::Current().look); }

void Garage::OnCreate() {
  BuildSlots();
  // The main scene comes first and the level after it: the racer is dressed
  // once its level is in (and at once if it is here already).
  EventBus::Subscribe<LevelLoaded>(this, [this](LevelLoaded&) { Dress(); });
  Dress();
}

void Garage::BuildSlots() {
  engine::GameObject* grid = slots.Get();
  if (!grid) return;
  struct Entry {
    std::string id, name;
    std::shared_ptr<const Look> look;
    int stage = -1;
  };
  std::vector<Entry> entries{{"", "Own Colours", nullptr, -1}};
  for (const auto& item : Program())
    if (auto look = Looks::ForItem(looks, item)) entries.push_back({look->id, look->name, look, Looks::UnlockStage(Program(), *look)});
  engine::Ref<Garage> self(this);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
    engine::GameObject* slot = Node("Slot " + (e.id.empty() ? std::string("Own Colours") : e.id), *grid,
                                    {(column - 1) * (kSlotWidth + kGap), row * (kSlotHeight + kGap)},
                                    {kSlotWidth, kSlotHeight});
    engine::UiImage* frame = Paint(*slot, kSlotColor, 36);
    frame->raycastTarget = true;
    auto* button = slot->AddComponent<engine::UiButton>();
    const std::string id = e.id;
    button->onClick.AddListener([self, id] {
      if (Garage* garage = self.Get()) garage->Choose(id);
    });
    engine::GameObject* picture = Node("Picture", *slot, {0, 14}, {196, 196});
    if (e.look) {
      Paint(*picture, engine::Color::White(), 0)->sprite = e.look->item;
    } else {
      // The racer's own two colours as a swatch.
      const engine::Color body = ownColors ? ownColors->color1 : engine::Color::White();
      const engine::Color trim = ownColors ? ownColors->color2 : kInk;
      Paint(*Node("Body", *picture, {0, 18}, {160, 160}), body, 80);
      Paint(*Node("Trim", *picture, {0, 80}, {160, 36}), trim, 8);
    }
    engine::GameObject* name = Node("Name", *slot, {0, 214}, {kSlotWidth, 70});
    Write(*name, SlotName(e.name), 27, kInk);
    Slot s{id, frame, nullptr, name};
    if (e.look) {
      engine::GameObject* lock = Node("Lock", *slot, {0, 0}, {kSlotWidth, kSlotHeight});
      Paint(*lock, Hex(0x16213ed9), 36);
      Paint(*Node("Shackle", *lock, {0, 58}, {70, 80}), Hex(0xffffffff), 35);
      Paint(*Node("Shackle Hole", *lock, {0, 74}, {38, 70}), Hex(0x16213eff), 19);
      Paint(*Node("Padlock", *lock, {0, 100}, {104, 80}), Hex(0xffd23fff), 16);
      Write(*Node("Needs", *lock, {0, 196}, {kSlotWidth, 80}), "WIN\nLEVEL " + std::to_string(e.stage + 1), 30,
            engine::Color::White());
      s.lock = lock;
    }
    slots_.push_back(s);
    slotButtons_.emplace_back(button);
  }
  Refresh();
}

void Garage::Refresh() {
  const LookList unlocked = Unlocked();
  const auto worn = Looks::Find(unlocked, Settings::Current().look);
  const std::string wornId = worn ? worn->id : std::string();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    const bool open = s.id.empty() || Looks::Find(unlocked, s.id) != nullptr;
    if (engine::GameObject* lock = s.lock.Get()) lock->SetActive(!open);
    if (engine::GameObject* name = s.name.Get()) name->SetActive(open);
    if (engine::UiButton* button = slotButtons_[i].Get()) button->SetInteractable(open);
    if (engine::UiImage* frame = s.frame.Get()) frame->color = s.id == wornId ? kWornColor : kSlotColor;
  }
  if (engine::UiLabel* label = caption.Get())
    label->SetText("WEARING: " + Upper(worn ? worn->name : std::string("Own Colours")));
}

void Garage::Dress() {
  Player* racer = nullptr;
  if (dressed_) {
    racer = dressed_.Get();
  } else if (PlayerController* human = engine::Engine::Current().FindObjectOfType<PlayerController>()) {
    racer = human->GetComponent<Player>();
    if (!racer) return;
    dressed_ = racer;
    racerColors_ = racer->Colors();
  }
  if (!racer) return;
  const auto worn = Worn();
  racer->SetColors(worn ? worn->colors : racerColors_);
}

bool Garage::Choose(const std::string& id) {
  if (!id.empty() && !Looks::Find(Unlocked(), id)) return false;
  SettingsValues values = Settings::Current();
  values.look = id;
  Settings::Set(values);
  Dress();
  Refresh();
  return true;
}

bool Garage::IsOpen() const {
  const engine::GameObject* w = window.Get();
  return w && w->ActiveSelf();
}

void Garage::Open() {
  Refresh();
  if (engine::GameObject* w = window.Get()) w->SetActive(true);
}

void Garage::Close() {
  if (engine::GameObject* w = window.Get()) w->SetActive(false);
}
