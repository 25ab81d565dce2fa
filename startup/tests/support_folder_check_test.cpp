// The support folder check of each drawing load: first set-up, version
// updates, trusted paths, and every way a set-up can fail.
#include "startup/support_folder_check.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>

#include "host/system/process.h"

#include "startup/profile_switch.h"
#include "startup/trusted_paths.h"
#include "startup/tests/product_fixture.h"

namespace startup_test {
namespace {

// Fixture for the support folder check; its helpers build a first load's starting state and the
// support path a finished set-up should leave.
class SupportFolderCheckTest : public ProductTest {
 protected:
  // Support path text a successful set-up leaves: the local support folder first, then the program
  // folder, each followed by ';'. The program support folder that FreshUser puts on the path no
  // longer appears.
  std::string NewPath() { return Local() + ";" + Program() + ";"; }
  // A clean host and no local support folder: the first load of a user
  // whose profile names the program folder and its support folder.
  void FreshUser() {
    // Starts from an empty application-data folder, so no local support folder exists and the
    // set-up has to create it.
    fs::remove_all(Path("appdata"));
    Dir("appdata");
    ResetHost();
    // APPDATA points into the test tree, so the local support folder (Local()) is made under
    // appdata; VMRINI and LARINI are hidden so the check runs without them.
    host::SetEnvironmentOverride(L"APPDATA", Wide(Path("appdata")));
    host::HideEnvironmentVariable(L"VMRINI");
    host::HideEnvironmentVariable(L"LARINI");
    // The user's path before the first load: the program folder, then the program support folder.
    host::SetSupportPathText(Wide(Program() + ";" + ProgramSupport()));
  }
  // After any check the user's profile has to be current and the temporary profile has to be gone.
  void ExpectUserProfileCurrent() {
    EXPECT_EQ(host::CurrentProfileName(), L"Default");
    EXPECT_FALSE(host::ProfileExists(kTempProfileName));
  }
};

// Runs the check twice. The first run copies the support files, writes the marker, rewrites the
// support path, adds trusted paths and returns true. The second run finds all in place and returns
// false.
TEST_F(SupportFolderCheckTest, FirstLoadSetsUpTheLocalFolderFirstOnTheSupportPath) {
  // A temporary profile left over by an earlier run goes too.
  ASSERT_TRUE(host::CopyProfile(L"Default", kTempProfileName, L"left over"));
  // True means the folder was adjusted in this run; ExpectUserProfileCurrent below confirms the
  // leftover profile was removed.
  EXPECT_TRUE(RunSupportFolderCheck());
  // Each copied file has to match its program support original exactly.
  for (const char* name : {"lwh_gml.dat", "derivavi.dwg", "duzizov.dcl", "keep.ini", "file5.txt"})
    EXPECT_EQ(ReadFile(Local() + name), ReadFile(ProgramSupport() + "/" + name)) << name;
  // The marker file holds the local folder path, a blank line and a fixed note.
  EXPECT_EQ(ReadFile(Local() + "is_local_support_dir.txt"),
            Local() + "\n\nThis folder is used by Orvane as local support folder.");
  EXPECT_EQ(SupportPathText(), NewPath());
  ExpectUserProfileCurrent();
  // Trusted paths get the local folder and the program folder with a trailing '/'. No settings
  // folder appears here, unlike TrustedPathsTest, where LARINI names one.
  EXPECT_EQ(TrustedPaths(), Local() + ";" + Program() + "/;");
  ExpectInOrder(CommandLine(), {"Checking Orvane user support folder... Needs adjustment....",
                                "Start copying Orvane support files", "12 files copied.",
                                "Orvane user support folder adjusted OK.", "Orvane paths added to trusted paths."});
  // A first set-up shows exactly one alert, telling the user to load the menu.
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Narrow(Alerts()[0]),
            "Orvane Support files copied to " + Local() +
                " during final setup.\n\nNow please use \"menuload <Enter>\" command on AutoCAD's command prompt to "
                "load Orvane menu. At \"File name\" field type \"Orvane.mnu\" and click the \"Load\" button.");

  // The next load finds everything in place and changes nothing.
  host::ClearCommandLine();
  // Command line and shown alerts are cleared so that the second run's output is checked alone.
  host::Shown().Clear();
  // False: nothing needed adjusting, and neither the path nor the trusted paths change.
  EXPECT_FALSE(RunSupportFolderCheck());
  EXPECT_EQ(CommandLine(), "\nChecking Orvane user support folder... It's OK, checking version... OK too.");
  EXPECT_EQ(SupportPathText(), NewPath());
  EXPECT_EQ(TrustedPaths(), Local() + ";" + Program() + "/;");
  EXPECT_TRUE(Alerts().empty());
}

// A higher program version updates every local file except those named in protected_files.txt. An
// update that fails for some files is retried at each check until it succeeds.
TEST_F(SupportFolderCheckTest, ANewerProgramVersionUpdatesAllButProtectedFiles) {
  // The menu exists before the first set-up, so changing it below makes the update report a new
  // menu.
  Put("product/support/orvane.mnu", "menu 1\n");
  ASSERT_TRUE(RunSupportFolderCheck());
  // Put takes a path under the test root, so the root prefix is cut from Local(); keep.ini stands
  // for a file the user changed.
  Put(Local().substr(Path("").size()) + "keep.ini", "the user's settings\r\n");
  // Program version 3.25 becomes 3.26, which makes the next check update.
  Put("product/support/lwh_gml.ver", "3.26\n");
  Put("product/support/file0.txt", "v2\n");
  Put("product/support/orvane.mnu", "menu 2, longer\n");
  ResetProtectedFiles();  // a new session
  host::ClearCommandLine();
  host::Shown().Clear();

  // The update run returns false, unlike the first set-up.
  EXPECT_FALSE(RunSupportFolderCheck());
  // keep.ini is listed as protected, so the user's copy survives, while file0.txt and the version
  // file are overwritten.
  EXPECT_EQ(ReadFile(Local() + "keep.ini"), "the user's settings\r\n");
  EXPECT_EQ(ReadFile(Local() + "file0.txt"), "v2\n");
  EXPECT_EQ(ReadFile(Local() + "lwh_gml.ver"), "3.26\n");
  ExpectInOrder(CommandLine(),
                {" It's OK, checking version... update required.", "Start updating Orvane support files",
                 "Found 1 files in \"protected_files.txt\" - those files will not be overwritten.",
                 "12 files updated.", "Support files updated from v.3.2500 to v.3.2600."});
  // Two alerts: the update note and, because orvane.mnu changed, the request to reload the menu.
  ASSERT_EQ(Alerts().size(), 2u);
  EXPECT_EQ(Alerts()[0], L"Orvane Updated.");
  EXPECT_EQ(Alerts()[1],
            L"Orvane Support files updated from v.3.2500 to v.3.2600\n\nA new Orvane Menu was also installed, "
            L"please run \"MENULOAD\" command\nand reload Orvane menu.");

  host::ClearCommandLine();
  EXPECT_FALSE(RunSupportFolderCheck());
  EXPECT_EQ(CommandLine(), "\nChecking Orvane user support folder... It's OK, checking version... OK too.");

  // An update that fails part-way says so and is tried again at the next load.
  Put("product/support/lwh_gml.ver", "3.27\n");
  Put("product/support/file1.txt", "v3\n");
  // file4.txt in the local folder is swapped for a folder of that name so that its copy fails.
  fs::remove(Local() + "file4.txt");
  Dir(Local().substr(Path("").size()) + "file4.txt");
  host::ClearCommandLine();
  host::Shown().Clear();
  RunSupportFolderCheck();
  ExpectInOrder(CommandLine(), {"update required.", "Warning: 1 Orvane support file could not be updated, the "
                                                    "update will be tried again.\n" +
                                                        Local() + "file4.txt: it is a folder\n"});
  // A partial update prints no success line and keeps the local version at 3.26, so the next check
  // still sees an update is due. Files that could be copied, such as file1.txt, are updated all
  // the same.
  EXPECT_EQ(CommandLine().find("Support files updated"), std::string::npos);
  EXPECT_EQ(ReadFile(Local() + "file1.txt"), "v3\n");
  EXPECT_EQ(ReadFile(Local() + "lwh_gml.ver"), "3.26\n");
  // A failed update shows no alerts.
  EXPECT_TRUE(Alerts().empty());
  // Two failed copies: two files said.
  fs::remove(Local() + "file5.txt");
  Dir(Local().substr(Path("").size()) + "file5.txt");
  host::ClearCommandLine();
  RunSupportFolderCheck();
  // Each failed file gets its own line after the count, and the count takes the plural form.
  ExpectInOrder(CommandLine(), {"Warning: 2 Orvane support files could not be updated, the update will be tried "
                                "again.\n" + Local() + "file4.txt: it is a folder\n" + Local() +
                                "file5.txt: it is a folder\n"});
  // With both blocking folders gone the retry finishes and reports 3.26 to 3.27.
  fs::remove(Local() + "file4.txt");
  fs::remove(Local() + "file5.txt");
  host::ClearCommandLine();
  RunSupportFolderCheck();
  ExpectInOrder(CommandLine(), {"update required.", "Support files updated from v.3.2600 to v.3.2700."});
}

// ReadSupportVersion gives -1 for no file or an empty file. It skips leading blanks and ignores
// anything after the number, the second line included, and gives 0 for text without a number.
TEST_F(SupportFolderCheckTest, VersionFiles) {
  struct Case {
    const char* text;  // nullptr: no file
    double version;
  } cases[] = {{nullptr, -1.0}, {"", -1.0}, {"3.25\n", 3.25}, {"  4.5 beta\r\n2\n", 4.5}, {"damaged", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    // Each case starts without the file; the nullptr case stays that way.
    fs::remove(Path("v.ver"));
    if (c.text) Put("v.ver", c.text);
    EXPECT_EQ(ReadSupportVersion(Wide(Path("v.ver"))), c.version);
  }

  // A local version file without a line asks for an update; without the
  // program's version file the check is inconclusive and copies nothing.
  ASSERT_TRUE(RunSupportFolderCheck());
  // An empty local version file reads as -1, lower than any program version, so an update is due.
  Put(Local().substr(Path("").size()) + "lwh_gml.ver", "");
  Put("product/support/file0.txt", "v2\n");
  host::ClearCommandLine();
  // With the program version file moved away the check cannot compare: it reports the result as
  // inconclusive and still ends with OK too.
  fs::rename(Path("product/support/lwh_gml.ver"), Path("product/lwh_gml.ver.away"));
  RunSupportFolderCheck();
  EXPECT_EQ(CommandLine(), "\nChecking Orvane user support folder... It's OK, checking version...\nVersion check was "
                           "inconclusive: File " + ProgramSupport() + "/lwh_gml.ver was not found.\n OK too.");
  // Without product/corvex2.dcl the program folder itself is not found, and the check is again
  // inconclusive.
  fs::remove(Path("product/corvex2.dcl"));
  host::ClearCommandLine();
  RunSupportFolderCheck();
  ExpectInOrder(CommandLine(), {"Version check was inconclusive: LWH program folder not found.\n OK too."});
  // Neither inconclusive run copied anything: file0.txt keeps the v1 the first set-up gave it.
  EXPECT_EQ(ReadFile(Local() + "file0.txt"), "v1\n");

  // With both files restored, the update runs from -1, printed as -1.0000, to 3.25.
  Put("product/corvex2.dcl", "");
  fs::rename(Path("product/lwh_gml.ver.away"), Path("product/support/lwh_gml.ver"));
  host::ClearCommandLine();
  RunSupportFolderCheck();
  ExpectInOrder(CommandLine(), {"update required.", "Support files updated from v.-1.0000 to v.3.2500."});
  EXPECT_EQ(ReadFile(Local() + "file0.txt"), "v2\n");
}

// With only the program folder on the support path there is no user support folder to check. Only
// the first line is printed, false is returned and nothing is made under appdata.
TEST_F(SupportFolderCheckTest, WithoutAUserSupportFolderOnlyTheTrustedPathsAreLookedAt) {
  host::SetSupportPathText(Wide(Program()));
  EXPECT_FALSE(RunSupportFolderCheck());
  EXPECT_EQ(CommandLine(), "\nChecking Orvane user support folder...");
  EXPECT_FALSE(fs::exists(Path("appdata/LarchWOOD-HILL")));
}

// Each failed set-up prints its warning, never the success line, and leaves
// the user's profile current with its support path as it was.
TEST_F(SupportFolderCheckTest, AFailedSetUpLeavesTheProfileAsItWas) {
  // Each case breaks one step of a fresh set-up through arrange and names the warning that has to
  // be printed.
  struct Case {
    const char* what;
    std::function<void(SupportFolderCheckTest*)> arrange;
    std::string warning;
  } cases[] = {
      {"no profile name", [](auto*) { host::FailSystemVariable(L"CPROFILE", host::SysVarOp::kGet, 0, 1); },
       "Warning: (1) Could not figure the current AutoCAD profile name....."},
      {"no program entry on the path",
       [](auto* t) {
         // A derivavi.dwg in another folder while the program support folder is off the path: the
         // warning reports 2 paths and Orvane index -1.
         t->Put("other/derivavi.dwg", "");
         host::SetSupportPathText(Wide(t->Program() + ";" + t->Path("other")));
       },
       "Warning: (4) Could not find Orvane paths (2) paths found, Orvane = -1\n"},
      {"no application-data folder", [](auto*) { host::HideEnvironmentVariable(L"APPDATA"); },
       "Warning: (5) Could not find Windows appdata variable....."},
      // A failed copy names the file and says why.
      {"a file where a folder should be", [](auto* t) { t->Put("appdata/LarchWOOD-HILL", "x"); },
       "Warning: (6) Could not find copy Orvane support files.....\n" + Path("appdata/LarchWOOD-HILL") + ": " +
           std::strerror(EEXIST) + " Problems"},
      {"a file that cannot be copied",
       [](auto* t) { t->Dir("appdata/LarchWOOD-HILL/Orvane/3.25/support/file2.txt"); },
       "Warning: (6) Could not find copy Orvane support files.....\n" + Local() + "file2.txt: it is a folder Problems"},
      {"the marker cannot be written",
       [](auto* t) { t->Dir("appdata/LarchWOOD-HILL/Orvane/3.25/support/is_local_support_dir.txt"); },
       "Warning: (7) Could not create is_local_support_dir.txt....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the folder the second case makes so that it does not carry into later cases.
    fs::remove_all(Path("other"));
    FreshUser();
    c.arrange(this);
    // Path text from before the check, which a failure has to leave untouched.
    const std::string before = SupportPathText();

    EXPECT_FALSE(RunSupportFolderCheck());
    if (!c.warning.empty()) ExpectInOrder(CommandLine(), {c.warning});
    // Every failure ends with the same problems line and never with the success line.
    ExpectInOrder(CommandLine(), {" Problems with user support folder adjustment.\n"});
    EXPECT_EQ(CommandLine().find("adjusted OK"), std::string::npos);
    EXPECT_EQ(host::CurrentProfileName(), L"Default");
    EXPECT_EQ(SupportPathText(), before);
    // No trusted paths are added after a failed set-up.
    EXPECT_EQ(TrustedPaths(), "");
    EXPECT_TRUE(Alerts().empty());
    EXPECT_FALSE(host::ProfileExists(kTempProfileName));
  }
}

// Every write of the registry store and every file copy fails in turn; the
// warnings that a failed switch or copy gives name the file and say why.
TEST_F(SupportFolderCheckTest, AFailureAtAnyStepOfTheSetUpIsReported) {
  // File that holds the registry store in this test, so store writes go through SaveFile, where a
  // fault can be armed.
  const std::wstring registry = Wide(Path("registry"));
  // Failed writes are expected to report EIO's text after the file name.
  const std::string why = std::string(": ") + std::strerror(EIO);
  int switchFailures = 0;
  int copyFailures = 0;
  // Each pass arms a SaveFile fault at a later point, given by n. The first pass in which no fault
  // fired is the clean run that ends the loop.
  for (int n = 0;; ++n) {
    SCOPED_TRACE(n);
    // Each pass rebuilds the host, the registry file and the appdata folder so that every pass
    // starts alike.
    ResetHost();
    fs::remove(Path("registry"));
    fs::remove_all(Path("appdata"));
    ASSERT_TRUE(host::UseRegistryFile(registry));
    host::SetEnvironmentOverride(L"APPDATA", Wide(Dir("appdata")));
    host::HideEnvironmentVariable(L"VMRINI");
    host::HideEnvironmentVariable(L"LARINI");
    const std::string before = Program() + ";" + ProgramSupport();
    host::SetSupportPathText(Wide(before));
    (void)host::CurrentProfileName();

    // The fault is armed only around the check and disarmed before the results are inspected.
    host::ArmFault(host::FaultPoint::SaveFile, n, 1);
    const bool adjusted = RunSupportFolderCheck();
    const int fired = host::FaultsFired(host::FaultPoint::SaveFile);
    host::DisarmAllFaults();

    // Whatever step failed, the user's profile has to be current again and the temporary profile
    // gone.
    ExpectUserProfileCurrent();
    if (adjusted) {
      EXPECT_EQ(SupportPathText(), NewPath());
      ExpectInOrder(CommandLine(), {"adjusted OK"});
    } else {
      ExpectInOrder(CommandLine(), {"Warning: (", " Problems with user support folder adjustment."});
      EXPECT_EQ(CommandLine().find("adjusted OK"), std::string::npos);
      // Unless the warning is (10), a failed set-up leaves the support path as it was; after a
      // (10) warning the path is not checked.
      if (CommandLine().find("(10)") == std::string::npos) {
        EXPECT_EQ(SupportPathText(), before);
      }
    }
    // Counts runs where the profile switch failed; its warning has to name the registry file and
    // the EIO text.
    if (CommandLine().find("(8)") != std::string::npos) {
      ++switchFailures;
      ExpectInOrder(CommandLine(), {"Warning: (8) Could not switch to a temporary AutoCAD profile.....\n" +
                                    Path("registry") + why + " Problems"});
    }
    // Counts runs where a copy failed; its warning names a file under the local folder, then the
    // EIO text.
    if (CommandLine().find("(6)") != std::string::npos) {
      ++copyFailures;
      ExpectInOrder(CommandLine(), {"Warning: (6) Could not find copy Orvane support files.....\n" + Local(),
                                    why + " Problems"});
    }
    // No fault fired: the set-up made fewer writes than n reached, so this run has to succeed, and
    // it ends the loop.
    if (fired == 0) {
      EXPECT_TRUE(adjusted);
      break;
    }
    // Bounds the loop should the faults keep firing.
    ASSERT_LT(n, 500);
  }
  // Both kinds of failure have to have been hit at some n.
  EXPECT_GT(switchFailures, 0);
  EXPECT_GT(copyFailures, 0);
}

// A second session loading a drawing at the same moment switches to its own
// temporary profile just after this one made the user's profile current
// again: this session's set-up is no failure, it leaves the other's
// temporary profile alone, and the store ends as one set-up alone leaves it.
TEST_F(SupportFolderCheckTest, AnotherSessionsSwitchAtTheSameMomentIsNoFailure) {
  // The listener sees every profile made current. The first time Default becomes current again, it
  // starts the other session's switch to its own temporary profile.
  std::unique_ptr<ProfileSwitch> other;
  const int id = host::AddProfileListener([&](const std::wstring& name) {
    if (other || name != L"Default") return;
    other = std::make_unique<ProfileSwitch>(L"Default");
    std::wstring key;
    EXPECT_TRUE(other->SwitchToTempProfile(&key));
  });
  // The listener runs during the check's own switch back to Default.
  const bool adjusted = RunSupportFolderCheck();
  host::RemoveProfileListener(id);
  EXPECT_TRUE(adjusted);
  // No (10) warning may appear.
  EXPECT_EQ(CommandLine().find("(10)"), std::string::npos) << CommandLine();
  ExpectInOrder(CommandLine(), {"Orvane user support folder adjusted OK."});
  ASSERT_TRUE(other);
  EXPECT_EQ(host::CurrentProfileName(), kTempProfileName);  // the other session's, until it is done

  // Once the other session restores, the user's profile is current, its temporary profile is gone
  // and the path is as one set-up leaves it.
  EXPECT_TRUE(other->Restore());
  ExpectUserProfileCurrent();
  EXPECT_EQ(SupportPathText(), NewPath());
}

// The identity of a process of this host and boot: pid 1, which runs, or
// a child that has ended.
std::wstring IdentityOf(pid_t pid) {
  // host::ProcessIdentity of this process is read as four whitespace-separated words: id, start,
  // boot and host name.
  std::wistringstream self(host::ProcessIdentity());
  std::wstring id, start, boot, hostName;
  self >> id >> start >> boot >> hostName;
  // The given pid with '-' in place of a start, followed by this process's boot and host words.
  return std::to_wstring(pid) + L" - " + boot + L" " + hostName;
}

// Identity of a child that has already exited: it is forked, exits at once, and is reaped with
// waitpid so that its pid names no running process.
std::wstring EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return IdentityOf(child);
}

// A temporary profile left by another session: what the check does with it
// depends on whether that session still runs and on what it recorded.
TEST_F(SupportFolderCheckTest, ALeftoverTemporaryProfileIsTakenOnlyFromASessionThatEnded) {
  // pid 1 runs throughout the test and the reaped child does not; both preconditions are checked
  // before the cases.
  const std::wstring running = IdentityOf(1);
  const std::wstring ended = EndedProcess();
  ASSERT_FALSE(host::ProcessEnded(running));
  ASSERT_TRUE(host::ProcessEnded(ended));
  // Zero-filled and read with one byte to spare, so the name stays terminated even when cut.
  char hostName[256] = {};
  ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
  const std::string inUse = std::string("in use by a session that still runs (process 1 on ") + hostName + ")";
  const std::string unknown = "left current by a session that did not record its process";
  const std::string noWayBack =
      "left current by a session that ended; the profile it stood in for could not be made current again";
  // Each case builds a leftover temporary profile, with or without a recorded owner and kept
  // profile, either current or not.
  struct Case {
    const char* what;
    bool current;                 // the leftover is the current profile
    const wchar_t* owner;         // nullptr: none recorded
    const wchar_t* kept;          // nullptr: none recorded
    bool taken;                   // the user's profile ends current, the leftover gone, the set-up done
    std::string reason;           // why the switch failed, when it was not taken
  } cases[] = {
      {"current, of a session that ended", true, ended.c_str(), L"Default", true, ""},
      {"current, of a session that runs", true, running.c_str(), L"Default", false, inUse},
      {"current, naming no process", true, nullptr, L"Default", false, unknown},
      {"current, naming no profile to go back to", true, ended.c_str(), nullptr, false, noWayBack},
      {"current, naming a profile that is gone", true, ended.c_str(), L"Gone", false, noWayBack},
      {"not current, of a session that ended", false, ended.c_str(), L"Default", true, ""},
      {"not current, naming no process", false, nullptr, nullptr, true, ""},
      {"not current, of a session that runs and is about to make it current", false, running.c_str(), L"Default",
       false, inUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshUser();
    // Registry key of the temporary profile, where the owner and kept values are written.
    const std::wstring temp = host::ProfileKey(kTempProfileName);
    ASSERT_TRUE(host::CopyProfile(L"Default", kTempProfileName, kTempProfileDescription));
    if (c.owner) {
      ASSERT_TRUE(host::SetRegistryString(temp, kTempProfileOwnerValue, c.owner));
    }
    if (c.kept) {
      ASSERT_TRUE(host::SetRegistryString(temp, kTempProfileKeptValue, c.kept));
    }
    if (c.current) {
      ASSERT_TRUE(host::MakeProfileCurrent(kTempProfileName));
    }
    // Profile current before the check; a refused case has to leave it current.
    const std::wstring leftCurrent = host::CurrentProfileName();

    EXPECT_EQ(RunSupportFolderCheck(), c.taken);
    if (c.taken) {
      ExpectUserProfileCurrent();
      EXPECT_EQ(SupportPathText(), NewPath());
      ExpectInOrder(CommandLine(), {"Orvane user support folder adjusted OK."});
      // The removal note appears only when the leftover was current and had to be switched away
      // from.
      const bool said = CommandLine().find("The temporary AutoCAD profile LWH_TMP_PROFILE of a session that ended "
                                           "during its set-up was removed; profile Default is current again.") !=
                        std::string::npos;
      EXPECT_EQ(said, c.current);
    } else {
      // Left as it was, and the set-up says it could not switch.
      EXPECT_EQ(host::CurrentProfileName(), leftCurrent);
      EXPECT_TRUE(host::ProfileExists(kTempProfileName));
      // The owner record is left as it was.
      EXPECT_EQ(host::GetRegistryString(temp, kTempProfileOwnerValue).value_or(L"(none)"),
                c.owner ? c.owner : L"(none)");
      // The warning names the temporary profile's registry key before the reason.
      const std::string held = "\nHKEY_CURRENT_USER\\Software\\CadHost\\Profiles\\LWH_TMP_PROFILE: ";
      ExpectInOrder(CommandLine(), {"Warning: (8) Could not switch to a temporary AutoCAD profile....." + held,
                                    c.reason, " Problems with user support folder adjustment."});
    }
  }
}

// 70 entries, the one at index 60 padded with 2000 characters. The rewritten path keeps every
// entry, drops the program support folder and puts the local folder first.
TEST_F(SupportFolderCheckTest, ALongSupportPathIsRewrittenWhole) {
  std::string path;
  for (int i = 0; i < 70; ++i) path += "/far/folder" + std::to_string(i) + std::string(i == 60 ? 2000 : 0, 'x') + ";";
  host::SetSupportPathText(Wide(Program() + ";" + path + ProgramSupport()));
  ASSERT_TRUE(RunSupportFolderCheck());
  EXPECT_EQ(SupportPathText(), Local() + ";" + Program() + ";" + path);
}

// Fixture for AddTrustedPaths, with LARINI naming a settings folder.
class TrustedPathsTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    host::SetEnvironmentOverride(L"LARINI", Wide(Dir("settings")));
  }
  // What AddTrustedPaths puts first: the settings folder and the program folder, each followed by
  // '/' and ';'.
  std::string Added() { return Path("settings") + "/;" + Program() + "/;"; }
};

// In expected, empty means unchanged. "@S" followed by text means only the settings folder is
// prepended to the old value. "@" followed by text means Added() followed by that text.
TEST_F(TrustedPathsTest, TheProductFoldersGoFirst) {
  struct Case {
    const char* what;
    std::string release;
    std::string old;
    std::string expected;  // empty: unchanged
  } cases[] = {
      {"release 18 has no trusted paths", "18.1s (LMS Tech)", "/old", ""},
      {"nor has release 17", "17.2s (LMS Tech)", "/old", ""},
      {"release 19 is the first with them", "19.0s (LMS Tech)", "/old", "@/old"},
      {"release 19.1", "19.1", "/old", "@/old"},
      {"release 20", "20.1s (LMS Tech)", "/old", "@/old"},
      {"a blank before the number", " 19.0", "/old", "@/old"},
      {"a release of three digits", "100.0", "/old", "@/old"},
      {"no leading number", "R19", "/old", ""},
      {"an empty release", "", "/old", ""},
      {"release 25", "25.0", "/old", "@/old"},
      {"a short old value is kept", "25.0", "/o/", "@/o/"},
      {"an empty old value is not", "25.0", "", "@"},
      {"nor a blank one", "25.0", "   ", "@"},
      {"folders listed already are not added again", "25.0", "/a;@PROGRAM", "@S/a;@PROGRAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::ResetSystemVariables();
    host::ClearCommandLine();
    const std::string release = c.release;
    // ACADVER reads as the case's release string. Only a leading number of 19 or more gets trusted
    // paths, so "R19", an empty string, 17 and 18 leave the value alone.
    host::BindSystemVariable(L"ACADVER", {[release] { return host::SysVarValue(Wide(release)); }, {}});
    std::string old = c.old;
    // "@PROGRAM" marks a value that already lists the program folder, so only the settings folder
    // is added.
    if (old.find("@PROGRAM") != std::string::npos) old = "/a;" + Program() + "/";
    ASSERT_EQ(host::SetSystemVariable(L"TRUSTEDPATHS", host::SysVarValue(Wide(old))), host::Status::kNormal);
    AddTrustedPaths();
    std::string expected = c.expected;
    if (expected.empty()) expected = old;
    else if (expected.rfind("@S", 0) == 0) expected = Path("settings") + "/;" + old;
    else expected = Added() + expected.substr(1);
    EXPECT_EQ(TrustedPaths(), expected);
    // The success line is printed exactly when the value changed.
    EXPECT_EQ(CommandLine().find("added to trusted paths") != std::string::npos, expected != old);
  }

  // Both files found in trusted folders: nothing to do.
  host::ResetSystemVariables();
  // The value is left exactly as set.
  ASSERT_EQ(host::SetSystemVariable(L"TRUSTEDPATHS", host::SysVarValue(Wide(ProgramSupport()))),
            host::Status::kNormal);
  AddTrustedPaths();
  EXPECT_EQ(TrustedPaths(), ProgramSupport());

  // The variable refuses the new value: a warning instead of the success line.
  host::ResetSystemVariables();
  host::ClearCommandLine();
  // The value read afterwards is still the empty one it was reset to.
  host::FailSystemVariable(L"TRUSTEDPATHS", host::SysVarOp::kSet, 0, 1);
  AddTrustedPaths();
  EXPECT_EQ(TrustedPaths(), "");
  EXPECT_EQ(CommandLine(), "\nWarning: Could not add Orvane paths to trusted paths.....\n");
}

}  // namespace
}  // namespace startup_test
