#include "host/system/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "host/system/environment.h"
#include "host/system/events.h"
#include "host/system/file_lock.h"
#include "host/system/files.h"
#include "host/system/replace_file.h"
#include "host/system/wide_text.h"

namespace host {
namespace {

struct Key {
  std::wstring name;
  std::map<std::wstring, std::unique_ptr<Key>> subkeys;                 // by folded name
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> values;  // folded → (name, value)

  std::unique_ptr<Key> Clone(std::wstring new_name) const {
    auto copy = std::make_unique<Key>();
    copy->name = std::move(new_name);
    copy->values = values;
    for (const auto& [folded, sub] : subkeys) copy->subkeys[folded] = sub->Clone(sub->name);
    return copy;
  }
};

struct Store {
  Key root;
  std::wstring file;
  // The file as this process last read or wrote it; another process's save
  // changes it.
  std::optional<FileStamp> seen;
  // Why the last change failed; empty when it succeeded.
  std::wstring failure;
  // Set while the file as last read could not be read whole and no copy of
  // it could be kept: why. The file is then not saved over.
  std::wstring not_saved_over;
  std::function<void(const std::wstring&)> notice;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::vector<std::wstring> SplitKey(std::wstring_view path) {
  std::vector<std::wstring> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find(L'\\', pos);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

Key* Find(std::wstring_view path) {
  Key* key = &TheStore().root;
  for (const std::wstring& part : SplitKey(path)) {
    auto it = key->subkeys.find(UpperAscii(part));
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

// ---- the file ----------------------------------------------------------------
//
// One line per key, "[path]", followed by its values, "\"name\"=\"value\"".
// The text is plain ASCII: '%', the quote, ']' in a key path, and any unit
// outside printable ASCII are written as %{HEX}.

std::string Escape(std::wstring_view text, bool key_path) {
  std::string out;
  for (wchar_t c : text) {
    if (c == L'%' || c == L'"' || (key_path && c == L']') || c < 0x20 || c >= 0x7F) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%%{%X}", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reads escaped text from `line` at `pos` up to `stop`; false when `stop`
// never comes or an escape is malformed.
bool Unescape(const std::string& line, std::size_t* pos, char stop, std::wstring* out) {
  while (*pos < line.size()) {
    const char c = line[(*pos)++];
    if (c == stop) return true;
    if (c != '%') {
      *out += static_cast<wchar_t>(static_cast<unsigned char>(c));
      continue;
    }
    if (*pos >= line.size() || line[*pos] != '{') return false;
    const std::size_t close = line.find('}', *pos);
    if (close == std::string::npos) return false;
    const std::string hex = line.substr(*pos + 1, close - *pos - 1);
    if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      return false;
    const unsigned long unit = std::stoul(hex, nullptr, 16);
    if (unit == 0 || unit > 0x10FFFF) return false;
    *out += static_cast<wchar_t>(unit);
    *pos = close + 1;
  }
  return false;
}

void WriteKey(std::ostringstream& out, const Key& key, const std::wstring& path) {
  if (!path.empty()) {
    out << '[' << Escape(path, true) << "]\n";
    for (const auto& [folded, entry] : key.values)
      out << '"' << Escape(entry.first, false) << "\"=\"" << Escape(entry.second, false) << "\"\n";
  }
  for (const auto& [folded, sub] : key.subkeys)
    WriteKey(out, *sub, path.empty() ? sub->name : path + L"\\" + sub->name);
}

std::string NativeFile(std::wstring_view suffix = L"") {
  std::optional<std::string> native = NativePath(TheStore().file + std::wstring(suffix));
  return native ? *native : std::string();
}

bool Save() {
  Store& store = TheStore();
  if (store.file.empty()) return true;
  std::ostringstream text;
  text << "; cadhost registry\n";
  WriteKey(text, store.root, L"");
  ReplacementFile out;
  bool saved = out.Begin(store.file, store.file + L".new");
  if (saved) {
    out.Write(text.str());
    saved = out.Commit();
  }
  if (!saved) {
    store.failure = store.file + L": " + DecodeUtf8(out.Reason());
    return false;
  }
  store.seen = GetFileStamp(NativeFile());
  return true;
}

Key* MakeKey(std::wstring_view path) {
  Key* key = &TheStore().root;
  for (const std::wstring& part : SplitKey(path)) {
    std::unique_ptr<Key>& sub = key->subkeys[UpperAscii(part)];
    if (!sub) {
      sub = std::make_unique<Key>();
      sub->name = part;
    }
    key = sub.get();
  }
  return key;
}

void Say(const std::wstring& text) {
  if (TheStore().notice) TheStore().notice(text);
}

// Reads the store from `file` into the (empty) root. Empty when the file was
// read whole (a missing file is an empty store); else what could not be
// read, for the user: the first line that could not, or why the file could
// not be read at all.
std::wstring Load(const std::wstring& file) {
  std::optional<std::string> native = NativePath(file);
  if (!native) return L"it names no file";
  if (!PathExists(file)) return L"";
  // A pipe would hold the reader until some writer came, and a device may
  // never end.
  if (!IsPlainFile(file)) return L"it is not a plain file (a folder, a pipe, a device or a socket)";
  std::ifstream in(*native, std::ios::binary);
  if (!in) return L"it cannot be read: " + DecodeUtf8(std::strerror(errno));
  int first_bad = 0;
  int bad = 0;
  int number = 0;
  Key* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::size_t pos = 1;
    bool read = false;
    if (line[0] == '[') {
      std::wstring path;
      read = Unescape(line, &pos, ']', &path) && pos == line.size() && !SplitKey(path).empty();
      current = read ? MakeKey(path) : nullptr;
    } else if (line[0] == '"' && current != nullptr) {
      std::wstring name, value;
      read = Unescape(line, &pos, '"', &name) && pos + 1 < line.size() && line[pos] == '=' &&
             line[pos + 1] == '"';
      pos += 2;
      read = read && Unescape(line, &pos, '"', &value) && pos == line.size();
      if (read) current->values[UpperAscii(name)] = {name, value};
    }
    if (!read && bad++ == 0) first_bad = number;
  }
  if (in.bad()) return L"it cannot be read: " + DecodeUtf8(std::strerror(errno));
  if (bad == 0) return L"";
  std::wstring problem = L"line " + std::to_wstring(first_bad);
  if (bad > 1) problem += L" and " + std::to_wstring(bad - 1) + (bad == 2 ? L" other" : L" others");
  return problem + L" could not be read";
}

// True when both files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0 || !S_ISREG(first.st_mode) ||
      !S_ISREG(second.st_mode) || first.st_size != second.st_size)
    return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 16), by(1 << 16);
  while (x && y) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
  }
  return x.eof() && y.eof();
}

// Keeps a file that could not be read whole beside it, as FILE.damaged (or
// FILE.damaged-2, ...), before the store is saved over it: a copy that holds
// the same bytes already is kept as it is, so one damaged file left as it is
// makes one copy however often it is read. The copy's path, or empty when
// none could be made.
std::wstring KeepDamagedCopy(const std::wstring& file) {
  const std::optional<std::string> native = NativePath(file);
  if (!native) return L"";
  for (int n = 1; n <= 100; ++n) {
    const std::wstring copy = file + L".damaged" + (n == 1 ? L"" : L"-" + std::to_wstring(n));
    // Another session reading the same file may make the same copy at the
    // same moment: its copy serves as well.
    if (!PathExists(copy) && CopyFile(file, copy, false)) return copy;
    if (!PathExists(copy)) return L"";
    const std::optional<std::string> native_copy = NativePath(copy);
    if (native_copy && SameContent(*native, *native_copy)) return copy;
  }
  return L"";
}

// What Read() found: what could not be read (empty when the file was read
// whole) and where the file as it was is kept (empty when nowhere).
struct Damage {
  std::wstring problem;
  std::wstring copy;
};

// Reads the file into the store as it is now, from an empty store. What
// cannot be read whole is kept aside as a copy before anything saves over
// it; where no copy can be made, the file is not saved over. Both are said.
Damage Read() {
  Store& store = TheStore();
  store.root = Key();
  store.not_saved_over.clear();
  const std::wstring problem = Load(store.file);
  if (problem.empty()) return {};
  const bool plain = IsPlainFile(store.file);
  const std::wstring copy = plain ? KeepDamagedCopy(store.file) : L"";
  std::wstring said = L"The registry file " + store.file + L" could not be read whole (" + problem +
                      L"); what could be read is used. ";
  if (copy.empty()) {
    store.not_saved_over = problem + (plain ? L"; no copy of it could be kept, so it is not saved over" : L"");
    said += plain ? L"No copy of it could be kept, so it is not saved over: no change to the store is kept."
                  : L"It is not saved over: no change to the store is kept.";
  } else {
    said += L"The file as it was is kept as " + copy + L".";
  }
  Say(said);
  return {problem, copy};
}

// Reads the file again when another process saved it (or it was changed
// otherwise) since this one last read or wrote it, so that what it reads and
// what it changes is the newest store.
void Refresh() {
  Store& store = TheStore();
  if (store.file.empty()) return;
  std::optional<FileStamp> stamp = GetFileStamp(NativeFile());
  if (stamp == store.seen) return;
  (void)Read();
  store.seen = stamp;
}

// After a change has waited this long for another session's lock, the wait
// is said.
constexpr int kLockNoticeMs = 1'000;
// A wait the user gave up covers the changes that follow it this closely
// (the rest of one command): they do not wait again.
constexpr auto kGiveUpCovers = std::chrono::seconds(1);

// The lock of the transaction in progress, how many are nested, and why the
// lock could not be had (empty when it is held, or no file is used); and
// when the user last gave up a wait for the lock.
struct Transaction {
  FileLock lock;
  int depth = 0;
  std::wstring failure;
  std::optional<std::chrono::steady_clock::time_point> given_up;
};

Transaction& TheTransaction() {
  static Transaction transaction;
  return transaction;
}

// Takes the file's lock and reads the newest store. While another session
// holds the lock the change waits, saying so after a moment, for as long as
// the user lets it: the user's break (Ctrl-C) gives it up, and with it the
// changes that follow straight away. Empty when the lock is held (or no
// file is used); else why not, as RegistryFailure says it. Without the lock
// nothing is saved.
std::wstring Begin(FileLock* lock) {
  Store& store = TheStore();
  if (store.file.empty()) return L"";
  const std::size_t cut = store.file.find_last_of(L"/\\");
  if (cut != std::wstring::npos && cut > 0) (void)CreateFolders(store.file.substr(0, cut));
  const std::string lock_path = NativeFile(L".lock");
  std::optional<std::chrono::steady_clock::time_point>& given_up = TheTransaction().given_up;
  const bool follows_a_give_up = given_up && std::chrono::steady_clock::now() - *given_up < kGiveUpCovers;
  bool gave_up = false;
  bool said = false;
  const bool held = lock->Acquire(lock_path, [&](int waited_ms) {
    if (follows_a_give_up || TakeBreakKey()) {
      gave_up = true;
      return false;
    }
    if (!said && waited_ms >= kLockNoticeMs) {
      said = true;
      const std::string holder = FileLockHolder(lock_path);
      Say(L"Waiting for the lock on " + store.file + L".lock, held by " +
          (holder.empty() ? std::wstring(L"another program") : DecodeUtf8(holder)) +
          L"; Ctrl-C gives up the change.");
    }
    return true;
  });
  if (gave_up) given_up = std::chrono::steady_clock::now();
  if (!held) return store.file + L".lock: " + DecodeUtf8(lock->Reason());
  Refresh();
  return L"";
}

// A change made in memory only: `why` is what RegistryFailure says.
bool NotKept(const std::wstring& what, const std::wstring& why, bool say) {
  TheStore().failure = why;
  if (say)
    Say(L"The registry file " + TheStore().file + L" was not changed: " + what + L" is not kept (" + why +
        L").");
  return false;
}

// Makes one change to the store: under the file's lock, on the newest store
// (read again when another session saved it), then saved before the lock
// is let go. `change` answers false when there is nothing to change (a key
// that does not exist); nothing is saved then. `what` names the change for
// the user ("the value ACAD of the key ...").
// Within a transaction the lock is the transaction's.
// The change stays in memory and the call answers false, with the reason
// for RegistryFailure, when the lock could not be had (said, as the user
// gave up the wait), the file is damaged and could not be kept aside, or
// the save failed.
template <typename Change>
bool Update(const std::wstring& what, Change change) {
  Store& store = TheStore();
  store.failure.clear();
  if (store.file.empty()) return change();
  FileLock lock;
  const std::wstring unlocked = TheTransaction().depth > 0 ? TheTransaction().failure : Begin(&lock);
  if (!change()) return false;
  if (!unlocked.empty()) return NotKept(what, unlocked, true);
  if (!store.not_saved_over.empty()) return NotKept(what, store.file + L": " + store.not_saved_over, false);
  return Save();
}

}  // namespace

bool UseRegistryFile(std::wstring_view path, std::wstring* damaged_copy) {
  UseMemoryRegistry();
  Store& store = TheStore();
  store.file = std::wstring(path);
  store.failure.clear();
  store.seen = GetFileStamp(NativeFile());
  const Damage damage = Read();
  if (damage.problem.empty()) return true;
  store.failure = store.file + L": " + (damage.copy.empty() ? store.not_saved_over : damage.problem);
  if (damaged_copy) *damaged_copy = damage.copy;
  return false;
}

void UseMemoryRegistry() {
  Store& store = TheStore();
  store.root = Key();
  store.file.clear();
  store.seen.reset();
  store.failure.clear();
  store.not_saved_over.clear();
  TheTransaction().given_up.reset();
}

void SetRegistryNotice(std::function<void(const std::wstring&)> notice) {
  TheStore().notice = std::move(notice);
}

std::wstring RegistryFile() { return TheStore().file; }

std::wstring RegistryFailure() { return TheStore().failure; }

std::wstring DefaultRegistryFile() {
  std::optional<std::wstring> base = GetEnvironmentVariable(L"XDG_CONFIG_HOME");
  if (!base || base->empty()) {
    std::optional<std::wstring> home = GetEnvironmentVariable(L"HOME");
    if (!home || home->empty()) return L"";
    base = *home + L"/.config";
  }
  return *base + L"/cadhost/registry";
}

RegistryTransaction::RegistryTransaction() {
  Transaction& transaction = TheTransaction();
  if (transaction.depth++ == 0) transaction.failure = Begin(&transaction.lock);
}

RegistryTransaction::~RegistryTransaction() {
  if (--TheTransaction().depth == 0) TheTransaction().lock.Release();
}

bool RegistryKeyExists(std::wstring_view key) {
  Refresh();
  return !SplitKey(key).empty() && Find(key);
}

bool CreateRegistryKey(std::wstring_view key) {
  if (SplitKey(key).empty()) return false;
  return Update(L"the new key " + std::wstring(key), [&] {
    MakeKey(key);
    return true;
  });
}

bool DeleteRegistryKey(std::wstring_view key) {
  std::vector<std::wstring> parts = SplitKey(key);
  if (parts.empty()) return false;
  const std::wstring last = parts.back();
  parts.pop_back();
  return Update(L"the deletion of the key " + std::wstring(key), [&] {
    Key* parent = &TheStore().root;
    for (const std::wstring& part : parts) {
      auto it = parent->subkeys.find(UpperAscii(part));
      if (it == parent->subkeys.end()) return false;
      parent = it->second.get();
    }
    return parent->subkeys.erase(UpperAscii(last)) != 0;
  });
}

bool CopyRegistryKey(std::wstring_view from, std::wstring_view to) {
  if (SplitKey(from).empty() || SplitKey(to).empty()) return false;
  return Update(L"the copy of the key " + std::wstring(from) + L" as " + std::wstring(to), [&] {
    const Key* source = Find(from);
    if (source == nullptr || Find(to)) return false;
    std::vector<std::wstring> parts = SplitKey(to);
    std::unique_ptr<Key> copy = source->Clone(parts.back());
    const std::wstring folded = UpperAscii(parts.back());
    parts.pop_back();
    std::wstring parent_path;
    for (const std::wstring& part : parts) parent_path += part + L"\\";
    Key* parent = MakeKey(parent_path);
    parent->subkeys[folded] = std::move(copy);
    return true;
  });
}

std::optional<std::wstring> GetRegistryString(std::wstring_view key, std::wstring_view name) {
  Refresh();
  const Key* k = SplitKey(key).empty() ? nullptr : Find(key);
  if (k == nullptr) return std::nullopt;
  auto it = k->values.find(UpperAscii(name));
  if (it == k->values.end()) return std::nullopt;
  return it->second.second;
}

bool SetRegistryString(std::wstring_view key, std::wstring_view name, std::wstring_view value) {
  if (SplitKey(key).empty()) return false;
  return Update(L"the value " + std::wstring(name) + L" of the key " + std::wstring(key), [&] {
    Key* k = Find(key);
    if (k == nullptr) return false;
    auto& entry = k->values[UpperAscii(name)];
    if (entry.first.empty()) entry.first = std::wstring(name);
    entry.second = std::wstring(value);
    return true;
  });
}

bool DeleteRegistryValue(std::wstring_view key, std::wstring_view name) {
  if (SplitKey(key).empty()) return false;
  return Update(L"the deletion of the value " + std::wstring(name) + L" of the key " + std::wstring(key), [&] {
    Key* k = Find(key);
    return k != nullptr && k->values.erase(UpperAscii(name)) != 0;
  });
}

std::vector<std::wstring> RegistrySubkeys(std::wstring_view key) {
  Refresh();
  std::vector<std::wstring> names;
  if (const Key* k = Find(key))
    for (const auto& [folded, sub] : k->subkeys) names.push_back(sub->name);
  return names;
}

std::vector<std::wstring> RegistryValueNames(std::wstring_view key) {
  Refresh();
  std::vector<std::wstring> names;
  if (const Key* k = SplitKey(key).empty() ? nullptr : Find(key))
    for (const auto& [folded, entry] : k->values) names.push_back(entry.first);
  return names;
}

}  // namespace host
