#pragma once
// Plain-text assets loaded by name from the content folder: the name
// "names" is the file "<content root>/names.txt" (or "<content root>/names"
// when there is no such .txt file). Each is read once and kept, like the
// data assets.
#include <memory>
#include <string>

namespace engine {

class TextAsset {
 public:
  // The file's text, as stored (line endings untouched). A missing or
  // unreadable file is a ContentError naming the file; nothing is kept, so a
  // later call tries again.
  static std::shared_ptr<const std::string> Load(const std::string& name);
  // Registers a text made in code under a name (tests, generated content).
  static void Put(const std::string& name, std::string text);
  // Drops a kept text, so that the next Load reads the file again.
  static void Forget(const std::string& name);
};

}  // namespace engine
