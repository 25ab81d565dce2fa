/*
 * Tests helpers that run against the host's test doubles: saving and restoring a set of system
 * variables, making a layer current, polling for Esc and naming a registry key. Each fixture or
 * test resets the host before and after, so one test's state does not reach the next.
 */
#include "common/cad/current_layer.h"
#include "common/cad/registry_key_name.h"
#include "common/cad/sysvar_save.h"
#include "common/cad/user_break.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/db/database.h"
#include "host/editor/command_line.h"
#include "host/system/events.h"
#include "host/editor/system_variables.h"
#include "host/system/registry.h"
#include "host/testing/test_reset.h"

namespace {

// SetUp writes the user's own values so that each test can check that a restore, or a failed save,
// returns exactly these.
class SysVarSave : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetForTest();
    RestoreSysVars();  // drops a set left by an earlier test
    // The user's own state.
    ASSERT_EQ(host::SetSystemVariable(L"EXPERT", 1), host::Status::kNormal);
    ASSERT_EQ(host::SetSystemVariable(L"CMDECHO", 1), host::Status::kNormal);
    ASSERT_EQ(host::SetSystemVariable(L"OSMODE", 37), host::Status::kNormal);
    ASSERT_EQ(host::SetSystemVariable(L"HIGHLIGHT", 0), host::Status::kNormal);
    // The save does not set CLAYER and CECOLOR, yet the first test shows a restore bringing them
    // back after the work changes them, so they are recorded too.
    ASSERT_EQ(host::SetSystemVariable(L"CLAYER", L"Survey"), host::Status::kNormal);
    ASSERT_EQ(host::SetSystemVariable(L"CECOLOR", L"3"), host::Status::kNormal);
  }
  void TearDown() override { host::ResetForTest(); }

  static int Short(const wchar_t* name) { return host::GetSystemVariable(name).Short(); }
  static std::wstring Text(const wchar_t* name) { return host::GetSystemVariable(name).Text(); }

  // The values SetUp wrote; any path that ends in a restore or a failed save must leave these.
  void ExpectUsersState() {
    EXPECT_EQ(Short(L"EXPERT"), 1);
    EXPECT_EQ(Short(L"CMDECHO"), 1);
    EXPECT_EQ(Short(L"OSMODE"), 37);
    EXPECT_EQ(Short(L"HIGHLIGHT"), 0);
    EXPECT_EQ(Text(L"CLAYER"), L"Survey");
    EXPECT_EQ(Text(L"CECOLOR"), L"3");
  }
};

TEST_F(SysVarSave, SaveSetsTheQuietStateAndRestoreGivesTheUsersBack) {
  ASSERT_TRUE(SaveAndSetSysVars());
  // The quiet state after a full save: EXPERT 5, CMDECHO 0, OSMODE 0, HIGHLIGHT 1.
  EXPECT_EQ(Short(L"EXPERT"), 5);
  EXPECT_EQ(Short(L"CMDECHO"), 0);
  EXPECT_EQ(Short(L"OSMODE"), 0);
  EXPECT_EQ(Short(L"HIGHLIGHT"), 1);
  // The work changes what the save does not set.
  ASSERT_EQ(host::SetSystemVariable(L"CLAYER", L"OS_Import"), host::Status::kNormal);
  ASSERT_EQ(host::SetSystemVariable(L"CECOLOR", L"BYLAYER"), host::Status::kNormal);
  // SetUp never sets UCSICON, yet the restore below returns it to 3, so its value after the reset
  // is saved as well.
  ASSERT_EQ(host::SetSystemVariable(L"UCSICON", 0), host::Status::kNormal);
  EXPECT_TRUE(RestoreSysVars());
  ExpectUsersState();
  EXPECT_EQ(Short(L"UCSICON"), 3);

  // A second restore writes nothing.
  ASSERT_EQ(host::SetSystemVariable(L"OSMODE", 1), host::Status::kNormal);
  EXPECT_TRUE(RestoreSysVars());
  EXPECT_EQ(Short(L"OSMODE"), 1);
}

TEST_F(SysVarSave, SelectiveSaveSetsOnlyWhatIsAsked) {
  // The flags go with EXPERT, CMDECHO, OSMODE and HIGHLIGHT in that order: with (false, true,
  // false, true) only CMDECHO and HIGHLIGHT change, yet the restore still gives back every value
  // SetUp wrote.
  ASSERT_TRUE(SaveAndSetSysVarsSelective(false, true, false, true));
  EXPECT_EQ(Short(L"EXPERT"), 1);
  EXPECT_EQ(Short(L"CMDECHO"), 0);
  EXPECT_EQ(Short(L"OSMODE"), 37);
  EXPECT_EQ(Short(L"HIGHLIGHT"), 1);
  EXPECT_TRUE(RestoreSysVars());
  ExpectUsersState();
}

TEST_F(SysVarSave, FailedSaveLeavesTheUsersStateAndNothingToRestore) {
  // A read that fails: nothing set. A set that fails part-way: what was
  // already set goes back.
  const struct {
    const wchar_t* name;
    host::SysVarOp op;
  } cases[] = {
      {L"CELTYPE", host::SysVarOp::kGet},
      {L"EXPERT", host::SysVarOp::kSet},
      {L"OSMODE", host::SysVarOp::kSet},
      {L"HIGHLIGHT", host::SysVarOp::kSet},
  };
  // Each case arms one failing get or set of one variable. The save must report false and leave
  // the user's state. A restore after it must write nothing: OSMODE set to 2 stays 2.
  for (const auto& test : cases) {
    SCOPED_TRACE(std::wstring(test.name));
    host::FailSystemVariable(test.name, test.op, 0, 1);
    EXPECT_FALSE(SaveAndSetSysVars());
    ExpectUsersState();
    ASSERT_EQ(host::SetSystemVariable(L"OSMODE", 2), host::Status::kNormal);
    EXPECT_TRUE(RestoreSysVars()) << "nothing was saved";
    EXPECT_EQ(Short(L"OSMODE"), 2);
    // OSMODE goes back to 37 so the next case starts from the state ExpectUsersState checks.
    ASSERT_EQ(host::SetSystemVariable(L"OSMODE", 37), host::Status::kNormal);
  }
}

TEST_F(SysVarSave, RestoreStopsAtTheFirstFailedWrite) {
  ASSERT_TRUE(SaveAndSetSysVars());
  // The failed write of OSMODE ends the restore. EXPERT and CMDECHO are already back at 1, OSMODE
  // stays 0, and HIGHLIGHT is left at the quiet 1 instead of the user's 0.
  host::FailSystemVariable(L"OSMODE", host::SysVarOp::kSet, 0, 1);
  EXPECT_FALSE(RestoreSysVars());
  EXPECT_EQ(Short(L"EXPERT"), 1);
  EXPECT_EQ(Short(L"CMDECHO"), 1);
  EXPECT_EQ(Short(L"OSMODE"), 0);
  EXPECT_EQ(Short(L"HIGHLIGHT"), 1);
  // The set is dropped all the same.
  EXPECT_TRUE(RestoreSysVars());
  EXPECT_EQ(Short(L"OSMODE"), 0);
}

class CurrentLayer : public ::testing::Test {
 protected:
  void SetUp() override { host::ResetForTest(); }
  void TearDown() override { host::ResetForTest(); }

  host::db::Database db_;
  // Makes db_ the working database for the test. It is declared after db_, so it is built after
  // db_ and destroyed before it.
  host::db::ScopedWorkingDatabase working_{&db_};
};

TEST_F(CurrentLayer, NewLayerTakesColourAndContinuous) {
  // Colour 0 must come out as 7 and colour 3 as 3. Each pass uses its own layer, "New0" or "New3".
  for (const auto& [colour, expected] : {std::pair{0, 7}, std::pair{3, 3}}) {
    const std::wstring name = L"New" + std::to_wstring(colour);
    ASSERT_TRUE(MakeLayerCurrent(colour, name));
    const host::db::LayerRecord* layer = db_.LayerRecordOf(db_.Layer(name));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->color, expected);
    // The layer stores its linetype as a handle; IdOf turns it back into an id so the linetype's
    // name can be read.
    EXPECT_TRUE(host::db::SameTableName(db_.LinetypeRecordOf(db_.IdOf(layer->linetype))->name,
                                        L"CONTINUOUS"));
    EXPECT_EQ(db_.CurrentLayer(), db_.Layer(name));
    EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), name);
  }
}

TEST_F(CurrentLayer, ExistingLayerIsMadeUsableAndKeepsItsColourUnlessRecoloured) {
  host::db::LayerRecord record;
  record.name = L"Roads";
  record.color = 5;
  record.off = record.frozen = record.locked = record.frozenInNewViewports = true;
  ASSERT_FALSE(db_.AddLayer(record).IsNull());
  // Asked as "roads", the existing "Roads" is found, so the lookup ignores case. Its colour 5
  // stays, because no recolour is asked for.
  ASSERT_TRUE(MakeLayerCurrent(2, L"roads"));
  const host::db::LayerRecord* layer = db_.LayerRecordOf(db_.Layer(L"Roads"));
  EXPECT_FALSE(layer->off || layer->frozen || layer->locked || layer->frozenInNewViewports);
  EXPECT_EQ(layer->color, 5);
  EXPECT_EQ(db_.CurrentLayer(), db_.Layer(L"Roads"));
  EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), L"Roads");
  ASSERT_TRUE(MakeLayerCurrentRecolour(0, L"Roads", true));
  // The colour is read through the pointer taken before the call, which now shows 7 for the
  // requested 0.
  EXPECT_EQ(layer->color, 7);
}

// A layer already usable, current and of the colour asked is left as it
// is: the drawing counts no change.
TEST_F(CurrentLayer, ALayerAlreadyAsAskedIsNoChange) {
  ASSERT_TRUE(MakeLayerCurrent(2, L"Roads"));
  const std::uint64_t count = db_.ChangeCount();
  // Another colour with another case of the name changes nothing, since MakeLayerCurrent keeps an
  // existing colour. A recolour to the colour the layer has already is no change either.
  ASSERT_TRUE(MakeLayerCurrent(5, L"ROADS"));
  ASSERT_TRUE(MakeLayerCurrentRecolour(2, L"Roads", true));
  EXPECT_EQ(db_.ChangeCount(), count);
  // Only a colour that differs is written and counted.
  ASSERT_TRUE(MakeLayerCurrentRecolour(4, L"Roads", true));
  EXPECT_GT(db_.ChangeCount(), count);
  EXPECT_EQ(std::as_const(db_).LayerRecordOf(db_.Layer(L"Roads"))->color, 4);
}

TEST_F(CurrentLayer, Failures) {
  // The database refuses '<', so no layer is made and the call fails.
  EXPECT_FALSE(MakeLayerCurrent(1, L"bad<name"));
  EXPECT_TRUE(db_.Layer(L"bad<name").IsNull());
  // Clears the working database until the end of the test, so MakeLayerCurrent finds no drawing
  // and returns false.
  host::db::ScopedWorkingDatabase none(nullptr);
  EXPECT_FALSE(MakeLayerCurrent(1, L"Any"));
}

// UserBreak reports a pressed Esc once and then clears it. PumpMessagesCheckEsc(true) reports Esc
// without printing, while false also prints "* Stop *" to the command line.
TEST(UserBreakPoll, EscIsSeenOnceAndThePumpPrintsUnlessQuiet) {
  host::ResetForTest();
  EXPECT_FALSE(UserBreak());
  host::PressEsc();
  EXPECT_TRUE(UserBreak());
  EXPECT_FALSE(UserBreak());

  EXPECT_FALSE(PumpMessagesCheckEsc(false));
  host::PressEsc();
  EXPECT_TRUE(PumpMessagesCheckEsc(true));
  EXPECT_EQ(host::CommandLineText(), L"");
  host::PressEsc();
  EXPECT_TRUE(PumpMessagesCheckEsc(false));
  EXPECT_NE(host::CommandLineText().find(L"* Stop *"), std::wstring::npos);
  host::ResetForTest();
}

// The full name begins with the HKEY_CURRENT_USER root. A missing key empties the output and
// returns false, and an empty path also returns false.
TEST(RegistryKeyName, FullNameOfAnOpenKey) {
  host::ResetForTest();
  ASSERT_TRUE(host::CreateRegistryKey(L"Software\\Larch\\Varnel"));
  std::wstring name = L"stale";
  EXPECT_TRUE(GetRegistryKeyName(L"Software\\Larch\\Varnel", name));
  EXPECT_EQ(name, L"HKEY_CURRENT_USER\\Software\\Larch\\Varnel");
  EXPECT_FALSE(GetRegistryKeyName(L"Software\\Missing", name));
  EXPECT_EQ(name, L"");
  EXPECT_FALSE(GetRegistryKeyName(L"", name));
  host::ResetForTest();
}

}  // namespace
