// A first start of cadhost with Stelling, ended by SIGKILL at each step of
// the support folder set-up, and the start after it. The program stops
// itself at the chosen save (CADHOST_STOP_AT, host/system/fault.h), so that
// every step is hit whatever the machine's speed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "startup/profile_switch.h"
#include "startup/tests/product_fixture.h"

namespace startup_test {
namespace {

std::string StellingPath() {
  const std::string all = DELIVERABLE_PATHS;
  const std::string name = "/Stelling.so";
  for (std::size_t start = 0;;) {
    const std::size_t end = all.find(':', start);
    const std::string path = all.substr(start, end - start);
    if (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) return path;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

enum class Ended { kExited, kStopped, kTimedOut };

class KilledFirstStartTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    stelling_ = StellingPath();
    Put("script.txt", "");
  }

  // A first start's world: the user's profile current, naming the program
  // folder and its support folder, and no local support folder yet.
  void FreshUser() {
    fs::remove_all(Path("appdata"));
    fs::remove(Path("registry"));
    Dir("appdata");
    Dir("home");
    ResetHost();
    ASSERT_TRUE(host::UseRegistryFile(Wide(Path("registry"))));
    ASSERT_TRUE(host::SetProfileSupportPath(L"Default", Wide(Program() + ";" + ProgramSupport())));
    ResetHost();
  }

  // Starts cadhost with Stelling on the store "registry" and waits until it
  // ends, or stops itself at the `stopAt`-th save of a file (0: never).
  Ended Cadhost(int stopAt) {
    const std::string cadhost = CADHOST_PATH;
    const std::string folder = Path("");
    const std::string home = Path("home");
    const std::string appdata = Path("appdata");
    const std::string stop = "SaveFile:" + std::to_string(stopAt);
    pid_ = ::fork();
    if (pid_ < 0) return Ended::kTimedOut;
    if (pid_ == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      if (::chdir(folder.c_str()) != 0 || in < 0) ::_exit(127);
      const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("APPDATA", appdata.c_str(), 1);
      ::unsetenv("VMRINI");
      ::unsetenv("LARINI");
      ::unsetenv("XDG_CONFIG_HOME");
      if (stopAt > 0)
        ::setenv("CADHOST_STOP_AT", stop.c_str(), 1);
      else
        ::unsetenv("CADHOST_STOP_AT");
      ::execl(cadhost.c_str(), cadhost.c_str(), "--registry", "registry", "--addin", stelling_.c_str(), "script.txt",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
      if (done == pid_ && WIFSTOPPED(status)) return Ended::kStopped;
      if (done == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return Ended::kExited;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return Ended::kTimedOut;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void Kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  std::string Output() const { return ReadFile(Path("out.txt")); }

  std::string stelling_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// Killed at any save of its first start, cadhost's next start ends with the
// user's profile current, the temporary profile gone and the set-up done:
// every support file in the local folder, the marker, the local folder
// first on the support path.
TEST_F(KilledFirstStartTest, TheNextStartFinishesTheSetUpWithTheUsersProfile) {
  ASSERT_FALSE(stelling_.empty());
  int killedWhileTemporary = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at save " + std::to_string(n));
    FreshUser();
    const Ended first = Cadhost(n);
    ASSERT_NE(first, Ended::kTimedOut) << Output();
    if (first == Ended::kExited) {
      ASSERT_EQ(exitCode_, 0) << Output();
      break;
    }
    const bool temporary =
        ReadFile(Path("registry")).find("\"CurrentProfile\"=\"LWH_TMP_PROFILE\"") != std::string::npos;
    if (temporary) ++killedWhileTemporary;
    Kill();

    ASSERT_EQ(Cadhost(0), Ended::kExited);
    const std::string out = Output();
    EXPECT_EQ(exitCode_, 0) << out;
    EXPECT_EQ(out.find("Warning:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Problems with user support folder adjustment"), std::string::npos) << out;
    if (temporary) ExpectInOrder(out, {"profile Default is current again.\nChecking Orvane user support folder..."});

    ResetHost();
    ASSERT_TRUE(host::UseRegistryFile(Wide(Path("registry"))));
    EXPECT_EQ(host::CurrentProfileName(), L"Default");
    EXPECT_FALSE(host::ProfileExists(kTempProfileName));
    EXPECT_EQ(Narrow(host::ProfileSupportPath(L"Default")), Local() + ";" + Program() + ";");
    ResetHost();
    for (const auto& entry : fs::directory_iterator(ProgramSupport())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadFile(Local() + name), ReadFile(entry.path())) << name;
    }
    EXPECT_TRUE(fs::exists(Local() + "is_local_support_dir.txt"));
    ASSERT_LT(n, 300);
  }
  // The steps that left the user without a profile of their own were hit.
  EXPECT_GT(killedWhileTemporary, 0);
}

}  // namespace
}  // namespace startup_test
