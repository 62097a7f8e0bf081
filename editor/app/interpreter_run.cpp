// Finding and starting norvo.
#include "app/interpreter_run.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

extern char** environ;

std::string interpreterArgument(const std::string& title) {
  // Not cut to a length: a path is passed whole, however long (the system's own limit is far
  // beyond any path), so norvo never loads a different, shortened name.
  std::string arg = title;
  for (size_t i = 0; i + 1 < arg.size(); ++i) {
    if (arg[i] == '.') break;
    if (arg[i] == '\\') arg[i] = '/';
  }
  return arg;
}

namespace {

// 0 when `file` is a regular file we may execute, otherwise why not.
int executable(const std::string& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (access(file.c_str(), X_OK) != 0) return errno;
  return 0;
}

}  // namespace

std::string findInterpreter(const std::string& programDir, const std::string& path, int& error) {
  error = ENOENT;
  if (!programDir.empty()) {
    std::string beside = programDir + "/norvo";
    if (int e = executable(beside); e == 0) {
      return beside;
    } else if (e != ENOENT) {
      error = e;
    }
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";  // an empty entry is the current directory
    std::string candidate = dir + "/norvo";
    if (int e = executable(candidate); e == 0) {
      return candidate;
    } else if (e != ENOENT && e != ENOTDIR) {
      error = e;
    }
    start = end + 1;
  }
  return {};
}

int runProgram(const std::string& program, const std::vector<std::string>& args, int rows) {
  // The interpreter starts on the bottom row, below the screen that was there, as a program
  // started from the shell's last line would.
  if (isatty(STDOUT_FILENO)) {
    std::printf("\x1B[%d;1H", rows > 0 ? rows : 1);
    std::fflush(stdout);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return error;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  return 0;
}

std::string startFailureMessage(int error) {
  switch (error) {
    case 0:
      return {};
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
      return "Файл не найден";
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return "Нет необходимой памяти";
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
      return "Ошибка в формате";
    default:
      // EIO, and any other failure of the start: never a silent one.
      return "Ошибка в оборудовании";
  }
}

std::string ownProgramDir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
}
