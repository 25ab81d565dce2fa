/*
 * Implements process.h on Linux. Program starts and shell requests are only recorded in the
 * Shown() transcript, after the same checks a real start would make. A process identity is built
 * from /proc/PID/stat, the kernel's boot id and the host name, and ProcessEnded compares a stored
 * identity field by field against the live process of that id. Every identity field that cannot be
 * read becomes kUnknown, and a comparison that involves kUnknown never counts as proof that a
 * process ended.
 */
#include "host/system/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/system/files.h"
#include "host/system/user_actions.h"
#include "host/system/wide_text.h"

namespace host {
namespace {

// Stands in for any identity field that cannot be read; it has no blank, so the identity still
// splits into exactly four fields.
constexpr char kUnknown[] = "-";

// The first line of a small file of the system; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  // A missing or unreadable file leaves the stream failed, so getline reads nothing and the empty
  // string is returned.
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

struct ProcessState {
  char state = '?';   // 'Z' for a zombie
  std::string start;  // clock ticks after the boot
};

// The state and start time of a running process, from /proc/PID/stat: the
// command name in parentheses (which may hold blanks and parentheses), then
// the state, and the start time 19 fields after it.
std::optional<ProcessState> StateOfProcess(long pid) {
  const std::string line = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  // The last ')' is searched for because the command name may itself contain ')' or blanks; "12
  // (a) b) S ..." still finds the state "S".
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::vector<std::string> parts;
  for (std::string part; fields >> part;) parts.push_back(part);
  // Fewer than 20 fields after the name, or a state longer than one character, means the line is
  // not the expected layout, so the caller treats the process as unreadable.
  if (parts.size() < 20 || parts[0].size() != 1) return std::nullopt;
  return ProcessState{parts[0][0], parts[19]};
}

std::string BootId() {
  const std::string id = FirstLine("/proc/sys/kernel/random/boot_id");
  // A value with a blank would add a fifth field to the identity, so it is replaced by kUnknown.
  return id.empty() || id.find(' ') != std::string::npos ? kUnknown : id;
}

std::string HostName() {
  char name[256] = {};
  // The buffer's last byte is never written, so the name stays zero-terminated even when
  // gethostname truncates it.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return kUnknown;
  const std::string text(name);
  return text.find(' ') != std::string::npos ? kUnknown : text;
}

// An empty text is not all digits, so a missing field never passes as a number.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Nothing is run: the program and its arguments are joined by single blanks and recorded, so "ls"
// with {"-l","x"} is recorded as "ls -l x".
bool StartProcess(std::wstring_view program, const std::vector<std::wstring>& args) {
  if (program.empty()) return false;
  std::wstring line(program);
  for (const std::wstring& arg : args) line += L" " + arg;
  Shown().Add("process", line);
  return true;
}

// The existence check comes first so that a missing path fails without leaving anything in the
// transcript.
bool ShellOpen(std::wstring_view path) {
  if (!PathExists(path)) return false;
  Shown().Add("shell_open", std::wstring(path));
  return true;
}

bool ShellShowInFolder(std::wstring_view path) {
  if (!PathExists(path)) return false;
  Shown().Add("shell_select", std::wstring(path));
  return true;
}

// File descriptor 0 is standard input; isatty returns 1 only for a terminal.
bool StandardInputIsTerminal() { return isatty(0) == 1; }

// The fields are joined by single blanks in the order ProcessEnded expects: pid, start ticks, boot
// id, host.
std::wstring ProcessIdentity() {
  const long pid = static_cast<long>(getpid());
  const std::optional<ProcessState> self = StateOfProcess(pid);
  const std::string start = self && AllDigits(self->start) ? self->start : kUnknown;
  return DecodeUtf8(std::to_string(pid) + " " + start + " " + BootId() + " " + HostName());
}

bool ProcessEnded(std::wstring_view identity) {
  std::istringstream fields(EncodeUtf8(identity));
  std::vector<std::string> parts;
  for (std::string part; fields >> part;) parts.push_back(part);
  // At most nine digits keeps the value well inside the range of long, so strtol cannot overflow.
  if (parts.size() != 4 || !AllDigits(parts[0]) || parts[0].size() > 9) return false;
  const long pid = std::strtol(parts[0].c_str(), nullptr, 10);
  const std::string& start = parts[1];
  const std::string& boot = parts[2];
  const std::string& host = parts[3];
  // Only a process of this host can be looked at.
  if (pid <= 0 || host == kUnknown || host != HostName()) return false;
  const std::string thisBoot = BootId();
  // A different boot id proves the process ended, but only when both ids are known.
  if (boot != kUnknown && thisBoot != kUnknown && boot != thisBoot) return true;
  if (NoProcessWithId(pid)) return true;
  const std::optional<ProcessState> running = StateOfProcess(pid);
  // A process whose stat line cannot be read is assumed to still run.
  if (!running) return false;
  if (running->state == 'Z') return true;
  // The same pid with a different start time means the id was reused; an unknown start on either
  // side proves nothing.
  return start != kUnknown && AllDigits(running->start) && running->start != start;
}

// Only ESRCH proves that no such process exists; EPERM means a process exists that this one may
// not signal, so the answer is false.
bool NoProcessWithId(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace host
