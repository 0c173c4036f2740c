#include "app/StatsRunner.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>

#include "engine/core/Log.h"

namespace app {
namespace {

StatsRow Play(const StatsJob& job, std::uint64_t seed, const StatsRunSettings& s) {
  StatsRaceSettings race;
  race.contentRoot = s.contentRoot;
  race.stage = job.level;
  race.seed = seed;
  race.skill = StatsDrivers()[job.driver].skill;
  race.capSeconds = s.capSeconds;
  return {job.level, job.driver, seed, PlayStatsRace(race), false, {}};
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe may take only part of the text, so the loop goes on from the first unwritten byte.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint64_t LastSeed(const StatsJob& job, const StatsRunSettings& s) {
  return job.lastSeed > 0 ? job.lastSeed : static_cast<std::uint64_t>(s.seeds);
}

// A job still to play from `fromSeed` on.
struct Pending {
  StatsJob job;
  std::uint64_t fromSeed = 1;
};

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  Pending work;
  // Starts at work.fromSeed and moves one past each reported seed, so a value above the seed count
  // means the job is complete.
  std::uint64_t next = 1;  // the seed whose line comes next
  std::string buffer;
};

[[noreturn]] void WorkerMain(const Pending& p, int fd, const StatsRunSettings& s) {
  // The parent prints; a worker's game would only repeat its warnings for
  // every race.
  engine::Log::SetQuiet(true);
  for (auto seed = p.fromSeed; seed <= LastSeed(p.job, s); ++seed) {
    StatsRow row = Play(p.job, seed, s);
    engine::Json line = RaceToJson(row.race);
    line["seed"] = seed;
    if (!WriteAll(fd, line.dump() + "\n")) _exit(1);
  }
  // No static destructors or atexit handlers: they belong to the parent.
  _exit(0);
}

std::string DeathOf(int status) {
  if (WIFSIGNALED(status)) return fmt::format("the worker died of signal {} ({})", WTERMSIG(status), strsignal(WTERMSIG(status)));
  if (WIFEXITED(status)) return fmt::format("the worker stopped with exit code {}", WEXITSTATUS(status));
  return "the worker stopped";
}

}  // namespace

std::vector<StatsRow> RunStatsJobs(const std::vector<StatsJob>& jobs, const StatsRunSettings& s) {
  std::vector<StatsRow> rows;
  std::deque<Pending> queue;
  for (const StatsJob& j : jobs)
    if (j.firstSeed <= LastSeed(j, s)) queue.push_back({j, j.firstSeed});
  std::vector<Worker> running;
  auto report = [&] {
    if (s.onProgress) s.onProgress(static_cast<int>(rows.size()));
  };

  while (!queue.empty() || !running.empty()) {
    while (!queue.empty() && static_cast<int>(running.size()) < std::max(1, s.workers)) {
      Pending p = queue.front();
      queue.pop_front();
      int pipeFds[2];
      std::fflush(nullptr);
      pid_t pid = -1;
      if (pipe(pipeFds) == 0) {
        pid = fork();
        if (pid < 0) {
          close(pipeFds[0]);
          close(pipeFds[1]);
        }
      }
      if (pid == 0) {
        close(pipeFds[0]);
        for (const Worker& w : running) close(w.fd);
        WorkerMain(p, pipeFds[1], s);
      }
      if (pid < 0) {
        // No processes to be had (or none on this platform): the parent
        // plays the job itself, without the protection of a process.
        for (auto seed = p.fromSeed; seed <= LastSeed(p.job, s); ++seed) {
          rows.push_back(Play(p.job, seed, s));
          report();
        }
        continue;
      }
      close(pipeFds[1]);
      running.push_back({pid, pipeFds[0], p, p.fromSeed, {}});
    }
    if (running.empty()) continue;

    std::vector<pollfd> fds;
    for (const Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(fmt::format("--stats: poll failed: {}", std::strerror(errno)));
    }
    for (std::size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = running[i];
      char chunk[4096];
      const ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = w.buffer.find('\n')) != std::string::npos;) {
          const std::string line = w.buffer.substr(0, end);
          w.buffer.erase(0, end + 1);
          StatsRow row{w.work.job.level, w.work.job.driver, w.next, {}, false, {}};
          try {
            const engine::Json j = engine::Json::parse(line);
            row.seed = j.value("seed", w.next);
            row.race = RaceFromJson(j);
          } catch (const std::exception& e) {
            row.race.error = std::string("the worker's report did not read: ") + e.what();
          }
          w.next = row.seed + 1;
          rows.push_back(std::move(row));
          report();
        }
        continue;
      }
      // The worker is done, or dead.
      close(w.fd);
      int status = 0;
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      const std::uint64_t last = LastSeed(w.work.job, s);
      if (w.next <= last) {
        // It died during the race of seed `next`: report that one, go on after it.
        StatsRow row{w.work.job.level, w.work.job.driver, w.next, {}, true, {}};
        row.race.error = DeathOf(status);
        rows.push_back(std::move(row));
        report();
        if (w.next + 1 <= last) queue.push_back({w.work.job, w.next + 1});
      }
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return rows;
}

}  // namespace app
