#pragma once
// The fuzzed entry points: each takes one input as libFuzzer hands it. The
// fuzz_* executables (the fuzz preset) call them for every input; the
// ordinary tests call them for the seed corpus and for every input a fuzzer
// ever found (fuzz/regressions/), so a finding stays fixed.
//
// A finding is a sanitizer report, a hang, or a promise below broken (the
// function aborts with a message).
#include <string_view>

namespace fuzz {

// data.bin bytes through the save reader; a record read must write and read
// back as the same record.
void SaveStream(std::string_view bytes);
// data.json bytes through the save reader, with the same promise.
void SaveJson(std::string_view bytes);
// A scene or template text through the content check (the shipped content
// around it); the check reports, it never throws.
void Content(std::string_view text);
// A label's text through the markup parser; no text is lost or made up.
void Markup(std::string_view text);
// A sprite or sprite sheet file (the image generators) through both
// loaders: a content error or an image within the limits, never more.
void Image(std::string_view text);
// Replay file bytes through the replay reader, as they are and with their
// check made good (so the fields behind it are reached); a replay read
// writes and reads back as the same replay.
void Replay(std::string_view bytes);

}  // namespace fuzz
