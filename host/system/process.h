// Starting programs and opening files with the shell.
//
// The host never starts anything: what the user would see start is recorded
// in the transcript (host::Shown()), so tests can check it, and the call
// answers as a successful start would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// Starts `program` with `args` (the arguments after the program's own name)
// without waiting for it. Recorded as "process" with the program and its
// arguments joined by blanks. Fails only for an empty program name.
bool StartProcess(std::wstring_view program, const std::vector<std::wstring>& args);

// Opens a file with the program registered for it (the shell's "open").
// Recorded as "shell_open" with the path; fails, and records nothing, when
// the path does not exist.
bool ShellOpen(std::wstring_view path);

// Opens the folder of `path` in the file manager with `path` selected.
// Recorded as "shell_select"; fails when the path does not exist.
bool ShellShowInFolder(std::wstring_view path);

// True when this process reads its standard input from a terminal.
bool StandardInputIsTerminal();

// ---- telling whether a process still runs -----------------------------------
//
// A mark that a process leaves in a shared store (the registry) names it by
// this identity: its id, the time it started (clock ticks after the boot),
// the boot and the host, "<pid> <start> <boot id> <host>". An id alone would
// not do: ids are used again, and a store in a home folder shared over the
// network is seen from other hosts.

// This process's identity.
std::wstring ProcessIdentity();

// True only when it is sure that the process of `identity` has ended: it ran
// on this host, and this host was started again since, or no process of its
// id runs, or the one that does started at another time (the id was used
// again) or has ended and waits for its parent (a zombie). A text that is no
// identity, or one of another host, is taken as a process that may run.
bool ProcessEnded(std::wstring_view identity);

// True when the system says no process of that id runs on this host; a
// process this one may not signal runs, as far as it can tell.
bool NoProcessWithId(long pid);

}  // namespace host
