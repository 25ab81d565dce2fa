/*
 * Checks process starts, shell opens and process identities. StartProcess and the shell calls are
 * checked through Shown(), which keeps each request under a kind such as "process" or
 * "shell_open". ProcessEnded is tested on this process, on a forked Child, and on identities with
 * one field changed at a time. Child forks a copy of the test that sends its ProcessIdentity
 * through a pipe. The parent can then read the identity of a live process it controls, kill it and
 * reap it.
 */
#include "host/system/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "host/system/tests/temp_folder_fixture.h"
#include "host/system/user_actions.h"
#include "host/system/wide_text.h"

namespace host {
namespace {

using ProcessTest = host::testing::TempFolderTest;

TEST_F(ProcessTest, StartsAndShellOpensAreRecorded) {
  Write("help.chm", "");
  // The recorded text joins the program name and its arguments with a space, as the Shown() check
  // below expects.
  EXPECT_TRUE(StartProcess(L"hh", {L"-mapid 1040600 " + Path("help.chm")}));
  // An empty program name is refused.
  EXPECT_FALSE(StartProcess(L"", {}));
  EXPECT_TRUE(ShellOpen(Path("help.chm")));
  // A missing file cannot be opened and is refused.
  EXPECT_FALSE(ShellOpen(Path("missing.chm")));
  EXPECT_TRUE(ShellShowInFolder(Path("help.chm")));
  EXPECT_EQ(Shown().TextsOf("process"), std::vector<std::wstring>{L"hh -mapid 1040600 " + Path("help.chm")});
  EXPECT_EQ(Shown().TextsOf("shell_open"), std::vector<std::wstring>{Path("help.chm")});
  EXPECT_EQ(Shown().TextsOf("shell_select"), std::vector<std::wstring>{Path("help.chm")});
}

// A child that tells its identity through a pipe and waits to be killed.
class Child {
 public:
  // If pipe fails, pid_ stays -1, the read loop is skipped and identity_ stays empty, which the
  // field-count checks in the test then catch.
  Child() {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipe_ends[0]);
      // Only the forked child runs this branch. It sends its identity ended by a newline, and
      // exits with 1 if the write is short.
      const std::string text = EncodeUtf8(ProcessIdentity()) + "\n";
      if (::write(pipe_ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
      // The child sleeps here until Kill sends SIGKILL.
      for (;;) ::pause();
    }
    ::close(pipe_ends[1]);
    // The parent reads one byte at a time up to the newline, so the constructor returns only after
    // the child has written.
    char c;
    std::string text;
    while (pid_ > 0 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n') text += c;
    ::close(pipe_ends[0]);
    identity_ = DecodeUtf8(text);
  }
  // Kill then Reap, so no child is left running or as a zombie after a test. Calls after a Reap do
  // nothing, because pid_ is then -1.
  ~Child() {
    Kill();
    Reap();
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  void Reap() {
    int status = 0;
    // Blocks until the child has ended. pid_ is then reset, so later calls skip it.
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  const std::wstring& Identity() const { return identity_; }

 private:
  pid_t pid_ = -1;
  std::wstring identity_;
};

// Splits on whitespace. The test expects four fields, with the process id first.
std::vector<std::wstring> Fields(const std::wstring& identity) {
  std::wistringstream in(identity);
  std::vector<std::wstring> fields;
  for (std::wstring field; in >> field;) fields.push_back(field);
  return fields;
}

std::wstring Join(const std::vector<std::wstring>& fields) {
  std::wstring text;
  // Rebuilds the single-space form that Fields splits, so an identity can be remade with one field
  // changed.
  for (const std::wstring& field : fields) text += (text.empty() ? L"" : L" ") + field;
  return text;
}

TEST(ProcessEnded, OnlyAProcessSurelyGoneHasEnded) {
  const std::wstring self = ProcessIdentity();
  const std::vector<std::wstring> fields = Fields(self);
  ASSERT_EQ(fields.size(), 4u) << self;
  EXPECT_EQ(fields[0], std::to_wstring(::getpid()));
  // This process is running, and its identity is the same on every call.
  EXPECT_FALSE(ProcessEnded(self));
  EXPECT_EQ(ProcessIdentity(), self);

  Child child;
  ASSERT_EQ(Fields(child.Identity()).size(), 4u);
  EXPECT_NE(child.Identity(), self);
  EXPECT_FALSE(ProcessEnded(child.Identity()));
  child.Kill();
  // Killed but not yet waited for: a zombie, ended all the same.
  for (int i = 0; i < 1000 && !ProcessEnded(child.Identity()); ++i) ::usleep(1000);
  // The loop above retries up to 1000 times, 1 ms apart, since the kill takes effect
  // asynchronously.
  EXPECT_TRUE(ProcessEnded(child.Identity()));
  const std::wstring gone = child.Identity();
  child.Reap();
  // After waitpid the id may be reused, yet the stored identity still counts as ended.
  EXPECT_TRUE(ProcessEnded(gone));

  // Copies this process's fields and replaces one, so each case differs from a live identity in a
  // single field.
  auto with = [&](std::size_t field, const std::wstring& value) {
    std::vector<std::wstring> changed = fields;
    changed[field] = value;
    return Join(changed);
  };
  // Only identities that surely name a gone process answer true. An unknown start time or host, or
  // any malformed identity, answers false.
  struct Case {
    const char* what;
    std::wstring identity;
    bool ended;
  } cases[] = {
      {"this process's id, started at another time: the id was used again", with(1, fields[1] + L"0"), true},
      {"a start time not known: the id alone decides", with(1, L"-"), false},
      {"a boot of this host before this one", with(2, L"00000000-0000-0000-0000-000000000000"), true},
      {"a process of another host may run", with(3, L"another-host.example"), false},
      {"nor is anything known of an unknown host", with(3, L"-"), false},
      {"no process id 0", with(0, L"0"), false},
      {"a negative id names no process", with(0, L"-1"), false},
      {"an id that is no number", with(0, L"12a"), false},
      {"an id too long", with(0, L"1234567890123"), false},
      {"a field missing", Join({fields[0], fields[1], fields[2]}), false},
      {"a field too many", self + L" more", false},
      {"empty", L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The identity is narrowed unit by unit only to show it in the failure message.
    EXPECT_EQ(ProcessEnded(c.identity), c.ended) << std::string(c.identity.begin(), c.identity.end());
  }
}

}  // namespace
}  // namespace host
