// The content check walks the whole folder: a folder it cannot read is an
// error and the walk goes on, and a link is followed only to a file inside
// the folder. Otherwise "content ok" could be said over files never looked
// at, or of files that are not the game's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/Registry.h"

namespace {

namespace fs = std::filesystem;

// In /tmp itself and open to every user: the unreadable-folder case runs
// the check as an unprivileged user, since permissions do not stop root.
class OpenContent {
 public:
  OpenContent() {
    char pattern[] = "/tmp/racer-walk-XXXXXX";
    root_ = mkdtemp(pattern);
    ::chmod(root_.c_str(), 0755);
    saved_ = engine::Assets::ContentRoot();
    Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json"]})");
    Write("scenes/Start.scene.json", R"({"objects": [{"name": "Loader", "components": [
        {"type": "LoadSceneLoader", "sceneToLoad": "scenes/Main.scene.json"}]}]})");
    Write("scenes/Main.scene.json", R"({"objects": []})");
  }
  ~OpenContent() {
    engine::Assets::ClearCache();
    engine::Assets::SetContentRoot(saved_);
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root_, ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
    fs::remove_all(root_.string() + "-outside", ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
  std::string saved_;
};

// The check's report, run in a child process as user "nobody" when this
// process is root.
std::string Report(const fs::path& root, bool unprivileged) {
  if (!unprivileged || ::geteuid() != 0) {
    std::ostringstream out;
    engine::content::CheckAll(root.string(), out);
    return out.str();
  }
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
    std::ostringstream out;
    engine::content::CheckAll(root.string(), out);
    const std::string text = out.str();
    if (::write(fds[1], text.data(), text.size()) < 0) std::_Exit(4);
    std::_Exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

TEST(ContentFolderWalk, UnreadableFoldersAndLinksOutAreErrorsAndTheWalkGoesOn) {
  struct Case {
    const char* what;
    void (*prepare)(const OpenContent&);
    bool unprivileged;
    std::vector<std::string> reported;  // each on some line of the report
  };
  const Case cases[] = {
      {"a folder that cannot be read",
       [](const OpenContent& c) {
         c.Write("templates/locked/Secret.json", R"({"objects": []})");
         ::chmod((c.Root() / "templates/locked").c_str(), 0);
       },
       true, {"templates/locked: cannot read the folder: Permission denied"}},
      {"a file linked from outside",
       [](const OpenContent& c) {
         const fs::path outside = c.Root().string() + "-outside";
         fs::create_directories(outside);
         std::ofstream(outside / "secret.json") << R"({"color1": "#ffffff"})";
         fs::create_symlink(outside / "secret.json", c.Root() / "colors" / "stolen.json");
       },
       false, {"colors/stolen.json: a link out of the content folder, to "}},
      {"a folder linked from outside",
       [](const OpenContent& c) { fs::create_directory_symlink("/etc", c.Root() / "templates" / "etc"); }, false,
       {"templates/etc: a link out of the content folder, to /etc"}},
      {"a link to nothing",
       [](const OpenContent& c) { fs::create_symlink("gone.json", c.Root() / "templates" / "Dangling.json"); }, false,
       {"templates/Dangling.json: a link to nothing (gone.json)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OpenContent c;
    c.Write("colors/red.json", R"({"color1": "#e8323c", "color2": "#f4f1ea"})");
    c.Write("templates/Fine.json", R"({"objects": [{"name": "Fine"}]})");
    // A broken file beside the trouble: the walk must still reach it.
    c.Write("templates/zz/Broken.json", R"({"objects": [)");
    k.prepare(c);
    const std::string report = Report(c.Root(), k.unprivileged);
    for (const std::string& part : k.reported) EXPECT_NE(report.find(part), std::string::npos) << report;
    EXPECT_NE(report.find("templates/zz/Broken.json"), std::string::npos) << report;
  }
  // A link to a file inside the folder is content like any other: read and checked.
  OpenContent c;
  c.Write("colors/torn.txt", R"({"color1": )");
  fs::create_symlink("torn.txt", c.Root() / "colors" / "alias.json");
  const std::string report = Report(c.Root(), false);
  EXPECT_NE(report.find("colors/alias.json: not valid JSON"), std::string::npos) << report;
  EXPECT_EQ(report.find("link"), std::string::npos) << report;
}

}  // namespace
