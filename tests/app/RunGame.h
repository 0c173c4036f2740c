#pragma once
// Runs the game executable as a player would, and keeps what it printed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace app_test {

struct Run {
  int exitCode = -1;  // 128 + signal when killed
  std::string output;  // stdout and stderr, interleaved
};

inline std::string GamePath() { return std::string(RACER_BINARY_DIR) + "/racer"; }

// Without a display driver that can open a window: a test that asks for one
// sees the failure instead of a window that runs until killed.
inline pid_t Spawn(const std::vector<std::string>& args, int& readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> all{GamePath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0 && std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  readEnd = fds[0];
  return pid;
}

inline Run Finish(pid_t pid, int readEnd) {
  Run run;
  char buffer[4096];
  for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  close(readEnd);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

inline Run RunGame(const std::vector<std::string>& args) {
  int readEnd = -1;
  const pid_t pid = Spawn(args, readEnd);
  return Finish(pid, readEnd);
}

}  // namespace app_test
