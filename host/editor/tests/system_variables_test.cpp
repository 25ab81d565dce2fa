/*
 * Exercises the host's system variables: GetSystemVariable reads a typed SysVarValue, and
 * SetSystemVariable writes one and answers a Status. The first tests cover defaults, name and type
 * checks, read-only variables, failures injected per variable or at the SetSystemVariable fault
 * point, and variables bound to an owner's getter and setter. The drawing tests run against the
 * working drawing db_, whose layer, colour, linetype, style and angle settings the variables read
 * and write. They use its change count to show that a variable given the value it already holds
 * changes nothing.
 */
#include "host/editor/system_variables.h"

#include "editor_fixture.h"
#include "host/system/profiles.h"

namespace {

using SystemVariablesTest = EditorTest;
using host::Status;
using host::SysVarValue;

// EXPECT_EQ compares the whole variant, so a default of the wrong type fails as surely as a wrong
// value: OSMODE must read as the 16-bit 4133, and ANGBASE as the real 0.0.
TEST_F(SystemVariablesTest, EveryVariableTheAddInsUseHasATypedDefault) {
  struct Case {
    const wchar_t* name;
    SysVarValue value;
  };
  const Case cases[] = {
      {L"OSMODE", std::int16_t{4133}},       {L"EXPERT", std::int16_t{0}},
      {L"CMDECHO", std::int16_t{1}},         {L"UCSICON", std::int16_t{3}},
      {L"HIGHLIGHT", std::int16_t{1}},       {L"CLAYER", std::wstring(L"0")},
      {L"CECOLOR", std::wstring(L"BYLAYER")}, {L"CELTYPE", std::wstring(L"BYLAYER")},
      {L"TEXTSTYLE", std::wstring(L"Standard")}, {L"ANGBASE", 0.0},
      {L"ANGDIR", std::int16_t{0}},          {L"AUNITS", std::int16_t{0}},
      {L"PLINEGEN", std::int16_t{0}},        {L"ERRNO", std::int16_t{0}},
      {L"VIEWSIZE", 9.0},                    {L"CPROFILE", std::wstring(L"Default")},
      {L"ACADVER", std::wstring(L"25.0")},   {L"TRUSTEDPATHS", std::wstring()},
      {L"LUNITS", std::int16_t{2}},          {L"LUPREC", std::int16_t{4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    host::SysVarResult r = host::GetSystemVariable(c.name);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, c.value);
  }
  // A lower-case name finds the variable too; of DWGPREFIX only the ending '/' is fixed.
  host::SysVarResult prefix = host::GetSystemVariable(L"dwgprefix");
  ASSERT_TRUE(prefix.ok());
  EXPECT_EQ(prefix.Text().back(), L'/');
}

TEST_F(SystemVariablesTest, SetChecksNameTypeAndAccess) {
  struct Case {
    const wchar_t* name;
    SysVarValue value;
    Status status;
  };
  // 0x4000 | 4133 is 16384 + 4133 = 20517, which fits in 16 bits, so it is taken; OSMODE refuses
  // text and reals even when they hold a whole number.
  const Case cases[] = {
      {L"osmode", std::int16_t{0x4000 | 4133}, Status::kNormal},
      {L"OSMODE", std::wstring(L"1"), Status::kError},
      {L"OSMODE", 1.0, Status::kError},
      {L"ANGBASE", std::int16_t{1}, Status::kNormal},  // an integer is a real too
      {L"CLAYER", std::wstring(L"Walls"), Status::kNormal},
      {L"CLAYER", std::int16_t{1}, Status::kError},
      {L"ACADVER", std::wstring(L"18.0"), Status::kError},
      {L"VIEWSIZE", 5.0, Status::kError},
      {L"NOSUCHVAR", std::int16_t{1}, Status::kError},
      {L"TRUSTEDPATHS", std::wstring(L"/a;/b"), Status::kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    host::SysVarResult before = host::GetSystemVariable(c.name);
    EXPECT_EQ(host::SetSystemVariable(c.name, c.value), c.status);
    host::SysVarResult after = host::GetSystemVariable(c.name);
    // Only refused sets are checked here: the value read before the set must survive it.
    if (c.status != Status::kNormal) {
      EXPECT_EQ(after.value, before.value);
    }
  }
  EXPECT_EQ(host::GetSystemVariable(L"OSMODE").Short(), 0x4000 | 4133);
  EXPECT_EQ(host::GetSystemVariable(L"ANGBASE").Number(), 1.0);
  // 70000 is a plain int past the 16-bit limit of 32767, so it is refused; an int 3 for the real
  // ANGBASE is taken and reads back as 3.0.
  EXPECT_EQ(host::SetSystemVariable(L"OSMODE", 70000), Status::kError);
  EXPECT_EQ(host::SetSystemVariable(L"ANGBASE", 3), Status::kNormal);
  EXPECT_EQ(host::GetSystemVariable(L"ANGBASE").Number(), 3.0);
}

TEST_F(SystemVariablesTest, FailuresAreInjectedPerVariable) {
  // The failure is tied to CMDECHO alone, matched with case ignored: its first set passes, its
  // second fails, and later ones pass again; the EXPERT set spends nothing.
  host::FailSystemVariable(L"cmdecho", host::SysVarOp::kSet, 1, 1);
  EXPECT_EQ(host::SetSystemVariable(L"EXPERT", 5), Status::kNormal);
  EXPECT_EQ(host::SetSystemVariable(L"CMDECHO", 0), Status::kNormal);  // the one that passes
  EXPECT_EQ(host::SetSystemVariable(L"CMDECHO", 1), Status::kError);
  EXPECT_EQ(host::GetSystemVariable(L"CMDECHO").Short(), 0);  // unchanged by the failed set
  EXPECT_EQ(host::SetSystemVariable(L"CMDECHO", 1), Status::kNormal);

  // With no passes and a negative count, every read of CPROFILE fails, while other variables still
  // read.
  host::FailSystemVariable(L"CPROFILE", host::SysVarOp::kGet, 0, -1);
  EXPECT_FALSE(host::GetSystemVariable(L"CPROFILE").ok());
  EXPECT_FALSE(host::GetSystemVariable(L"CPROFILE").ok());
  EXPECT_TRUE(host::GetSystemVariable(L"ACADVER").ok());
}

TEST_F(SystemVariablesTest, CprofileIsTheCurrentProfile) {
  // Copies the current profile to get a name that can be made current, and returns to Default
  // before deleting the copy, checking CPROFILE after each switch.
  ASSERT_TRUE(host::CopyProfile(host::CurrentProfileName(), L"LWH_TMP_PROFILE", L"Temporary"));
  ASSERT_TRUE(host::MakeProfileCurrent(L"LWH_TMP_PROFILE"));
  EXPECT_EQ(host::GetSystemVariable(L"CPROFILE").Text(), L"LWH_TMP_PROFILE");
  ASSERT_TRUE(host::MakeProfileCurrent(L"Default"));
  EXPECT_TRUE(host::DeleteProfile(L"LWH_TMP_PROFILE"));
  EXPECT_EQ(host::GetSystemVariable(L"CPROFILE").Text(), L"Default");
}

TEST_F(SystemVariablesTest, TheSetFaultPointFailsAnySet) {
  // Unlike the per-variable failure, this counts sets of any name: two pass, the third fails
  // whatever it sets, and the fourth passes.
  host::ScopedFault fault(host::FaultPoint::SetSystemVariable, 2, 1);
  EXPECT_EQ(host::SetSystemVariable(L"EXPERT", 5), Status::kNormal);
  EXPECT_EQ(host::SetSystemVariable(L"CMDECHO", 0), Status::kNormal);
  EXPECT_EQ(host::SetSystemVariable(L"OSMODE", 0), Status::kError);
  EXPECT_EQ(host::SetSystemVariable(L"HIGHLIGHT", 1), Status::kNormal);
  EXPECT_EQ(host::FaultsFired(host::FaultPoint::SetSystemVariable), 1);
  // Refused sets do not spend the fault's count.
  host::ArmFault(host::FaultPoint::SetSystemVariable, 0, 1);
  // ArmFault resets the fired count to 0 and would fail the next check, so an error with none
  // fired shows the read-only refusal comes before the fault point is asked; the ScopedFault still
  // disarms the point when the test ends.
  EXPECT_EQ(host::SetSystemVariable(L"ACADVER", L"1"), Status::kError);
  EXPECT_EQ(host::FaultsFired(host::FaultPoint::SetSystemVariable), 0);
}

TEST_F(SystemVariablesTest, BoundVariablesReadAndWriteThroughTheirOwner) {
  std::wstring layer = L"0";
  // Both functions capture `layer` by reference, so the variable reads and writes that local: a
  // setter answering false gives kError, and a change made straight to `layer` is what the next
  // get returns.
  host::BindSystemVariable(L"CLAYER", {[&] { return SysVarValue(layer); },
                                       [&](const SysVarValue& v) {
                                         const auto& name = std::get<std::wstring>(v);
                                         if (name == L"missing") return false;
                                         layer = name;
                                         return true;
                                       }});
  EXPECT_EQ(host::SetSystemVariable(L"CLAYER", L"Roads"), Status::kNormal);
  EXPECT_EQ(layer, L"Roads");
  EXPECT_EQ(host::SetSystemVariable(L"CLAYER", L"missing"), Status::kError);
  layer = L"Walls";
  EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), L"Walls");

  // An empty setter makes the bound variable read-only: gets go to the getter, and sets are
  // refused.
  host::BindSystemVariable(L"DWGPREFIX", {[] { return SysVarValue(std::wstring(L"/d/")); }, {}});
  EXPECT_EQ(host::GetSystemVariable(L"DWGPREFIX").Text(), L"/d/");
  EXPECT_EQ(host::SetSystemVariable(L"DWGPREFIX", L"/x/"), Status::kError);
}

}  // namespace

#include "drawing_fixture.h"

namespace {

using DrawingVariablesTest = DrawingTest;

TEST_F(DrawingVariablesTest, DrawingVariablesFollowTheWorkingDrawing) {
  // CLAYER can only name an existing layer; it matches names with case ignored but keeps the
  // stored spelling, as the read of "Roads" below shows.
  ASSERT_FALSE(db_.EnsureLayer(L"Roads").IsNull());
  struct Case {
    const wchar_t* name;
    host::SysVarValue value;
    Status status;
  };
  const Case cases[] = {
      {L"CLAYER", std::wstring(L"roads"), Status::kNormal},
      {L"CLAYER", std::wstring(L"No such layer"), Status::kError},
      {L"CECOLOR", std::wstring(L"3"), Status::kNormal},
      {L"CECOLOR", std::wstring(L"256"), Status::kError},
      {L"CECOLOR", std::wstring(L"red"), Status::kError},
      {L"CELTYPE", std::wstring(L"continuous"), Status::kNormal},
      {L"CELTYPE", std::wstring(L"DASHED"), Status::kError},
      {L"TEXTSTYLE", std::wstring(L"STANDARD"), Status::kNormal},
      {L"TEXTSTYLE", std::wstring(L"Fancy"), Status::kError},
      {L"AUNITS", std::int16_t{3}, Status::kNormal},
      {L"AUNITS", std::int16_t{5}, Status::kError},
      {L"ANGDIR", std::int16_t{1}, Status::kNormal},
      {L"ANGBASE", 1.5, Status::kNormal},
      {L"PLINEGEN", std::int16_t{1}, Status::kNormal},
      {L"PLINEGEN", std::int16_t{2}, Status::kError},
  };
  // Cases run in order on one drawing, so the checks below see each variable's last accepted
  // value: ANGDIR 1 becomes angleClockwise, and PLINEGEN 1 becomes plinegen.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(host::SetSystemVariable(c.name, c.value), c.status);
  }
  EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), L"Roads");
  EXPECT_EQ(db_.CurrentLayer(), db_.Layer(L"Roads"));
  EXPECT_EQ(db_.Settings().currentColor, 3);
  EXPECT_EQ(host::GetSystemVariable(L"CECOLOR").Text(), L"3");
  EXPECT_EQ(host::GetSystemVariable(L"AUNITS").Short(), 3);
  EXPECT_TRUE(db_.Settings().angleClockwise);
  EXPECT_EQ(db_.Settings().angleBase, 1.5);
  EXPECT_TRUE(db_.Settings().plinegen);

  // A frozen layer cannot become current.
  host::db::ObjectId frozen = db_.EnsureLayer(L"Frozen");
  db_.LayerRecordOf(frozen)->frozen = true;
  EXPECT_EQ(host::SetSystemVariable(L"CLAYER", L"Frozen"), Status::kError);

  // Another drawing has its own values.
  host::db::Database other;
  // Every drawing variable now reads from `other`, which still holds its defaults.
  host::db::SetWorkingDatabase(&other);
  EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), L"0");
  EXPECT_EQ(host::GetSystemVariable(L"AUNITS").Short(), 0);
}

// A command that saves the variables and gives them back (the way every
// add-in run ends, cancelled or not) leaves the drawing unchanged: a
// variable set to the value it holds, or one the drawing does not keep, is
// no change, and the value keeps its spelling.
TEST_F(DrawingVariablesTest, AVariableGivenTheValueItHoldsLeavesTheDrawingUnchanged) {
  // Gives the drawing a layer, colour and ANGBASE other than the defaults, so the sets below must
  // match what it holds, not what a new drawing starts with.
  ASSERT_FALSE(db_.EnsureLayer(L"Roads").IsNull());
  ASSERT_TRUE(db_.SetCurrentLayer(db_.Layer(L"Roads")));
  db_.Settings().currentLinetype = L"ByLayer";  // as a drawing from a file spells it
  db_.Settings().currentColor = 3;
  db_.Settings().angleBase = 0.5;
  struct Case {
    const wchar_t* name;
    SysVarValue value;
  };
  const Case unchanged[] = {
      {L"CLAYER", std::wstring(L"Roads")},   {L"CLAYER", std::wstring(L"ROADS")},
      {L"CELTYPE", std::wstring(L"ByLayer")}, {L"CELTYPE", std::wstring(L"BYLAYER")},
      {L"CECOLOR", std::wstring(L"3")},      {L"TEXTSTYLE", std::wstring(L"standard")},
      {L"ANGBASE", 0.5},                     {L"AUNITS", std::int16_t{0}},
      {L"ANGDIR", std::int16_t{0}},          {L"PLINEGEN", std::int16_t{0}},
      {L"EXPERT", std::int16_t{5}},          {L"CMDECHO", std::int16_t{0}},
      {L"OSMODE", std::int16_t{0x4000}},     {L"HIGHLIGHT", std::int16_t{1}},
  };
  // One count taken before the loop must hold after every set, whether the value matches with case
  // ignored (ROADS, BYLAYER, standard) or the variable is not kept by the drawing (EXPERT,
  // CMDECHO, OSMODE, HIGHLIGHT).
  const std::uint64_t count = db_.ChangeCount();
  for (const Case& c : unchanged) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(host::SetSystemVariable(c.name, c.value), Status::kNormal);
    EXPECT_EQ(db_.ChangeCount(), count);
  }
  // The BYLAYER set left the stored spelling in place.
  EXPECT_EQ(host::GetSystemVariable(L"CELTYPE").Text(), L"ByLayer");
  EXPECT_EQ(host::GetSystemVariable(L"CLAYER").Text(), L"Roads");

  // A value that differs is a change; ByBlock takes the drawing's spelling,
  // as any linetype does.
  const Case changed[] = {
      {L"CELTYPE", std::wstring(L"BYBLOCK")}, {L"CLAYER", std::wstring(L"0")},
      {L"CECOLOR", std::wstring(L"BYLAYER")}, {L"ANGBASE", 0.0},
  };
  for (const Case& c : changed) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // Taken per case, so each differing value must count as a change of its own.
    const std::uint64_t before = db_.ChangeCount();
    EXPECT_EQ(host::SetSystemVariable(c.name, c.value), Status::kNormal);
    EXPECT_GT(db_.ChangeCount(), before);
  }
  EXPECT_EQ(db_.Settings().currentLinetype, L"ByBlock");
}

}  // namespace
