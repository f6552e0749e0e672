#include "os2/wp/program_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "hostio/unique_fd.h"
#include "os2/dos/pathmap.h"
#include "os2/win.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/shell.h"
#include "os2/wp/text_viewer.h"

extern char** environ;

namespace os2::wp {
namespace {

constexpr ULONG kBoxStyle = MB_OK | MB_ERROR | MB_MOVEABLE;

void tell(const ShellObject& object, const std::string& text) {
  WinMessageBox(HWND_DESKTOP, NULLHANDLE, text.c_str(), object.title().c_str(), 0, kBoxStyle);
}

// The directory part of an OS/2 path, without the last backslash.
std::string directoryOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  // Without a separator, "C:X.EXE" gives "C:" and "X.EXE" gives an empty string.
  if (cut == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
  // The root keeps its backslash, since "C:" alone means the drive's current directory: "C:\X.EXE"
  // gives "C:\", and "C:\APPS\X.EXE" gives "C:\APPS".
  return cut == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, cut);
}

std::string lastName(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The first bytes of a regular file; nothing for anything else, which is never waited for.
std::string headOf(const std::string& hostPath) {
  const hostio::UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  char bytes[256];
  const ssize_t n = read(fd.get(), bytes, sizeof bytes);
  return n > 0 ? std::string(bytes, size_t(n)) : std::string();
}

// The interpreter line of a script, split as the kernel does: the program and at most one argument.
bool interpreterOf(const std::string& hostPath, std::vector<std::string>* argv) {
  const std::string head = headOf(hostPath);
  if (head.rfind("#!", 0) != 0) return false;
  std::string line = head.substr(0, head.find('\n'));  // the kernel too reads no more of it
  line = line.substr(2);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  size_t end = line.find_first_of(" \t", start);
  argv->push_back(line.substr(start, end - start));
  if (end != std::string::npos) {
    size_t arg = line.find_first_not_of(" \t", end);
    if (arg != std::string::npos) {
      size_t last = line.find_last_not_of(" \t");
      argv->push_back(line.substr(arg, last - arg + 1));
    }
  }
  return true;
}

bool isElf(const std::string& hostPath) {
  return headOf(hostPath).rfind(
             "\x7f"
             "ELF",
             0) == 0;
}

// The environment without the scripted user's settings (a started program is
// the person's, not the script's), and with PWD its own directory.
std::vector<std::string> childEnvironment(const std::string& hostDir) {
  auto dropped = [](const char* entry) {
    // The = belongs to the names, so a longer name that merely starts the same is kept.
    for (const char* name : {"OS2_SCRIPT=", "OS2_TRANSCRIPT=", "PWD="})
      if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
    return false;
  };
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e)
    if (!dropped(*e)) out.push_back(*e);
  out.push_back("PWD=" + hostDir);
  return out;
}

// Starts argv in the directory for the object, which is in use until the
// program ends; 0 or the errno of the failed start.
int spawnIn(const std::vector<std::string>& argv, const std::string& hostDir, HOBJECT object) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, hostDir.c_str());
  // Nothing of the desktop's, nor what the desktop was given beyond 0, 1 and 2.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = childEnvironment(hostDir);
  std::vector<char*> env;
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) {
    // Collect it when it ends, so it leaves no zombie behind.
    programStarted(object);
    std::thread([pid, object] {
      waitpid(pid, nullptr, 0);
      programEnded(object);
    }).detach();
  }
  return error;
}

void startEditor(const ShellObject& object, const std::string& startupDir) {
  std::vector<std::string> words = splitParameters(object.setup("PARAMETERS"));
  if (words.empty()) {
    tell(object, "The system editor needs the name of a file to show.");
    return;
  }
  std::string file = words[0];
  bool absolute = file.size() >= 2 && (file[1] == ':' || file[0] == '\\' || file[0] == '/');
  if (!absolute && !startupDir.empty()) file = startupDir + (startupDir.back() == '\\' ? "" : "\\") + file;
  std::string why;
  if (!openTextViewer(file, lastName(words[0]), object.pointer, object.stored.handle, &why))
    tell(object, why);
}

}  // namespace

bool isSystemEditor(const std::string& exeName) {
  return strcasecmp(lastName(exeName).c_str(), "E.EXE") == 0;
}

std::vector<std::string> splitParameters(const std::string& parameters) {
  std::vector<std::string> words;
  std::string word;
  // `any` records that a word has begun, even an empty one, so "" gives an empty argument while a
  // run of blanks gives none. The text a "b c"d gives two words, a and b cd; an unclosed quote
  // runs to the end.
  bool quoted = false, any = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

void startProgram(const ShellObject& object) {
  const std::string exe = object.setup("EXENAME");
  std::string startupDir = object.setup("STARTUPDIR");
  if (exe.empty()) return tell(object, "The object names no program to start.");
  if (startupDir.empty()) startupDir = directoryOf(exe);
  if (isSystemEditor(exe)) return startEditor(object, startupDir);

  os2::dos::MappedPath program, directory;
  if (os2::dos::mapPath(exe.c_str(), program) != NO_ERROR || !program.exists || program.isDirectory)
    return tell(object, "The program " + exe + " cannot be found.");
  if (os2::dos::mapPath(startupDir.c_str(), directory) != NO_ERROR || !directory.isDirectory)
    return tell(object, "The working directory " + startupDir + " cannot be found.");
  std::vector<std::string> argv;
  if (isElf(program.hostPath)) {
    argv.push_back(program.hostPath);
  } else if (interpreterOf(program.hostPath, &argv)) {
    argv.push_back(program.hostPath);
  } else {
    return tell(object, "The program " + exe + " cannot run on this system.");
  }
  for (std::string& word : splitParameters(object.setup("PARAMETERS"))) argv.push_back(std::move(word));
  if (int error = spawnIn(argv, directory.hostPath, object.stored.handle))
    tell(object, "The program " + exe + " could not be started: " + std::strerror(error) + ".");
}

}  // namespace os2::wp
