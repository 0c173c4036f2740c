#include "game/standing/NameTagView.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"

std::vector<std::string> NameTagView::SplitNames(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    bool end = i == text.size() || text[i] == '\r' || text[i] == '\n';
    if (!end) continue;
    if (i > start) pieces.emplace_back(text.substr(start, i - start));
    // "\r\n" is one separator: the empty piece between its two characters is
    // dropped like every empty piece, so no special case is needed.
    start = i + 1;
  }
  return pieces;
}

void NameTagView::InitNames() {
  std::shared_ptr<const std::string> text = engine::TextAsset::Load(namesAsset);
  names = SplitNames(*text);
}

void NameTagView::OnCreate() {
  // A tag is decoration: a bad name list must not take the scene load with it.
  try {
    if (!names) InitNames();
    // One generator per game run: a second run in the same process (tests)
    // starts from the seed again, as a fresh process would.
    const std::uint64_t run = engine::Engine::Current().Id();
    if (!random || randomRun != run) {
      random = std::make_unique<Orbek::Random::Random>("names");
      randomRun = run;
    }
    // Two racers of one field with the same name read as a slip: a name
    // another tag shows gives way to the next free one down the list (the
    // draws stay as they were; a list shorter than the field still names
    // everybody).
    const std::vector<std::string>& list = *names;
    std::size_t at = static_cast<std::size_t>(&random->Element(list) - list.data());
    for (std::size_t k = 0; k < list.size() && Shown(list[at]); ++k) at = (at + 1) % list.size();
    const std::string& name = list[at];
    shownName = name;
    int flag = random->Range(0, numFlags);
    if (engine::UiLabel* label = nameText.Get()) label->SetText(fmt::format("<sprite={0}> {1}", flag, name));
  } catch (const engine::Failure& e) {
    engine::Log::Errorf("NameTagView '{}': {}", gameObject().Name(), e.what());
  }
}

bool NameTagView::Shown(const std::string& name) const {
  for (const NameTagView* tag : engine::Engine::Current().FindObjectsOfType<NameTagView>(true))
    if (tag != this && tag->shownName == name) return true;
  return false;
}

void NameTagView::Describe(engine::TypeBuilder<NameTagView>& t) {
  t.Field("nameText", &NameTagView::nameText).Field("numFlags", &NameTagView::numFlags);
}

RACER_REGISTER_COMPONENT(NameTagView);
