#include "engine/core/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/JsonText.h"

namespace engine {
namespace {
std::string& Root() {
  static std::string root = "content";
  return root;
}
}  // namespace

std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>>& Assets::Loaders() {
  static std::map<std::type_index, std::function<std::shared_ptr<void>(const Json&, const std::string&)>> l;
  return l;
}
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Assets::Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
  return c;
}
void Assets::SetContentRoot(std::string root) { Root() = std::move(root); }
const std::string& Assets::ContentRoot() { return Root(); }
std::string Assets::ResolvePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return Root() + "/" + path;
}
namespace {
// Files that failed to load, as they failed: a broken file named from many
// places is read (and refused) once, not at every reference.
std::map<std::pair<std::type_index, std::string>, ContentError>& Failures() {
  static std::map<std::pair<std::type_index, std::string>, ContentError> failures;
  return failures;
}
// Counts failures that depend on where a file was loaded from (a chain of
// templates that loops or runs too deep), which are not the file's own.
int g_contextualFailures = 0;
}  // namespace

void Assets::ClearCache() {
  Cache().clear();
  Failures().clear();
}

std::string Assets::PathOf(const void* asset) {
  for (auto& [key, a] : Cache())
    if (a.get() == asset) return key.second;
  return {};
}

bool Assets::IsContentPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment(path.data() + start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Assets::ContentPath(const std::string& path) {
  if (!IsContentPath(path))
    throw ContentError(path, "", "", "not a path inside the content folder (relative, without '.' or '..')");
  return ResolvePath(path);
}

std::string Assets::ReadFile(const std::string& path, std::size_t maxBytes) {
  return ReadResolvedFile(ContentPath(path), path, maxBytes);
}

std::string Assets::ReadResolvedFile(const std::string& full, const std::string& path, std::size_t maxBytes) {
  auto fail = [&](const std::string& what) { throw ContentError(path, "", "", what); };
  // Not blocking on open: a pipe in the folder would wait for a writer.
  const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(errno == ENOENT ? std::string("no such file") : std::string("cannot open: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) fail("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
    fail("larger than " + std::to_string(maxBytes >> 20) + " MB: not a content file");
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(std::string("cannot read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxBytes)  // grew while being read
      fail("larger than " + std::to_string(maxBytes >> 20) + " MB: not a content file");
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Json Assets::ReadJsonFile(const std::string& path) { return ParseJsonText(ReadFile(path), path); }

Json Assets::ParseJsonText(std::string_view text, const std::string& path) {
  if (JsonNestingDepth(text) > kMaxJsonDepth)
    throw ContentError(path, "", "", "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {  // out_of_range too: a number too large for a double
    throw ContentError(path, "", "", std::string("not valid JSON: ") + e.what());
  }
}

std::shared_ptr<const void> Assets::LoadUntyped(std::type_index type, const std::string& path) {
  auto& cache = Cache();
  const auto key = std::make_pair(type, path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (auto it = Failures().find(key); it != Failures().end()) throw it->second;
  auto& loaders = Loaders();
  auto l = loaders.find(type);
  if (l == loaders.end())
    throw ContentError(path, "", "", "no loader for assets of type " + ComponentRegistry::Demangle(type.name()));

  // Files being loaded, outermost first: a template that places a template
  // loads it from inside its own load.
  static std::vector<std::string> loading;
  if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
    std::string chain;
    for (auto it = std::find(loading.begin(), loading.end(), path); it != loading.end(); ++it) chain += *it + " -> ";
    ++g_contextualFailures;
    throw ContentError(path, "", "", "places itself: " + chain + path);
  }
  if (static_cast<int>(loading.size()) >= kMaxNestedFiles) {
    ++g_contextualFailures;
    throw ContentError(path, "", "", "templates nested more than " + std::to_string(kMaxNestedFiles) + " files deep");
  }
  loading.push_back(path);
  struct Pop {
    ~Pop() { loading.pop_back(); }
  } pop;

  std::shared_ptr<void> asset;
  const int contextual = g_contextualFailures;
  auto remember = [&](const ContentError& e) {
    if (g_contextualFailures == contextual) Failures().emplace(key, e);
  };
  try {
    asset = l->second(ReadJsonFile(path), path);
  } catch (const Json::exception& e) {
    // A loader that reads a value of the wrong type without checking it
    // first: still a content error naming the file.
    const ContentError error(path, "", "", std::string("unexpected value: ") + e.what());
    remember(error);
    throw error;
  } catch (const ContentError& e) {
    remember(e);
    throw;
  }
  cache[key] = asset;
  return asset;
}
}  // namespace engine
