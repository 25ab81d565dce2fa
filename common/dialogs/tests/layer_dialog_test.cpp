/*
 * Drives SelectLayerDialog through the DialogTest fixture, which queues user events with Push and
 * records alerts, prints and DCL calls. Each test starts with its own database holding layers b, A
 * and c besides layer 0, and with list mode 0. The previous working database is put back
 * afterwards. The tests cover rows, preselection, recolouring, the new-layer dialog, the support
 * file's modes, cutting to the caller's buffer and change counting.
 */
#include "common/dialogs/layer_dialog.h"

#include <gtest/gtest.h>

#include <utility>

#include "dialog_fixture.h"
#include "host/db/database.h"

namespace {

class LayerDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The mode is static, so it is reset here and in TearDown to keep one test's mode from
    // reaching the next.
    LayerListMode() = 0;
    previous_ = host::db::WorkingDatabase();
    host::db::SetWorkingDatabase(&db_);
    AddLayer(L"b", 2, false, false, false);
    AddLayer(L"A", 1, false, false, false);
    // Added out of order, so the rows show the sort.
    AddLayer(L"c", 3, true, true, true);  // off, frozen, locked
  }
  void TearDown() override {
    host::db::SetWorkingDatabase(previous_);
    LayerListMode() = 0;
    DialogTest::TearDown();
  }
  void AddLayer(const wchar_t* name, int colour, bool off, bool frozen, bool locked) {
    host::db::LayerRecord r;
    r.name = name;
    r.color = colour;
    r.off = off;
    r.frozen = frozen;
    r.locked = locked;
    db_.AddLayer(r);
  }
  const host::db::LayerRecord* LayerOf(const wchar_t* name) { return db_.LayerRecordOf(db_.Layer(name)); }
  // The row texts shown last in "layerlist".
  std::vector<std::wstring> RowsShown() {
    std::vector<std::wstring> rows;
    GrowArray r{};
    EXPECT_TRUE(GrowArrayCreate(50, sizeof(LayerRow), &r));
    CollectLayerRows(&r);
    for (std::int32_t i = 0; i < r.count; ++i) {
      wchar_t text[4096];
      FormatLayerRow(static_cast<LayerRow*>(r.data)[i], text, 4096);
      rows.push_back(text);
    }
    GrowArrayFree(&r);
    return rows;
  }

  host::db::Database db_;
  host::db::Database* previous_ = nullptr;
  // Sentinels that a cancelled or failed run must leave unchanged.
  wchar_t name_[64] = L"untouched";
  std::int16_t colour_ = -1;
};

TEST_F(LayerDialogTest, RowsAreSortedAndShowStateAndColour) {
  const std::vector<std::wstring> rows = RowsShown();
  // Layer 0 sorts first, with colour 7.
  ASSERT_EQ(rows.size(), 4u);  // with layer 0
  EXPECT_EQ(rows[0], L"On\t .\t.\t7\t0");
  EXPECT_EQ(rows[1], L"On\t .\t.\t1\tA");
  EXPECT_EQ(rows[2], L"On\t .\t.\t2\tb");
  // Layer c is off, frozen and locked, so its row reads Off with F and L, and the colour is shown
  // as 3.
  EXPECT_EQ(rows[3], L"Off\t F\tL\t3\tc");
}

TEST_F(LayerDialogTest, InitialLayerIsPreselectedAndChosenLayerMadeUsable) {
  Push("dlg_click", {L"ok_select"});
  // "C" matches "c" ignoring case and is preselected as row 3. OK then returns c with colour 3 and
  // makes it usable.
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L"C"));
  EXPECT_STREQ(name_, L"c");
  EXPECT_EQ(colour_, 3);
  const host::db::LayerRecord* c = LayerOf(L"c");
  EXPECT_FALSE(c->off || c->frozen || c->locked || c->frozenInNewViewports);
  EXPECT_TRUE(host::Shown().Contains("dcl", L"set_tile layerlist \"3\""));
}

TEST_F(LayerDialogTest, DoubleClickChoosesAndColourChangeGoesToTheDrawing) {
  // Row 2 is "b". Colour 40 goes to both the row and the drawing, and the double-click closes as
  // OK.
  Push("dlg_select", {L"layerlist", L"2"});
  Push("dlg_click", {L"change_color"});
  Push("color", {L"40"});
  Push("dlg_dblclick", {L"layerlist", L"2"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"b");
  EXPECT_EQ(colour_, 40);
  EXPECT_EQ(LayerOf(L"b")->color, 40);
}

TEST_F(LayerDialogTest, CancelLeavesOutputsAndRecolouringStays) {
  Push("dlg_select", {L"layerlist", L"1"});
  Push("dlg_click", {L"change_color"});
  Push("color", {L"0"});  // not 1 to 255: nothing changes
  Push("dlg_click", {L"change_color"});
  // A recolour is written to the drawing at once, so A keeps colour 9 after the cancel while the
  // outputs keep their sentinels.
  Push("color", {L"9"});
  Push("esc");
  EXPECT_FALSE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"untouched");
  EXPECT_EQ(colour_, -1);
  EXPECT_EQ(LayerOf(L"A")->color, 9);
}

// Choosing a layer that is usable already, giving a layer the colour it
// has, or taking an existing layer from the new-layer dialog writes
// nothing: the drawing counts no change. Choosing a layer that is off,
// frozen and locked is a change.
TEST_F(LayerDialogTest, ALayerLeftAsItWasIsNoChange) {
  // Three runs against one count. A recoloured to its own colour is no change, and so is b taken
  // again from the new-layer dialog. Choosing c, which is off, frozen and locked, is the only
  // change.
  const std::uint64_t count = db_.ChangeCount();
  Push("dlg_select", {L"layerlist", L"1"});
  Push("dlg_click", {L"change_color"});
  Push("color", {L"1"});  // the colour of A
  Push("dlg_click", {L"ok_select"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"A");
  EXPECT_EQ(db_.ChangeCount(), count);
  Push("dlg_click", {L"new_layer"});
  // "B" matches b ignoring case, so the exists question is asked. The output is "B" because it is
  // the name as typed.
  Push("dlg_set", {L"layer_name", L"B"});
  Push("dlg_click", {L"ok_new_layer"});
  Push("dlg_click", {L"LarYes"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"B");
  EXPECT_EQ(db_.ChangeCount(), count);
  Push("dlg_click", {L"ok_select"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L"c"));
  EXPECT_GT(db_.ChangeCount(), count);
  const host::db::LayerRecord* c = std::as_const(db_).LayerRecordOf(db_.Layer(L"c"));
  EXPECT_FALSE(c->off || c->frozen || c->locked);
}

TEST_F(LayerDialogTest, NewLayerGetsColourSevenAndContinuous) {
  Push("dlg_click", {L"new_layer"});
  // The first OK with no name alerts and keeps the dialog open. The name typed next has ':' and
  // '?' turned into 'x'.
  Push("dlg_click", {L"ok_new_layer"});  // no name yet
  Push("dlg_set", {L"layer_name", L"pipes:old?"});
  Push("dlg_click", {L"ok_new_layer"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"pipesxoldx");
  EXPECT_EQ(colour_, 7);
  EXPECT_EQ(Alerts(), std::vector<std::wstring>{L"Too short layer name, way too short."});
  const host::db::LayerRecord* layer = LayerOf(L"pipesxoldx");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->color, 7);
  EXPECT_EQ(db_.LinetypeRecordOf(db_.Linetype(L"CONTINUOUS"))->handle, layer->linetype);
}

TEST_F(LayerDialogTest, NewLayerWithAColour) {
  Push("dlg_click", {L"new_layer"});
  Push("dlg_set", {L"layer_name", L"walls"});
  Push("dlg_click", {L"new_color"});
  Push("color", {L"5"});
  Push("dlg_click", {L"ok_new_layer"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"walls");
  EXPECT_EQ(colour_, 5);
  EXPECT_EQ(LayerOf(L"walls")->color, 5);
}

TEST_F(LayerDialogTest, StrictNamesRefuseInvalidCharacters) {
  // The second line "1" turns on strict names. "bad:name" is refused, the field is set back to
  // "good", and OK creates "good".
  Write("support/warn_layer_chars.ini", "first line\n1\n");
  Push("dlg_click", {L"new_layer"});
  Push("dlg_set", {L"layer_name", L"good"});
  Push("dlg_set", {L"layer_name", L"bad:name"});
  Push("dlg_click", {L"ok_new_layer"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"good");
  EXPECT_EQ(Alerts(), std::vector<std::wstring>{L"Layer name can't have following characters: <>/\\\":;?*|,='"});
  EXPECT_TRUE(host::Shown().Contains("dcl", L"set_tile layer_name \"good\""));
  EXPECT_EQ(LayerListMode(), 1);
}

TEST_F(LayerDialogTest, ExistingNameAsksAndYesTakesThatLayer) {
  Push("dlg_click", {L"new_layer"});
  Push("dlg_set", {L"layer_name", L"B"});
  Push("dlg_click", {L"ok_new_layer"});
  // LarNo keeps the new-layer dialog open. The second OK asks again, and LarYes takes b with its
  // colour 2, adding no layer.
  Push("dlg_click", {L"LarNo"});  // stays open
  Push("dlg_click", {L"ok_new_layer"});
  Push("dlg_click", {L"LarYes"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_STREQ(name_, L"B");
  EXPECT_EQ(colour_, 2);
  EXPECT_EQ(db_.Layers().size(), 4u);  // nothing new
}

TEST_F(LayerDialogTest, ListModeTwoShowsOnlyTheFirstRow) {
  // Mode 2 lists only the first row and skips preselection, so "b" is ignored and OK returns layer
  // 0.
  Write("support/warn_layer_chars.ini", "x\n2\n");
  Push("dlg_click", {L"ok_select"});
  ASSERT_TRUE(SelectLayerDialog(name_, 64, &colour_, L"b"));
  EXPECT_STREQ(name_, L"0");
  EXPECT_TRUE(host::Shown().Contains("dcl", L"list layerlist: 1 rows"));
}

TEST_F(LayerDialogTest, LongNamesAreCutToTheCallersBuffer) {
  // The long name sorts to row 4. It is cut to 7 characters and a 0 in the 8-character buffer.
  AddLayer(std::wstring(200, L'z').c_str(), 4, false, false, false);
  Push("dlg_select", {L"layerlist", L"4"});
  Push("dlg_click", {L"ok_select"});
  wchar_t small[8];
  ASSERT_TRUE(SelectLayerDialog(small, 8, &colour_, L""));
  EXPECT_STREQ(small, L"zzzzzzz");
}

TEST_F(LayerDialogTest, MissingDclFile) {
  // With Support() as the only support path, the test expects the DCL file not to load, and the
  // outputs stay as they were.
  host::SetSupportPath({Support()});
  EXPECT_FALSE(SelectLayerDialog(name_, 64, &colour_, L""));
  EXPECT_EQ(Printed(), L"Error loading \"g_layersel.dcl\"\n");
  EXPECT_STREQ(name_, L"untouched");
}

}  // namespace
