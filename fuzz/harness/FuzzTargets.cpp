#include "fuzz/harness/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/PersistErrors.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextMarkup.h"
#include "game/levels/Persistent.h"
#include "game/replay/Replay.h"

namespace fuzz {
namespace {

// Aborting rather than throwing means no catch block on the way can swallow the finding.
[[noreturn]] void Broken(const char* promise) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

void Save(std::string_view bytes, bool bin) {
  // The plain reader throws for damage and only for damage.
  try {
    // The result is dropped, as only the way of failing matters here. An exception of another type
    // is not caught and ends the run.
    if (bin) (void)engine::nrbf::ReadStringStream(bytes, "input");
  } catch (const engine::DataFormatError&) {
  }
  const Persistent::ReadResult read = Persistent::ReadSaveBytes(bytes, bin);
  if (read.status != Persistent::ReadResult::Status::Loaded) {
    if (read.problem.empty()) Broken("a save that does not load says why");
    if (read.problem.size() > 400) Broken("the reason a save does not load fits a line");
    return;
  }
  const std::string json = Persistent::DataToJson(*read.record);
  // Binary input is wrapped again as a string stream, so the second read takes the same path as
  // the first.
  const std::string again = bin ? engine::nrbf::WriteStringStream(json) : json;
  const Persistent::ReadResult back = Persistent::ReadSaveBytes(again, bin);
  if (back.status != Persistent::ReadResult::Status::Loaded || !(*back.record == *read.record))
    Broken("a record read writes and reads back as the same record");
}

// The shipped content around the fuzzed file: what it places and names.
void InstallContentOnce() {
  // A static initializer runs once per process, so later inputs reuse the installed content. The
  // engine is static as well and outlives the lambda.
  static bool installed = [] {
    engine::Log::SetQuiet(true);
    static engine::Engine engine;
    engine::content::Install(engine, RACER_SOURCE_CONTENT_DIR);
    return true;
  }();
  (void)installed;
}

}  // namespace

void SaveStream(std::string_view bytes) { Save(bytes, true); }
void SaveJson(std::string_view bytes) { Save(bytes, false); }

void Content(std::string_view text) {
  InstallContentOnce();
  for (const engine::ContentError& e : engine::content::CheckText("templates/Fuzzed.json", text))
    if (std::string_view(e.what()).empty()) Broken("a content error says what is wrong");
}

void Image(std::string_view text) {
  InstallContentOnce();
  engine::Json json;
  try {
    json = engine::Assets::ParseJsonText(text, "sprites/Fuzzed.json");
  } catch (const engine::ContentError&) {
    return;
  }
  // Unpainted as a headless run keeps them, then painted as the window
  // draws them: the sizes are the same either way, the walks over pixels
  // are not.
  for (bool painting : {false, true}) {
    auto fits = [](const engine::Texture& t) {
      if (t.Width() > engine::Texture::kMaxSide || t.Height() > engine::Texture::kMaxSide)
        Broken("an image from content is at most kMaxSide a side");
    };
    try {
      const auto sprite = engine::LoadSprite(json, "sprites/Fuzzed.json");
      fits(*sprite->texture);
      if (painting) sprite->texture->Pixels();
      const glm::vec4 r = sprite->rect;
      if (json.contains("rect") && !(r.x >= 0 && r.y >= 0 && r.x + r.z <= sprite->texture->Width() &&
                                     r.y + r.w <= sprite->texture->Height()))
        Broken("a sprite's rect lies in its texture");
    } catch (const engine::ContentError& e) {
      if (std::string_view(e.what()).empty()) Broken("a content error says what is wrong");
    }
    try {
      const auto sheet = engine::LoadSpriteSheet(json, "sprites/Fuzzed.json");
      fits(*sheet->texture);
      if (painting) sheet->texture->Pixels();
      if (sheet->Count() > engine::SpriteSheet::kMaxCells) Broken("a sheet has at most kMaxCells cells");
    } catch (const engine::ContentError& e) {
      if (std::string_view(e.what()).empty()) Broken("a content error says what is wrong");
    }
  }
}

void Markup(std::string_view text) {
  std::size_t literal = 0;
  bool lastWasText = false;
  for (const engine::MarkupRun& run : engine::ParseMarkup(text)) {
    const bool isText = run.kind == engine::MarkupRun::Kind::Text;
    if (isText && lastWasText) Broken("adjacent text is one run");
    if (isText && run.text.empty()) Broken("no empty text runs");
    if (run.kind == engine::MarkupRun::Kind::Sprite && (run.sprite < 0 || run.sprite > 999999))
      Broken("a sprite index is a plain decimal of at most six digits");
    // Only text runs count: runs of 3 and 4 bytes need an input of at least 7.
    if (isText) literal += run.text.size();
    // Any other kind of run between two texts makes them no longer adjacent.
    lastWasText = isText;
  }
  if (literal > text.size()) Broken("markup makes up no text");
}

namespace {
void OneReplay(std::string_view bytes) {
  ::Replay read;
  try {
    read = DecodeReplay(bytes);
  } catch (const ReplayError& e) {
    const std::string why = e.what();
    if (why.empty()) Broken("a replay that does not read says why");
    if (why.size() > 400) Broken("the reason a replay does not read fits a line");
    return;
  }
  if (!(DecodeReplay(EncodeReplay(read)) == read)) Broken("a replay read writes and reads back as the same replay");
}
}  // namespace

void Replay(std::string_view bytes) {
  OneReplay(bytes);
  OneReplay(ResealReplay(bytes));
}

}  // namespace fuzz
