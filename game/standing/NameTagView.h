#pragma once
// A racer's name tag: a random name from the name list after a random flag,
// "<sprite={flag}> {name}". The list is the text asset "names", one name per
// line (CR LF, CR or LF; empty lines skipped); it is read once per process
// and shared by every tag, also across scene reloads. Names and flags come
// from one shared generator, made at first use from the game's seed source;
// a name another tag already shows gives way to the next free one.
//
// A missing or empty name list leaves the tag with its editor text and an
// error line; the next tag tries the list again.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiLabel.h"
#include "game/foundations/views/Random.h"
#include "game/foundations/views/View.h"

class NameTagView : public Orbek::Views::View<> {
 public:
  static constexpr const char* namesAsset = "names";

  engine::Ref<engine::UiLabel> nameText;
  int numFlags = 10;  // flag sprites 0 .. numFlags - 1 of the label's sprite sheet

  // Reads the name list into the shared names. A failure to read it leaves
  // the names unloaded and reaches the caller.
  static void InitNames();
  // The pieces of `text` between line ends, empty ones dropped, in order.
  static std::vector<std::string> SplitNames(std::string_view text);
  // The shared names; null until loaded.
  static const std::vector<std::string>* Names() { return names ? &*names : nullptr; }
  // Back to "not loaded" (tests that change the name list).
  static void ForgetNames() { names.reset(); }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<NameTagView>& t);

 private:
  bool Shown(const std::string& name) const;  // by another tag in the loaded scenes

  std::string shownName;
  static inline std::optional<std::vector<std::string>> names;
  static inline std::unique_ptr<Orbek::Random::Random> random;
  static inline std::uint64_t randomRun = 0;  // the engine it was made for
};
