#include "engine/content/Fingerprint.h"

#include <sys/stat.h>
#include <time.h>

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

long long ModifiedOf(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

Stamp StampOf(std::string path, const std::string& full) {
  Stamp s;
  s.path = std::move(path);
  struct stat st {};
  if (::stat(full.c_str(), &st) == 0) {
    s.size = static_cast<long long>(st.st_size);
    s.modified = ModifiedOf(st);
  }
  return s;
}

// What a walk of a folder found: its files, and its folders' own times,
// which change whenever an entry is added, removed or renamed in them.
struct Walk {
  std::vector<Stamp> files;  // sorted by path
  std::vector<std::string> fullPaths;  // of `files`, in the same order
  std::vector<std::pair<std::string, long long>> folders;
  // Nothing in it was written just before the walk: a file clock ticks
  // coarsely, so a change made within a tick of the walk could leave every
  // time as it was, and such a walk is not relied on.
  bool settled = false;
};

long long Now() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
// Coarser than any file system's clock (two seconds on the oldest).
constexpr long long kClockTick = 3000000000LL;

long long FolderTime(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 ? ModifiedOf(st) : -1;
}

Walk WalkOf(const std::string& root) {
  const long long started = Now();
  Walk w;
  w.folders.emplace_back(root, FolderTime(root));
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      w.folders.emplace_back(it->path().string(), FolderTime(it->path().string()));
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // Notes about the content are not the content.
    if (it->path().extension() == ".md") continue;
    w.files.push_back(StampOf(it->path().lexically_relative(root).generic_string(), it->path().string()));
    w.fullPaths.push_back(it->path().string());
  }
  std::vector<std::size_t> order(w.files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return w.files[a].path < w.files[b].path; });
  Walk sorted;
  sorted.settled = true;
  for (const auto& f : w.folders) sorted.settled &= f.second < started - kClockTick;
  for (const Stamp& f : w.files) sorted.settled &= f.modified < started - kClockTick;
  sorted.folders = std::move(w.folders);
  for (std::size_t i : order) {
    sorted.files.push_back(std::move(w.files[i]));
    sorted.fullPaths.push_back(std::move(w.fullPaths[i]));
  }
  return sorted;
}

std::mutex g_lock;
std::map<std::string, Walk>& Walks() {
  static std::map<std::string, Walk> walks;
  return walks;
}

// The files a fingerprint covers, sorted by path, with what stat says of
// them. Taken again often (a trusted folder is looked at before each scene
// is first played), so while no folder's time moved the files found last
// time are only stat'ed again, not searched for.
std::vector<Stamp> StampsOf(const std::string& root) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Walks().find(root);
  bool same = it != Walks().end() && it->second.settled;
  if (same)
    for (const auto& [folder, modified] : it->second.folders)
      if (FolderTime(folder) != modified) {
        same = false;
        break;
      }
  if (!same) {
    Walk w = WalkOf(root);
    std::vector<Stamp> files = w.files;
    Walks()[root] = std::move(w);
    return files;
  }
  Walk& w = it->second;
  for (std::size_t i = 0; i < w.files.size(); ++i) w.files[i] = StampOf(std::move(w.files[i].path), w.fullPaths[i]);
  return w.files;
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

std::mutex g_known;
std::map<std::string, Known>& Fingerprints() {
  static std::map<std::string, Known> known;
  return known;
}

}  // namespace

std::uint64_t Stamps(const std::string& contentRoot) { return HashOf(StampsOf(contentRoot)); }

std::string Fingerprint(const std::string& contentRoot) {
  const std::vector<Stamp> files = StampsOf(contentRoot);
  const std::uint64_t stamps = HashOf(files);
  std::lock_guard<std::mutex> hold(g_known);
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
