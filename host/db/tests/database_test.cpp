/*
 * Tests Database through its public calls. They cover the default content of a new drawing against
 * an empty one, and the change count and marks that tell whether a call altered anything. They
 * also cover case-blind table names and name checks, ids finding their database, the entity walk
 * through polyline vertices, block erasure, handle lookup over near and far handles, and the layer
 * lookup that tries its last answer first. Each test builds its own Database, so no state passes
 * between them.
 */
#include "host/db/database.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace host::db {
namespace {

// A default Database comes with model space, layer 0 (also current), a continuous linetype, a
// STANDARD text style, the ACAD application and an active viewport. kEmpty gives none of these, so
// lookups return null ids and the viewport is nullptr. The linetype is asked for in lower case, so
// that lookup ignores case too.
TEST(Database, NewDrawingHasDefaultContent) {
  Database db;
  EXPECT_FALSE(db.ModelSpace().IsNull());
  EXPECT_FALSE(db.Layer(L"0").IsNull());
  EXPECT_FALSE(db.Linetype(L"continuous").IsNull());
  EXPECT_FALSE(db.TextStyle(L"STANDARD").IsNull());
  EXPECT_FALSE(db.AppId(L"ACAD").IsNull());
  EXPECT_EQ(db.CurrentLayer(), db.Layer(L"0"));
  EXPECT_NE(db.ActiveViewport(), nullptr);

  Database empty(Database::Content::kEmpty);
  EXPECT_TRUE(empty.ModelSpace().IsNull());
  EXPECT_TRUE(empty.Layer(L"0").IsNull());
  EXPECT_EQ(empty.ActiveViewport(), nullptr);
}

// Reading leaves the change count alone; every way to change the database
// moves it, a pointer handed out for writing included.
TEST(Database, TheChangeCountMovesWithEveryWayToChangeTheDatabase) {
  Database db;
  const ObjectId line = db.Append(LineData{{0, 0, 0}, {1, 1, 0}});
  // Going through a const reference selects the const overloads; the same calls made on db itself
  // are the writing ones tested further down.
  const Database& reader = db;
  // Read after the line is appended, so only the reads below are measured against it.
  std::uint64_t count = db.ChangeCount();
  (void)reader.EntityOf(line);
  (void)reader.EntitiesIn(reader.ModelSpace());
  (void)reader.Settings();
  (void)reader.ActiveViewport();
  (void)reader.LayerRecordOf(reader.CurrentLayer());
  (void)reader.NextEntity();
  EXPECT_EQ(db.ChangeCount(), count) << "reading";
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"append", [&] { (void)db.Append(CircleData{{0, 0, 0}, 2}); }},
      {"erase", [&] { (void)db.Erase(line); }},
      {"entity for writing", [&] { db.EntityOf(line)->color = 3; }},
      {"settings for writing", [&] { db.Settings().plinegen = true; }},
      {"view for writing", [&] { db.ActiveViewport()->height = 20; }},
      {"layer", [&] { (void)db.EnsureLayer(L"Roads"); }},
      {"layer for writing", [&] { db.LayerRecordOf(db.CurrentLayer())->color = 5; }},
      {"application", [&] { (void)db.RegisterApp(L"ORVANE"); }},
  };
  // Each entry is measured against the count the previous one left, so every change must move the
  // count on its own, not only in sum.
  for (const auto& [what, change] : changes) {
    change();
    EXPECT_GT(db.ChangeCount(), count) << what;
    count = db.ChangeCount();
  }
}

// A call that leaves the database as it was, or is refused, is no change:
// the current layer made current again, a layer or application that exists
// asked for, an entity erased twice.
TEST(Database, ACallThatChangesNothingLeavesTheChangeCountAlone) {
  Database db;
  const ObjectId roads = db.EnsureLayer(L"Roads");
  const ObjectId line = db.Append(LineData{{0, 0, 0}, {1, 1, 0}});
  const ObjectId polyline = db.AppendPolyline(PolylineData{}, {VertexData{}, VertexData{}});
  ASSERT_TRUE(db.SetLayer(line, L"Roads"));
  ASSERT_TRUE(db.Erase(polyline));
  ASSERT_FALSE(db.AddBlock(L"Tree").IsNull());
  // Counted only after the setup, so the layer, line, erased polyline and block made above are
  // what the calls below find already in place.
  const std::uint64_t count = db.ChangeCount();
  // Names are given in other cases (ROADS, acad, Continuous, TREE, roads) so each entry also
  // checks that the test for an existing name ignores case.
  const std::vector<std::pair<const char*, std::function<void()>>> unchanged = {
      {"current layer again", [&] { EXPECT_TRUE(db.SetCurrentLayer(db.CurrentLayer())); }},
      {"current style again", [&] { EXPECT_TRUE(db.SetCurrentTextStyle(db.CurrentTextStyle())); }},
      {"layer that exists", [&] { EXPECT_EQ(db.EnsureLayer(L"ROADS"), roads); }},
      {"layer taken", [&] { EXPECT_TRUE(db.AddLayer(LayerRecord{0, L"roads"}).IsNull()); }},
      {"missing layer", [&] { EXPECT_FALSE(db.SetCurrentLayer(ObjectId{})); }},
      {"application that exists", [&] { EXPECT_EQ(db.RegisterApp(L"acad"), RegisterResult::kExists); }},
      {"linetype taken", [&] { EXPECT_TRUE(db.AddLinetype(L"Continuous").IsNull()); }},
      {"style taken", [&] { EXPECT_TRUE(db.AddTextStyle(TextStyleRecord{0, L"STANDARD"}).IsNull()); }},
      {"block taken", [&] { EXPECT_TRUE(db.AddBlock(L"TREE").IsNull()); }},
      {"model space kept", [&] { EXPECT_FALSE(db.EraseBlock(db.ModelSpace())); }},
      {"same layer", [&] { EXPECT_TRUE(db.SetLayer(line, L"roads")); }},
      {"erased again", [&] { EXPECT_TRUE(db.Erase(polyline)); }},
  };
  // Unlike the loop of changes, every call is compared with the same starting count, so any single
  // call that moved it fails.
  for (const auto& [what, call] : unchanged) {
    call();
    EXPECT_EQ(db.ChangeCount(), count) << what;
  }
  // Restoring the erased polyline is a change, and brings its vertices back.
  ASSERT_TRUE(db.Erase(polyline, false));
  EXPECT_GT(db.ChangeCount(), count);
  // The polyline's data holds its vertices as handles; they are looked up through the const
  // EntityByHandle so the check itself is no write.
  const auto& vertices = std::get<PolylineData>(db.EntityOf(polyline)->data).vertices;
  ASSERT_EQ(vertices.size(), 2u);
  for (std::uint64_t vertex : vertices) EXPECT_FALSE(std::as_const(db).EntityByHandle(vertex)->erased);
}

// A mark tells what a command set and gave back from a change: the current
// layer or text style made current and restored, a setting changed and put
// back, leave the database as marked; a current layer left changed, a
// setting spelled otherwise, or any object changed, do not.
TEST(Database, AMarkTellsWhatWasGivenBackFromAChange) {
  Database db;
  const ObjectId roads = db.EnsureLayer(L"Roads");
  const ObjectId zero = db.CurrentLayer();
  (void)db.Append(LineData{{0, 0, 0}, {1, 1, 0}});
  const ObjectId style = db.AddTextStyle(TextStyleRecord{0, L"Labels"});
  const ObjectId standard = db.CurrentTextStyle();
  // Unlike the change count, which a pointer handed out for writing moves, ChangedSince reads a
  // value set and put back as no change.
  const DatabaseMark mark = db.Mark();
  EXPECT_FALSE(db.ChangedSince(mark)) << "marked";
  const std::vector<std::pair<const char*, std::function<void()>>> given_back = {
      {"layer",
       [&] {
         EXPECT_TRUE(db.SetCurrentLayer(roads));
         EXPECT_TRUE(db.SetCurrentLayer(zero));
       }},
      {"style",
       [&] {
         EXPECT_TRUE(db.SetCurrentTextStyle(style));
         EXPECT_TRUE(db.SetCurrentTextStyle(standard));
       }},
      {"setting",
       [&] {
         db.Settings().plinegen = true;
         db.Settings().plinegen = false;
       }},
      {"settings only looked at", [&] { (void)db.Settings().currentLinetype; }},
  };
  // All entries are checked against the one mark in turn, so each must leave the database exactly
  // as marked or every later check is spoiled too.
  for (const auto& [what, call] : given_back) {
    call();
    EXPECT_FALSE(db.ChangedSince(mark)) << what;
  }
  // Each change gets a fresh database set up like db, so one change can neither hide nor be blamed
  // for another; the lambdas take the database and entity as arguments for this reason.
  const std::vector<std::pair<const char*, std::function<void(Database&, ObjectId)>>> changed = {
      {"layer left current", [](Database& d, ObjectId) { EXPECT_TRUE(d.SetCurrentLayer(d.Layer(L"Roads"))); }},
      {"style left current",
       [](Database& d, ObjectId) { EXPECT_TRUE(d.SetCurrentTextStyle(d.TextStyle(L"Labels"))); }},
      {"linetype spelled otherwise", [](Database& d, ObjectId) { d.Settings().currentLinetype = L"ByLayer"; }},
      {"entity", [](Database& d, ObjectId entity) { d.EntityOf(entity)->color = 3; }},
      {"layer added", [](Database& d, ObjectId) { (void)d.EnsureLayer(L"Walls"); }},
  };
  // The linetype case shows a setting string is compared as written, so another spelling of the
  // same name counts as a change, unlike table names.
  for (const auto& [what, change] : changed) {
    Database other;
    (void)other.EnsureLayer(L"Roads");
    const ObjectId entity = other.Append(LineData{{0, 0, 0}, {1, 1, 0}});
    (void)other.AddTextStyle(TextStyleRecord{0, L"Labels"});
    const DatabaseMark before = other.Mark();
    change(other, entity);
    EXPECT_TRUE(other.ChangedSince(before)) << what;
  }
}

TEST(Database, TableNamesAreCheckedAndCompareWithoutCase) {
  Database db;
  LayerRecord layer;
  layer.name = L"Roads";
  layer.color = 3;
  ObjectId roads = db.AddLayer(layer);
  ASSERT_FALSE(roads.IsNull());
  EXPECT_EQ(db.Layer(L"ROADS"), roads);
  EXPECT_TRUE(db.AddLayer(layer).IsNull());  // taken
  EXPECT_EQ(db.LayerRecordOf(roads)->linetype, db.Linetype(L"CONTINUOUS").handle);

  for (const wchar_t* bad : {L"", L"a?b", L"a*b", L"a<b", L"a/b", L"a\\b", L"a,b"}) {
    EXPECT_EQ(db.RegisterApp(bad), RegisterResult::kInvalidName) << bad;
  }
  // A long name of capitals, digits and underscores is added, and its lower-case spelling is then
  // reported as existing.
  EXPECT_EQ(db.RegisterApp(L"LARCHWORKS_XGML_OSGB_ABCDEFGHRA"), RegisterResult::kAdded);
  EXPECT_EQ(db.RegisterApp(L"larchworks_xgml_osgb_abcdefghra"), RegisterResult::kExists);
}

// An id can find its database: DatabaseOf answers while that database lives and gives null once it
// is destroyed. Destroying the working database also clears WorkingDatabase. A second database
// gives null for the id, so EntityOf checks which database an id came from, not only its handle.
TEST(Database, IdsFindTheirDatabaseUntilItIsGone) {
  ObjectId id;
  {
    Database side;
    id = side.Append(LineData{{0, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(DatabaseOf(id), &side);
    EXPECT_NE(side.EntityOf(id), nullptr);
    Database other;
    EXPECT_EQ(other.EntityOf(id), nullptr);  // same handle, other database
    SetWorkingDatabase(&side);
  }
  EXPECT_EQ(DatabaseOf(id), nullptr);
  EXPECT_EQ(WorkingDatabase(), nullptr);
}

// NextEntity with no argument starts at the first entity. Given one, it steps through a heavy
// polyline's vertices and its SEQEND before the next entity, and a 3D polyline's vertices carry
// kVertex3d. Erasing takes an entity out of the walk, LastEntity and EntitiesIn. Erasing the
// polyline leaves the line with no successor, and restoring the polyline puts it back after the
// line.
TEST(Database, WalkGoesThroughPolylineVerticesToTheEndMarker) {
  Database db;
  ObjectId line = db.Append(LineData{});
  PolylineData header;
  header.flags = kPolyline3d;
  ObjectId poly = db.AppendPolyline(header, {VertexData{{1, 2, 3}}, VertexData{{4, 5, 6}}});
  ObjectId circle = db.Append(CircleData{{0, 0, 0}, 2});

  std::vector<EntityType> walk;
  for (ObjectId at = db.NextEntity(); !at.IsNull(); at = db.NextEntity(at))
    walk.push_back(db.EntityOf(at)->Type());
  EXPECT_EQ(walk, (std::vector<EntityType>{EntityType::kLine, EntityType::kPolyline,
                                           EntityType::kVertex, EntityType::kVertex,
                                           EntityType::kSeqEnd, EntityType::kCircle}));
  EXPECT_EQ(db.EntityOf(db.NextEntity(poly))->Type(), EntityType::kVertex);
  EXPECT_TRUE(std::get<VertexData>(db.EntityOf(db.NextEntity(poly))->data).flags & kVertex3d);

  EXPECT_EQ(db.LastEntity(), circle);
  ASSERT_TRUE(db.Erase(circle));
  EXPECT_EQ(db.LastEntity(), poly);
  ASSERT_TRUE(db.Erase(poly));
  EXPECT_EQ(db.NextEntity(line), ObjectId{});
  EXPECT_EQ(db.EntitiesIn(db.ModelSpace()), std::vector<ObjectId>{line});
  ASSERT_TRUE(db.Erase(poly, false));
  EXPECT_EQ(db.NextEntity(line), poly);
}

// A new entity takes the current layer, and text takes the current text style. SetLayer looks the
// name up in the entity's own database, so a layer that only db has is refused for an entity of
// side.
TEST(Database, EntitiesTakeTheCurrentLayerAndStyleAndSetLayerResolvesInTheirDatabase) {
  Database db;
  Database side;
  LayerRecord only;
  only.name = L"OnlyHere";
  db.SetCurrentLayer(db.AddLayer(only));
  ObjectId text = db.Append(TextData{});
  EXPECT_EQ(db.EntityOf(text)->layer, db.Layer(L"OnlyHere").handle);
  EXPECT_EQ(std::get<TextData>(db.EntityOf(text)->data).style, db.CurrentTextStyle().handle);

  ObjectId line = side.Append(LineData{});
  EXPECT_FALSE(side.SetLayer(line, L"OnlyHere"));
  EXPECT_TRUE(db.SetLayer(text, L"0"));
}

// EraseBlock also erases the entities the block owns, after which its name finds nothing; model
// space cannot be erased. AddBlock compares names without case.
TEST(Database, ErasingABlockErasesItsEntitiesButNotTheSpaces) {
  Database db;
  ObjectId block = db.AddBlock(L"TREE");
  ObjectId circle = db.Append(CircleData{{0, 0, 0}, 1}, block);
  EXPECT_TRUE(db.AddBlock(L"tree").IsNull());
  EXPECT_TRUE(db.EraseBlock(block));
  EXPECT_TRUE(db.EntityOf(circle)->erased);
  EXPECT_TRUE(db.Block(L"TREE").IsNull());
  EXPECT_FALSE(db.EraseBlock(db.ModelSpace()));
}

}  // namespace
// Entities are found by handle whether their handles follow one another or
// lie far apart, as a file may give them, and in either order.
TEST(Database, EntitiesAreFoundByNearAndFarHandles) {
  Database db;
  const std::uint64_t model = db.ModelSpace().handle;
  // adopt inserts an entity under a chosen handle, as one read from a file, owned by model space.
  // Its x equals its handle, so a lookup that returned the wrong entity would show.
  auto adopt = [&](std::uint64_t handle) {
    Entity entity;
    entity.handle = handle;
    entity.owner = model;
    entity.data = PointData{{static_cast<double>(handle), 0, 0}};
    return db.AdoptEntity(entity);
  };
  // Two handles read from a file, then entities made after them, then two
  // handles far past everything.
  EXPECT_FALSE(adopt(0x40).IsNull());
  EXPECT_FALSE(adopt(0x3000).IsNull());
  std::vector<ObjectId> made;
  // The appended points come between the adoptions, so handles the database gives out mix with
  // handles given to it.
  for (int i = 0; i < 20000; ++i) made.push_back(db.Append(PointData{{1.0 * i, 1, 0}}));
  EXPECT_FALSE(adopt(0x7FFFFFFF).IsNull());
  EXPECT_FALSE(adopt(kLargestHandle).IsNull());
  const std::uint64_t handles[] = {0x40, 0x3000, 0x7FFFFFFF, kLargestHandle};
  for (std::uint64_t handle : handles) {
    SCOPED_TRACE(handle);
    ASSERT_NE(db.EntityByHandle(handle), nullptr);
    EXPECT_EQ(std::get<PointData>(db.EntityByHandle(handle)->data).position.x,
              static_cast<double>(handle));
    EXPECT_TRUE(db.IsHandleTaken(handle));
    // Adopting a handle already in use is refused with a null id.
    EXPECT_TRUE(adopt(handle).IsNull());  // taken
  }
  for (std::size_t i = 0; i < made.size(); ++i)
    ASSERT_EQ(std::get<PointData>(db.EntityOf(made[i])->data).position.x, 1.0 * i);
  EXPECT_EQ(db.EntityByHandle(0x100), nullptr);
  // Lookup is exact: a handle right next to an adopted one finds nothing.
  EXPECT_EQ(db.EntityByHandle(kLargestHandle - 1), nullptr);
  // Model space holds every appended point plus the four adopted entities.
  EXPECT_EQ(db.EntitiesIn(db.ModelSpace()).size(), made.size() + 4);
}

// The layer found last is tried first; renaming, erasing and swapping
// contents never leave it answering for a name it no longer has.
TEST(Database, LayerLookupFollowsRenamesErasuresAndSwaps) {
  Database db;
  const ObjectId a = db.AddLayer(LayerRecord{0, L"Roads"});
  const ObjectId b = db.AddLayer(LayerRecord{0, L"Rivers"});
  EXPECT_EQ(db.Layer(L"ROADS"), a);
  // Renaming through the pointer LayerRecordOf hands out bypasses the database, so Layer must
  // check the name of the layer it tries first rather than trust it.
  db.LayerRecordOf(a)->name = L"Lanes";
  EXPECT_TRUE(db.Layer(L"Roads").IsNull());
  EXPECT_EQ(db.Layer(L"lanes"), a);
  db.LayerRecordOf(a)->erased = true;
  EXPECT_TRUE(db.Layer(L"Lanes").IsNull());
  EXPECT_EQ(db.Layer(L"Rivers"), b);
  Database other;
  // After SwapContents the layers live in other; HandleOf is compared with b.handle because the id
  // b names db, not other.
  db.SwapContents(other);
  EXPECT_TRUE(db.Layer(L"Rivers").IsNull());
  EXPECT_EQ(other.HandleOf(other.Layer(L"Rivers")), b.handle);
}

}  // namespace host::db
