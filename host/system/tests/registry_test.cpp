#include "host/system/registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "host/system/events.h"
#include "host/system/fault.h"
#include "host/system/file_lock.h"
#include "host/system/profiles.h"
#include "host/system/tests/temp_folder_fixture.h"
#include "host/system/wide_text.h"

namespace host {
namespace {

class RegistryTest : public host::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetRegistryNotice([this](const std::wstring& text) { said_.push_back(text); });
    ASSERT_TRUE(UseRegistryFile(File()));
  }
  void TearDown() override {
    SetRegistryNotice({});
    TempFolderTest::TearDown();
  }
  std::wstring File() const { return Path("conf/registry"); }
  // True when something said so far holds `fragment`.
  bool Said(const std::wstring& fragment) const {
    for (const std::wstring& text : said_)
      if (text.find(fragment) != std::wstring::npos) return true;
    return false;
  }
  std::string SaidText() const {
    std::string all;
    for (const std::wstring& text : said_) all += EncodeUtf8(text) + "\n";
    return all;
  }
  // The names of the files in conf/.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/conf"))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Starts a program that takes the store's lock and then stops, as one
  // stopped with Ctrl-Z or hung does; answers its process id.
  pid_t StoppedLockHolder() {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      FileLock lock;
      if (!lock.Acquire(root_ + "/conf/registry.lock", [](int) { return false; })) _exit(1);
      const char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(1);
      raise(SIGSTOP);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "the holder took no lock";
    close(ready[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    return pid;
  }
  static void EndProgram(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::vector<std::wstring> said_;
  // Forgets the store and reads it back, as a new run of the program does.
  void Restart() {
    UseMemoryRegistry();
    ASSERT_TRUE(UseRegistryFile(File()));
  }
  // Runs `programs` child processes at once, each using the store from its
  // own start and doing `work(number)`; expects each to answer true.
  void RunPrograms(int programs, const std::function<bool(int)>& work) {
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) _exit(UseRegistryFile(File()) && work(p) ? 0 : 1);
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
};

TEST_F(RegistryTest, KeysAndValuesSurviveARestart) {
  const std::wstring general = L"Software\\CadHost\\Profiles\\Mine\\General";
  EXPECT_FALSE(SetRegistryString(general, L"ACAD", L"x"));  // no key yet
  ASSERT_TRUE(CreateRegistryKey(general));
  const std::wstring odd = L"C:\\a;/b/\xE9\x20AC;\"q\" 100% ]\n\t";
  ASSERT_TRUE(SetRegistryString(general, L"ACAD", odd));
  ASSERT_TRUE(SetRegistryString(general, L"Na\"me]%", L""));
  ASSERT_TRUE(CreateRegistryKey(L"Software\\Odd]Key%\\\xE9"));

  Restart();
  EXPECT_EQ(GetRegistryString(L"software\\cadhost\\PROFILES\\mine\\general", L"acad"), odd);
  EXPECT_EQ(GetRegistryString(general, L"na\"me]%"), L"");
  EXPECT_TRUE(RegistryKeyExists(L"Software\\Odd]Key%\\\xE9"));
  // Names keep the spelling they were made with.
  EXPECT_EQ(RegistrySubkeys(L"SOFTWARE\\CADHOST\\PROFILES"), std::vector<std::wstring>{L"Mine"});
  EXPECT_EQ(RegistryValueNames(general), (std::vector<std::wstring>{L"ACAD", L"Na\"me]%"}));
}

TEST_F(RegistryTest, DeleteAndCopyWholeTrees) {
  ASSERT_TRUE(CreateRegistryKey(L"A\\B\\C"));
  ASSERT_TRUE(SetRegistryString(L"A\\B\\C", L"v", L"1"));
  ASSERT_TRUE(SetRegistryString(L"A\\B", L"w", L"2"));
  ASSERT_TRUE(CopyRegistryKey(L"A\\B", L"X\\Y"));
  EXPECT_FALSE(CopyRegistryKey(L"A\\B", L"X\\Y"));  // the target exists
  EXPECT_FALSE(CopyRegistryKey(L"A\\Missing", L"X\\Z"));
  // The copy is a copy: changing it leaves the original alone.
  ASSERT_TRUE(SetRegistryString(L"X\\Y\\C", L"v", L"changed"));
  EXPECT_EQ(GetRegistryString(L"A\\B\\C", L"v"), L"1");
  EXPECT_EQ(GetRegistryString(L"X\\Y", L"w"), L"2");

  EXPECT_TRUE(DeleteRegistryValue(L"A\\B", L"W"));
  EXPECT_FALSE(DeleteRegistryValue(L"A\\B", L"w"));
  EXPECT_TRUE(DeleteRegistryKey(L"a\\b"));
  EXPECT_FALSE(RegistryKeyExists(L"A\\B\\C"));
  EXPECT_TRUE(RegistryKeyExists(L"A"));
  EXPECT_FALSE(DeleteRegistryKey(L"A\\B"));
  EXPECT_FALSE(CreateRegistryKey(L"\\\\"));
  Restart();
  EXPECT_EQ(GetRegistryString(L"X\\Y\\C", L"v"), L"changed");
  EXPECT_FALSE(RegistryKeyExists(L"A\\B"));
}

TEST_F(RegistryTest, AFailedSaveKeepsTheOldFileAndTheChangeInMemory) {
  ASSERT_TRUE(CreateRegistryKey(L"A"));
  ASSERT_TRUE(SetRegistryString(L"A", L"v", L"1"));
  const std::string before = Read("conf/registry");
  for (int succeed : {0, 1}) {  // the write, then the replacement
    SCOPED_TRACE(succeed);
    ScopedFault fault(FaultPoint::SaveFile, succeed);
    EXPECT_FALSE(SetRegistryString(L"A", L"v", L"2"));
    EXPECT_EQ(GetRegistryString(L"A", L"v"), L"2");
    EXPECT_EQ(Read("conf/registry"), before);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/conf"))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"registry", "registry.lock"}));  // no temporary file left
  }
  Restart();
  EXPECT_EQ(GetRegistryString(L"A", L"v"), L"1");
}

TEST_F(RegistryTest, ABrokenFileKeepsWhatCanBeRead) {
  UseMemoryRegistry();
  Write("broken", "; comment\n[Good\\Key]\n\"v\"=\"1\"\nnonsense\n\"bad\"=\"%{zz}\"\n[Other]\r\n\"w\"=\"2\"\r\n");
  EXPECT_FALSE(UseRegistryFile(Path("broken")));
  EXPECT_EQ(GetRegistryString(L"Good\\Key", L"v"), L"1");
  EXPECT_FALSE(GetRegistryString(L"Good\\Key", L"bad"));
  EXPECT_EQ(GetRegistryString(L"Other", L"w"), L"2");
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(CreateRegistryKey(L"K"));
  ASSERT_TRUE(SetRegistryString(L"K", L"v", L"old"));
  const std::string before = Read("conf/registry");
  // A folder where the new file would be written makes the write fail.
  std::filesystem::create_directory(root_ + "/conf/registry.new");
  EXPECT_FALSE(SetRegistryString(L"K", L"v", L"new"));
  EXPECT_EQ(Read("conf/registry"), before);
}

// A file that cannot be read whole is copied aside before the store is saved
// over it, so the user's profiles as they were are never lost.
TEST_F(RegistryTest, ADamagedFileIsKeptBesideTheStore) {
  UseMemoryRegistry();
  std::filesystem::create_directories(root_ + "/conf");
  const std::string garbage = "[Good]\n\"v\"=\"1\"\n\x01\x02 not a store \xff\n[Cut\\Ke";
  Write("conf/registry", garbage);
  std::wstring copy;
  EXPECT_FALSE(UseRegistryFile(File(), &copy));
  EXPECT_EQ(copy, File() + L".damaged");
  EXPECT_EQ(Read("conf/registry.damaged"), garbage);
  ASSERT_TRUE(SetRegistryString(L"Good", L"v", L"2"));  // the store is saved over the file
  EXPECT_EQ(Read("conf/registry.damaged"), garbage);

  // A second damaged file does not replace the first copy.
  UseMemoryRegistry();
  Write("conf/registry", "junk");
  EXPECT_FALSE(UseRegistryFile(File(), &copy));
  EXPECT_EQ(copy, File() + L".damaged-2");
  EXPECT_EQ(Read("conf/registry.damaged-2"), "junk");
  EXPECT_EQ(Read("conf/registry.damaged"), garbage);

  // A whole file, or none, makes no copy.
  copy = L"unset";
  UseMemoryRegistry();
  EXPECT_TRUE(UseRegistryFile(Path("conf/none"), &copy));
  EXPECT_EQ(copy, L"unset");
}

// Programs that change one store at the same moment, each from its own copy
// read at the start, keep every one of each other's changes; and a running
// program reads what the others saved.
TEST_F(RegistryTest, ProgramsSharingTheStoreKeepEachOthersChanges) {
  ASSERT_TRUE(CreateRegistryKey(L"Shared"));
  constexpr int kPrograms = 4;
  constexpr int kChanges = 40;
  RunPrograms(kPrograms, [&](int p) {
    bool ok = true;
    for (int i = 0; i < kChanges; ++i) {
      const std::wstring name = L"p" + std::to_wstring(p) + L"-" + std::to_wstring(i);
      ok = SetRegistryString(L"Shared", name, L"v") && ok;
      ok = CreateRegistryKey(L"Shared\\" + name) && ok;
    }
    return ok;
  });
  // Read without a restart: this program sees the others' saves.
  EXPECT_EQ(RegistryValueNames(L"Shared").size(), static_cast<std::size_t>(kPrograms * kChanges));
  EXPECT_EQ(RegistrySubkeys(L"Shared").size(), static_cast<std::size_t>(kPrograms * kChanges));
  // A change of this program keeps them too.
  ASSERT_TRUE(SetRegistryString(L"Shared", L"parent", L"v"));
  Restart();
  for (int p = 0; p < kPrograms; ++p)
    for (int i = 0; i < kChanges; ++i) {
      const std::wstring name = L"p" + std::to_wstring(p) + L"-" + std::to_wstring(i);
      EXPECT_EQ(GetRegistryString(L"Shared", name), L"v") << p << " " << i;
      EXPECT_TRUE(RegistryKeyExists(L"Shared\\" + name)) << p << " " << i;
    }
  EXPECT_EQ(GetRegistryString(L"Shared", L"parent"), L"v");
}

// A value read, changed and written back within a transaction (a support
// path with a folder added, here a count) keeps every other program's
// change: none comes between the read and the write.
TEST_F(RegistryTest, ReadAndWriteBackInATransactionLosesNoOtherProgramsChange) {
  ASSERT_TRUE(CreateRegistryKey(L"Shared"));
  ASSERT_TRUE(SetRegistryString(L"Shared", L"count", L"0"));
  constexpr int kPrograms = 4;
  constexpr int kSteps = 25;
  RunPrograms(kPrograms, [&](int) {
    bool ok = true;
    for (int i = 0; i < kSteps; ++i) {
      RegistryTransaction transaction;
      const int count = std::stoi(GetRegistryString(L"Shared", L"count").value_or(L"0"));
      RegistryTransaction nested;  // joins the outer one
      ok = SetRegistryString(L"Shared", L"count", std::to_wstring(count + 1)) && ok;
    }
    return ok;
  });
  EXPECT_EQ(GetRegistryString(L"Shared", L"count"), std::to_wstring(kPrograms * kSteps));
}

// A program that holds the lock and stops makes the others wait for as long
// as it takes: each says so, with who holds the lock, and none saves while
// it waits. Once the holder is gone every change is kept, and the file keeps
// its mode.
TEST_F(RegistryTest, AStoppedHolderOfTheLockIsWaitedForAndSaid) {
  ASSERT_TRUE(CreateRegistryKey(L"Shared"));
  ASSERT_TRUE(SetRegistryString(L"Shared", L"mine", L"v"));
  ASSERT_EQ(chmod((root_ + "/conf/registry").c_str(), 0644), 0);
  const std::string before = Read("conf/registry");
  const pid_t holder = StoppedLockHolder();

  constexpr int kPrograms = 3;
  int notices[2];
  ASSERT_EQ(pipe(notices), 0);
  std::vector<pid_t> sessions;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(notices[0]);
      SetRegistryNotice([&](const std::wstring& text) {
        const std::string line = EncodeUtf8(text) + "\n";
        if (write(notices[1], line.data(), line.size()) < 0) _exit(2);
      });
      _exit(UseRegistryFile(File()) && SetRegistryString(L"Shared", L"p" + std::to_wstring(p), L"v") ? 0 : 1);
    }
    sessions.push_back(pid);
  }
  close(notices[1]);
  std::string heard;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto waiting = [&] {
    int count = 0;
    for (std::size_t at = 0; (at = heard.find("Waiting for the lock", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  while (waiting() < kPrograms && std::chrono::steady_clock::now() < deadline) {
    pollfd p{notices[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(notices[0], buffer, sizeof buffer);
    if (n <= 0) break;
    heard.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(waiting(), kPrograms) << heard;
  EXPECT_NE(heard.find("registry.lock, held by process " + std::to_string(holder)), std::string::npos) << heard;
  // Still waiting a while later, and nothing saved meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Read("conf/registry"), before);
  for (pid_t pid : sessions) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "a session stopped waiting";
  }

  EndProgram(holder);
  for (pid_t pid : sessions) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(notices[0]);
  Restart();
  EXPECT_EQ(GetRegistryString(L"Shared", L"mine"), L"v");
  for (int p = 0; p < kPrograms; ++p) EXPECT_EQ(GetRegistryString(L"Shared", L"p" + std::to_wstring(p)), L"v") << p;
  struct stat st {};
  ASSERT_EQ(stat((root_ + "/conf/registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Where the lock cannot be had, nothing is saved: the user gave up the wait
// (Ctrl-C), or the lock file cannot be opened at all. The change stays in
// memory only, the call answers false, and what was not kept is said.
TEST_F(RegistryTest, AChangeWithoutTheLockIsNeverSaved) {
  ASSERT_TRUE(CreateRegistryKey(L"K"));
  ASSERT_TRUE(SetRegistryString(L"K", L"v", L"old"));
  // The user breaks the wait once it is said.
  SetRegistryNotice([this](const std::wstring& text) {
    said_.push_back(text);
    if (text.find(L"Waiting for the lock") != std::wstring::npos) NoteBreakKey();
  });
  struct Case {
    const char* name;
    bool in_transaction;
    bool lock_is_folder;
    const wchar_t* reason;
  };
  for (const Case& c : {Case{"a change, the wait given up", false, false, L"the wait for the lock was given up"},
                        Case{"a transaction, the wait given up", true, false, L"the wait for the lock was given up"},
                        Case{"a lock file that is a folder", false, true, L"Is a directory"}}) {
    SCOPED_TRACE(c.name);
    Restart();
    said_.clear();
    const std::string before = Read("conf/registry");
    pid_t holder = 0;
    if (c.lock_is_folder) {
      std::filesystem::remove(root_ + "/conf/registry.lock");
      std::filesystem::create_directory(root_ + "/conf/registry.lock");
    } else {
      holder = StoppedLockHolder();
    }
    auto changes = std::async(std::launch::async, [&] {
      std::vector<bool> kept;
      std::vector<std::wstring> failures;
      std::optional<RegistryTransaction> transaction;
      if (c.in_transaction) transaction.emplace();
      kept.push_back(SetRegistryString(L"K", L"v", L"new"));
      failures.push_back(RegistryFailure());
      // Without a transaction too, a change that follows at once does not
      // wait again.
      kept.push_back(CreateRegistryKey(L"K\\Sub"));
      failures.push_back(RegistryFailure());
      return std::make_pair(kept, failures);
    });
    const bool ended = changes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (holder != 0) EndProgram(holder);
    ASSERT_TRUE(ended);
    const auto [kept, failures] = changes.get();
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_FALSE(kept[i]) << i;
      EXPECT_NE(failures[i].find(File() + L".lock: "), std::wstring::npos) << EncodeUtf8(failures[i]);
      EXPECT_NE(failures[i].find(c.reason), std::wstring::npos) << EncodeUtf8(failures[i]);
    }
    EXPECT_EQ(Read("conf/registry"), before);
    EXPECT_TRUE(Said(L"the value v of the key K is not kept")) << SaidText();
    EXPECT_TRUE(Said(L"the new key K\\Sub is not kept")) << SaidText();
    const auto waits = std::count_if(said_.begin(), said_.end(), [](const std::wstring& text) {
      return text.find(L"Waiting for the lock") != std::wstring::npos;
    });
    EXPECT_EQ(waits, c.lock_is_folder ? 0 : 1) << SaidText();
    EXPECT_EQ(GetRegistryString(L"K", L"v"), L"new");  // in memory
    std::filesystem::remove_all(root_ + "/conf/registry.lock");
    ASSERT_TRUE(SetRegistryString(L"K", L"v", L"old"));
  }
}

// A damaged file of which no copy can be made (a full disk) is never saved
// over: the session works on what it could read and says that no change is
// kept, until the file is whole again.
TEST_F(RegistryTest, ADamagedFileThatCannotBeCopiedIsNotSavedOver) {
  UseMemoryRegistry();
  std::filesystem::create_directories(root_ + "/conf");
  const std::string damaged = "[Good]\n\"v\"=\"1\"\n[Cut\\Ke\n\"w\"=\"2\"\n";
  Write("conf/registry", damaged);
  std::wstring copy = L"unset";
  {
    ScopedFault full(FaultPoint::SaveFile, 0, -1, ENOSPC);
    EXPECT_FALSE(UseRegistryFile(File(), &copy));
  }
  EXPECT_EQ(copy, L"");
  EXPECT_TRUE(Said(L"(line 3 and 1 other could not be read)")) << SaidText();
  EXPECT_TRUE(Said(L"No copy of it could be kept, so it is not saved over")) << SaidText();
  EXPECT_FALSE(SetRegistryString(L"Good", L"v", L"changed"));
  EXPECT_NE(RegistryFailure().find(File() + L": line 3 and 1 other could not be read; no copy"), std::wstring::npos)
      << EncodeUtf8(RegistryFailure());
  EXPECT_FALSE(CreateRegistryKey(L"New"));
  EXPECT_EQ(GetRegistryString(L"Good", L"v"), L"changed");  // in memory
  EXPECT_EQ(Read("conf/registry"), damaged);
  EXPECT_EQ(Names(), (std::set<std::string>{"registry", "registry.lock"}));

  // Made whole again by another program: changes are kept again.
  Write("conf/registry", "[Good]\n\"v\"=\"3\"\n");
  EXPECT_TRUE(SetRegistryString(L"Good", L"w", L"4"));
  EXPECT_EQ(RegistryFailure(), L"");
  Restart();
  EXPECT_EQ(GetRegistryString(L"Good", L"v"), L"3");
  EXPECT_EQ(GetRegistryString(L"Good", L"w"), L"4");
}

// A file damaged while the program runs (edited, or written by another
// program) is read again by the rules of the start: copied aside before the
// next change saves over it, or not saved over where no copy can be made.
TEST_F(RegistryTest, AFileDamagedWhileRunningIsCopiedBeforeItIsSavedOver) {
  ASSERT_TRUE(CreateRegistryKey(L"Good"));
  ASSERT_TRUE(SetRegistryString(L"Good", L"v", L"1"));
  for (const bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "no copy can be made" : "a copy is made");
    said_.clear();
    const std::string damaged = std::string("[Good]\n\"v\"=\"1\"\nedited by hand ") + (disk_full ? "again" : "") + "\n";
    Write("conf/registry", damaged);
    std::optional<ScopedFault> full;
    if (disk_full) full.emplace(FaultPoint::SaveFile, 0, -1, ENOSPC);
    const bool kept = SetRegistryString(L"Good", L"w", L"2");
    full.reset();
    EXPECT_TRUE(Said(L"could not be read whole (line 3 could not be read)")) << SaidText();
    if (disk_full) {
      EXPECT_FALSE(kept);
      EXPECT_EQ(Read("conf/registry"), damaged);
    } else {
      EXPECT_TRUE(kept);
      EXPECT_TRUE(Said(L"kept as " + File() + L".damaged.")) << SaidText();
      EXPECT_EQ(Read("conf/registry.damaged"), damaged);
      EXPECT_NE(Read("conf/registry"), damaged);
    }
  }
}

// A damaged file that no program rewrites is copied once, however often it
// is read at a start; another damaged content gets a copy of its own.
TEST_F(RegistryTest, ADamagedFileIsCopiedOnceForOneContent) {
  UseMemoryRegistry();
  std::filesystem::create_directories(root_ + "/conf");
  const std::string first = "[A]\nbroken\n";
  const std::string second = "[A]\n\"v\"=\"1\"\n\"x\"\nbroken\n";
  struct Start {
    const std::string* content;
    const char* copy;
    const wchar_t* line;
  };
  for (const Start& start : {Start{&first, "registry.damaged", L"line 2 could not be read"},
                             Start{&first, "registry.damaged", L"line 2 could not be read"},
                             Start{&first, "registry.damaged", L"line 2 could not be read"},
                             Start{&second, "registry.damaged-2", L"line 3 and 1 other could not be read"},
                             Start{&first, "registry.damaged", L"line 2 could not be read"},
                             Start{&second, "registry.damaged-2", L"line 3 and 1 other could not be read"}}) {
    SCOPED_TRACE(start.copy);
    said_.clear();
    Write("conf/registry", *start.content);
    std::wstring copy;
    EXPECT_FALSE(UseRegistryFile(File(), &copy));
    EXPECT_EQ(copy, Path(std::string("conf/") + start.copy));
    EXPECT_TRUE(Said(start.line)) << SaidText();
    EXPECT_EQ(RegistryFailure(), File() + L": " + start.line);
    EXPECT_EQ(Read(std::string("conf/") + start.copy), *start.content);
    UseMemoryRegistry();
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"registry", "registry.damaged", "registry.damaged-2"}));
}

// A pipe as the store, or where the new store is written, is refused at once
// rather than waited on in open(); nothing is saved over it.
TEST_F(RegistryTest, APipeIsRefusedWithoutWaiting) {
  ASSERT_TRUE(CreateRegistryKey(L"K"));
  const std::string before = Read("conf/registry");
  struct Case {
    const char* pipe;
    const wchar_t* reason;
  };
  for (const Case& c : {Case{"conf/registry.new", L"it is a pipe (FIFO), not a file"},
                        Case{"conf/registry", L"not a plain file"}}) {
    SCOPED_TRACE(c.pipe);
    const std::string pipe = root_ + "/" + c.pipe;
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto change = std::async(std::launch::async, [&] {
      UseMemoryRegistry();
      const bool used = UseRegistryFile(File());
      const bool kept = SetRegistryString(L"K", L"v", L"1") || CreateRegistryKey(L"K");
      return std::make_pair(used, kept);
    });
    if (change.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the store waits on the pipe";
      // A reader and a writer that come and go let the open() return.
      for (int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK}) {
        const int fd = ::open(pipe.c_str(), flags);
        if (fd >= 0) ::close(fd);
      }
    }
    const auto [used, kept] = change.get();
    EXPECT_FALSE(kept);
    EXPECT_NE(RegistryFailure().find(c.reason), std::wstring::npos) << EncodeUtf8(RegistryFailure());
    struct stat st {};
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::filesystem::remove(pipe);
    if (std::string(c.pipe) == "conf/registry.new") {
      EXPECT_TRUE(used);
      EXPECT_EQ(Read("conf/registry"), before);
    } else {
      EXPECT_FALSE(used);
    }
  }
}

// A change the file cannot take says the file and the system's reason.
TEST_F(RegistryTest, AFailedChangeSaysTheFileAndTheReason) {
  ASSERT_TRUE(CreateRegistryKey(L"K"));
  {
    ScopedFault full(FaultPoint::SaveFile, 0, 1, ENOSPC);
    EXPECT_FALSE(SetRegistryString(L"K", L"v", L"1"));
    EXPECT_EQ(RegistryFailure(), File() + L": " + DecodeUtf8(std::strerror(ENOSPC)));
  }
  EXPECT_TRUE(SetRegistryString(L"K", L"v", L"1"));
  EXPECT_EQ(RegistryFailure(), L"");
  ASSERT_EQ(chmod((root_ + "/conf/registry").c_str(), 0444), 0);
  EXPECT_FALSE(SetRegistryString(L"K", L"v", L"2"));
  EXPECT_EQ(RegistryFailure(), File() + L": the file is read-only");
  // A device takes nothing: it is refused as the store.
  UseMemoryRegistry();
  EXPECT_FALSE(UseRegistryFile(L"/dev/null"));
  EXPECT_EQ(RegistryFailure(), L"/dev/null: it is not a plain file (a folder, a pipe, a device or a socket)");
  EXPECT_FALSE(CreateRegistryKey(L"K"));
  EXPECT_EQ(RegistryFailure(), L"/dev/null: it is not a plain file (a folder, a pipe, a device or a socket)");
}

class ProfilesTest : public RegistryTest {};

TEST_F(ProfilesTest, AStoreWithoutProfilesGetsTheDefault) {
  EXPECT_EQ(CurrentProfileName(), kDefaultProfileName);
  EXPECT_EQ(ProfileNames(), std::vector<std::wstring>{kDefaultProfileName});
  EXPECT_TRUE(RegistryKeyExists(ProfileKey(kDefaultProfileName) + L"\\General"));
}

TEST_F(ProfilesTest, TheTemporaryProfileRoundTrip) {
  ASSERT_TRUE(SetProfileSupportPath(L"Default", L"/a;/prog;/b"));
  // The registry key text: the root's name and a backslash (18 characters),
  // then the key under the user's root.
  std::optional<std::wstring> key = ProfileRegistryKey(L"default");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->substr(0, 18), L"HKEY_CURRENT_USER\\");
  const std::wstring general = key->substr(18) + L"\\General";
  EXPECT_EQ(GetRegistryString(general, L"ACAD"), L"/a;/prog;/b");

  std::vector<std::wstring> made_current;
  const int id = AddProfileListener([&](const std::wstring& name) { made_current.push_back(name); });
  EXPECT_FALSE(DeleteProfile(L"TMP"));  // none yet
  ASSERT_TRUE(CopyProfile(L"Default", L"TMP", L"Temporary profile delete if found"));
  EXPECT_FALSE(CopyProfile(L"Default", L"tmp", L"again"));
  ASSERT_TRUE(MakeProfileCurrent(L"TMP"));
  EXPECT_EQ(CurrentProfileName(), L"TMP");
  ASSERT_TRUE(SetRegistryString(general, L"ACAD", L"/local;/a;/b;"));
  ASSERT_TRUE(MakeProfileCurrent(L"DEFAULT"));
  EXPECT_TRUE(DeleteProfile(L"TMP"));
  RemoveProfileListener(id);
  EXPECT_EQ(made_current, (std::vector<std::wstring>{L"TMP", L"Default"}));

  Restart();
  EXPECT_EQ(CurrentProfileName(), L"Default");
  EXPECT_EQ(ProfileSupportPath(L"Default"), L"/local;/a;/b;");
  EXPECT_FALSE(ProfileExists(L"TMP"));
}

TEST_F(ProfilesTest, Refusals) {
  EXPECT_FALSE(DeleteProfile(CurrentProfileName()));  // the current one stays
  EXPECT_FALSE(MakeProfileCurrent(L"Nobody"));
  EXPECT_FALSE(ProfileRegistryKey(L"Nobody"));
  EXPECT_FALSE(CopyProfile(L"Nobody", L"X", L""));
  EXPECT_FALSE(CopyProfile(L"Default", L"a\\b", L""));
  EXPECT_FALSE(CopyProfile(L"Default", L"", L""));
  EXPECT_EQ(ProfileSupportPath(L"Nobody"), L"");
  // A current-profile mark naming a deleted profile falls back to one that exists.
  ASSERT_TRUE(CopyProfile(L"Default", L"Other", L""));
  ASSERT_TRUE(SetRegistryString(kProfilesKey, L"CurrentProfile", L"Gone"));
  EXPECT_EQ(CurrentProfileName(), L"Default");
}

}  // namespace
}  // namespace host
