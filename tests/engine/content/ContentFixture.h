#pragma once
// A content folder written to a temporary directory for one test, and the
// asset settings put back afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Registry.h"

namespace content_test {

class TempContent {
 public:
  TempContent() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "racer-content-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary content folder " + tmpl);
    root_ = tmpl;
    previousRoot_ = engine::Assets::ContentRoot();
  }
  ~TempContent() {
    engine::Assets::ClearCache();
    engine::Assets::SetContentRoot(previousRoot_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string Root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
  std::string previousRoot_;
};

}  // namespace content_test
