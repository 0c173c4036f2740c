#pragma once
// A content folder written to a temporary directory for one test, and the
// asset settings put back afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Registry.h"

namespace content_test {

class TempContent {
 public:
  TempContent() {
    char tmpl[] = "/tmp/racer-content-XXXXXX";
    root_ = mkdtemp(tmpl);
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
