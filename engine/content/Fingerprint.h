#pragma once
// What a content folder holds and which game reads it, each as one short
// text: equal texts, equal content (or the same build of the game). A start
// that remembers which content this build found free of errors need not
// check it again.
#include <cstdint>
#include <string>

namespace engine::content {

// Every file of the folder but the notes about it (*.md), by path and bytes,
// hashed. Worked out again only when Stamps says the files changed; replays
// name their content by it.
std::string Fingerprint(const std::string& contentRoot);

// The same files by path, size and modification time, hashed: cheap to take
// again, and different when a file was added, removed or written.
std::uint64_t Stamps(const std::string& contentRoot);

// The running build of the game, whose checks say what content may hold:
// its version and its program file's size and time. Empty where the program
// file cannot be looked at (the browser); nothing is then remembered.
std::string BuildIdentity();

}  // namespace engine::content
