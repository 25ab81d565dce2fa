// cadhost: the stand-in CAD host as a program.
//
// Loads add-ins, starts or opens a drawing, runs user actions from a script
// file or the terminal, and can save the drawing. See host/app/README.md.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/addins.h"
#include "host/app/cadhost/terminal.h"
#include "host/app/documents.h"
#include "host/app/script.h"
#include "host/app/session.h"
#include "host/editor/command_line.h"
#include "host/editor/support_path.h"
#include "host/system/profiles.h"
#include "host/system/registry.h"
#include "host/system/user_actions.h"
#include "host/system/files.h"
#include "host/system/memory_pages.h"
#include "host/system/process.h"
#include "host/system/wide_text.h"

namespace {

// Script files and the terminal are UTF-8; a byte that is not part of valid
// UTF-8 stands for the unit of the same number.
std::wstring Decode(std::string_view bytes) { return host::DecodeUtf8(bytes); }
std::string Encode(std::wstring_view text) { return host::EncodeUtf8(text); }
// A path or text of the command line or a script as a message says it.
std::string Said(std::string_view bytes) { return cadhost::TerminalText(Decode(bytes)); }
using cadhost::TerminalText;

// The transcript file, written an item a line as the host records them, so
// that a run killed or stopped part way leaves what it did so far.
class TranscriptFile {
 public:
  TranscriptFile() = default;
  TranscriptFile(const TranscriptFile&) = delete;
  TranscriptFile& operator=(const TranscriptFile&) = delete;
  ~TranscriptFile() {
    if (file_ != nullptr) (void)std::fclose(file_);
  }
  // False when the file cannot be made.
  bool Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
  }
  // kind<TAB>text, the text with its backslashes doubled and its control
  // characters but tabs escaped (\n, \r, \e, ...): one line an item, safe
  // to show on a terminal.
  void Write(const host::ShownItem& item) {
    if (file_ == nullptr) return;
    std::wstring text;
    for (wchar_t c : item.text) {
      if (c == L'\\') text += L'\\';
      text += c;
    }
    const std::string line = item.kind + '\t' + Encode(host::EscapeControlCharacters(text, L"\t")) + '\n';
    if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) failed_ = true;
  }
  // Closes the file; false when it was not made or an item was not written.
  bool Close() {
    if (file_ == nullptr) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
  }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Puts a folder at the end of the current profile's support path, as the CAD
// program's options do; a folder the path lists already (trailing
// separators and letter case ignored) is not added again. A relative folder
// is taken from the working folder. False when the registry store could not
// keep the change.
bool AddProfileSupportFolder(const std::string& folder) {
  std::wstring wide = host::AbsolutePath(host::WidePath(folder));
  while (wide.size() > 1 && wide.back() == L'/') wide.pop_back();
  // Read and written back as one step: another session starting at the
  // same moment may be rewriting the path.
  host::RegistryTransaction transaction;
  const std::wstring profile = host::CurrentProfileName();
  std::wstring path = host::ProfileSupportPath(profile);
  if (host::PathListHasFolder(path, wide)) return true;
  if (!path.empty() && path.back() != L';') path += L';';
  path += wide;
  return host::SetProfileSupportPath(profile, path);
}

void Usage() {
  std::fputs(
      "usage: cadhost [options] [script | -]\n"
      "  --addin FILE       load an add-in (in the order given)\n"
      "  --open DRAWING     open a DXF drawing (default: a new drawing)\n"
      "  --save FILE        save the drawing as DXF at the end (not after a script error)\n"
      "  --support FOLDER   search a folder before the profile's support path\n"
      "  --profile-support FOLDER\n"
      "                     add a folder to the end of the current profile's support path\n"
      "                     (kept in the registry store)\n"
      "  --registry FILE    the registry store (profiles); default ~/.config/cadhost/registry\n"
      "  --transcript FILE  write everything shown, one item a line\n"
      "  --verbose          show every recorded item, not only the command line\n"
      "Without a script, actions come from the terminal one at a time.\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  host::ShareOneHeapAcrossThreads();
  std::vector<std::string> addins, support, profile_support;
  std::string open_path, save_path, transcript, script_path, registry_path;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--addin" && value(&v)) addins.push_back(v);
    else if (arg == "--support" && value(&v)) support.push_back(v);
    else if (arg == "--profile-support" && value(&v)) profile_support.push_back(v);
    else if (arg == "--open" && value(&open_path)) {}
    else if (arg == "--save" && value(&save_path)) {}
    else if (arg == "--transcript" && value(&transcript)) {}
    else if (arg == "--registry" && value(&registry_path)) {}
    else if (arg == "--verbose") verbose = true;
    else if ((arg == "--help" || arg == "-h")) { Usage(); return 0; }
    else if (!arg.empty() && arg[0] == '-' && arg != "-") { Usage(); return 1; }
    else if (script_path.empty()) script_path = arg;
    else { Usage(); return 1; }
  }

  const bool on_terminal = (script_path.empty() || script_path == "-") && host::StandardInputIsTerminal();
  cadhost::Screen screen(verbose, !on_terminal);
  // The transcript file, and the output of a script, are written as the host
  // records each item, so that a run killed or stopped part way shows how
  // far it got. At the terminal the reader writes the screen before each
  // question.
  TranscriptFile transcript_file;
  if (!transcript.empty()) (void)transcript_file.Open(transcript);
  host::Shown().SetListener([&transcript_file, &screen, on_terminal](const host::ShownItem& item) {
    transcript_file.Write(item);
    if (!on_terminal) screen.Flush();
  });
  // The calls stop before the screen and the file go.
  struct StopListening {
    ~StopListening() { host::Shown().SetListener({}); }
  } stop_listening;
  // The registry store (profiles and their support paths) survives runs.
  const std::wstring registry = registry_path.empty() ? host::DefaultRegistryFile() : host::WidePath(registry_path);
  // A folder of that name would take no store, and a pipe or a device would
  // hold the reader or take nothing: every change of the run would be lost,
  // or the run would hang, without a word.
  if (!registry.empty() && host::PathExists(registry) && !host::IsPlainFile(registry)) {
    std::fprintf(stderr, "cadhost: the registry file %s is %s\n", cadhost::TerminalText(registry).c_str(),
                 host::IsDirectory(registry) ? "a folder" : "not a plain file (a pipe, a device or a socket)");
    return 1;
  }
  // What the store says while it works (a damaged file and what became of
  // it, a wait for another session's lock, a change given up) is said at
  // once on stderr, and on the command line.
  host::SetRegistryNotice([](const std::wstring& said) {
    std::fprintf(stderr, "cadhost: %s\n", cadhost::TerminalText(said).c_str());
    host::Print(said + L"\n");
  });
  if (!registry.empty()) (void)host::UseRegistryFile(registry);
  for (const std::string& s : support) host::AddSessionSupportFolder(host::WidePath(s));
  for (const std::string& s : profile_support) {
    if (!AddProfileSupportFolder(s))
      std::fprintf(stderr, "cadhost: the registry store could not keep %s on the support path: %s\n", Said(s).c_str(),
                   cadhost::TerminalText(host::RegistryFailure()).c_str());
  }

  // The script, when there is one, goes into the queue at once: each consumer
  // takes its actions in order, and the line of the action taken last is
  // found from how many are left.
  std::vector<int> lines;
  bool interactive = false;
  if (script_path.empty() || script_path == "-") {
    if (host::StandardInputIsTerminal()) {
      interactive = true;
    } else {
      std::stringstream all;
      all << std::cin.rdbuf();
      script_path = "(stdin)";
      host::ScriptParse parse = host::ParseScript(Decode(all.str()));
      if (!parse.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", Said(script_path).c_str(), parse.error_line,
                     TerminalText(parse.error).c_str());
        return 2;
      }
      for (auto& a : parse.actions) {
        lines.push_back(a.line);
        host::Actions().Push(std::move(a.action));
      }
    }
  } else {
    std::ifstream in(script_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cadhost: cannot read %s\n", Said(script_path).c_str());
      return 1;
    }
    std::stringstream all;
    all << in.rdbuf();
    host::ScriptParse parse = host::ParseScript(Decode(all.str()));
    if (!parse.ok) {
      std::fprintf(stderr, "%s:%d: %s\n", Said(script_path).c_str(), parse.error_line,
                     TerminalText(parse.error).c_str());
      return 2;
    }
    for (auto& a : parse.actions) {
      lines.push_back(a.line);
      host::Actions().Push(std::move(a.action));
    }
  }
  const std::size_t total = lines.size();
  auto current_line = [&]() -> int {
    std::size_t taken = total - host::Actions().Size();
    return taken == 0 || taken > lines.size() ? 0 : lines[taken - 1];
  };

  cadhost::TerminalInput typed;
  cadhost::TerminalReader terminal(&screen, &typed);
  if (interactive) {
    host::SetActionSupplier([&terminal] { return terminal.Supply(); },
                            [&terminal](const host::UserAction& slip) { terminal.Slip(slip); },
                            [&terminal](int ms) { return terminal.Wait(ms); });
    // Ctrl-C is the user's break, as Esc is: the work of the session is kept.
    cadhost::CatchBreakKey();
  }

  int status = 0;
  for (const std::string& path : addins) {
    host::Result<const void*> r = host::LoadAddin(host::WidePath(path));
    if (!r.ok()) {
      host::Print(L"\n" + r.message + L"\n");
      status = 1;
    }
  }
  if (open_path.empty()) {
    (void)host::NewDrawing();
  } else {
    host::Result<> opened = host::OpenDrawing(host::WidePath(open_path));
    if (!opened.ok()) {
      screen.Flush();
      std::fprintf(stderr, "cadhost: cannot open %s: %s\n", Said(open_path).c_str(),
                   TerminalText(opened.message).c_str());
      host::UnloadAllAddins();
      return 1;
    }
  }
  screen.Flush();
  if (interactive)
    std::fputs("\nType a command, or help for the commands and the actions that answer questions and dialogs.\n",
               stdout);

  host::SessionOptions options;
  options.interactive = interactive;
  options.current_line = interactive ? std::function<int()>([&] { return terminal.Line(); })
                                     : std::function<int()>(current_line);
  // At the terminal a drawing that --save does not keep is asked about
  // before it is dropped.
  options.ask_before_dropping = interactive && save_path.empty();
  host::Result<host::SessionReport> result = host::RunSession(options);
  const char* source = interactive ? "(terminal)" : script_path.c_str();
  if (!result.ok()) {
    screen.Flush();
    std::fprintf(stderr, "%s:%d: %s\n", Said(source).c_str(), result.value.line,
                 TerminalText(result.message).c_str());
    status = 2;
  } else if (result.value.save_failed) {
    screen.Flush();
    std::fprintf(stderr, "%s:%d: cannot save the drawing: %s\n", Said(source).c_str(), result.value.line,
                 TerminalText(result.value.save_error).c_str());
    status = 3;
  }
  // After a failed !save the drawing is saved where --save says, if it can
  // be: the work is kept somewhere.
  if (!save_path.empty() && status != 2) {
    host::Result<> saved = host::SaveDrawing(host::WidePath(save_path));
    if (!saved.ok()) {
      screen.Flush();
      std::fprintf(stderr, "cadhost: cannot save %s: %s\n", Said(save_path).c_str(),
                   TerminalText(saved.message).c_str());
      status = 3;
    }
  }
  (void)host::CloseDrawingAtExit();
  host::UnloadAllAddins();
  host::SetActionSupplier({});
  screen.Flush();
  std::fputs("\n", stdout);
  host::Shown().SetListener({});
  if (!transcript.empty() && !transcript_file.Close()) {
    std::fprintf(stderr, "cadhost: cannot write %s\n", Said(transcript).c_str());
    if (status == 0) status = 1;
  }
  return status;
}
