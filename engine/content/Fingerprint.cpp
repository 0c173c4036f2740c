#include "engine/content/Fingerprint.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Registry.h"

namespace engine::content {
namespace fs = std::filesystem;

namespace {

struct Stamp {
  std::string path;  // relative to the folder
  long long size = -1, modified = 0;
  bool operator==(const Stamp&) const = default;
};

// The files a fingerprint covers, sorted by path, with what stat says of them.
std::vector<Stamp> StampsOf(const std::string& root) {
  std::vector<Stamp> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Notes about the content are not the content.
    if (it->path().extension() == ".md") continue;
    Stamp s;
    s.path = it->path().lexically_relative(root).generic_string();
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0) {
      s.size = static_cast<long long>(st.st_size);
      s.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    files.push_back(std::move(s));
  }
  std::sort(files.begin(), files.end(), [](const Stamp& a, const Stamp& b) { return a.path < b.path; });
  return files;
}

std::uint64_t Fnv(std::uint64_t h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

std::uint64_t HashOf(const std::vector<Stamp>& stamps) {
  std::uint64_t h = kFnvStart;
  for (const Stamp& s : stamps) h = Fnv(h, fmt::format("{}\n{} {}\n", s.path, s.size, s.modified));
  return h;
}

struct Known {
  std::uint64_t stamps = 0;
  std::string fingerprint;
};

std::mutex g_lock;
std::map<std::string, Known>& Fingerprints() {
  static std::map<std::string, Known> known;
  return known;
}

}  // namespace

std::uint64_t Stamps(const std::string& contentRoot) { return HashOf(StampsOf(contentRoot)); }

std::string Fingerprint(const std::string& contentRoot) {
  const std::vector<Stamp> files = StampsOf(contentRoot);
  const std::uint64_t stamps = HashOf(files);
  std::lock_guard<std::mutex> hold(g_lock);
  Known& known = Fingerprints()[contentRoot];
  if (known.stamps == stamps && !known.fingerprint.empty()) return known.fingerprint;
  // FNV-1a over each file's path, size and bytes: replays recorded on the
  // content carry this text, so it stays as it is.
  std::uint64_t h = kFnvStart;
  for (const Stamp& f : files) {
    h = Fnv(h, f.path);
    h = Fnv(h, std::string_view("\0", 1));
    std::string bytes;
    try {
      bytes = Assets::ReadResolvedFile((fs::path(contentRoot) / f.path).string(), f.path);
    } catch (const ContentError&) {
      // Unreadable counts as empty: the content check says what is wrong with it.
    }
    h = Fnv(h, fmt::format("{}:", bytes.size()));
    h = Fnv(h, bytes);
  }
  known = {stamps, fmt::format("{:016x}", h)};
  return known.fingerprint;
}

std::string BuildIdentity() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  struct stat st {};
  if (ec || ::stat(exe.c_str(), &st) != 0) return {};
  return fmt::format("{} {} {}.{:09}", Application::Version(), static_cast<long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec));
}

}  // namespace engine::content
