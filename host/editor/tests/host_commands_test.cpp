/*
 * Tests the editor commands and xref attaching against the fixture's drawing db_, which is the
 * working database while they run. Each test runs commands through RunHostCommand or AttachXref.
 * It then checks the entities and viewport left in the drawing and what Shown() recorded. Some
 * tests also save the drawing to a temporary folder and read it back, once through a Python script
 * using the ezdxf library.
 */
#include "host/editor/host_commands.h"

#include "drawing_fixture.h"
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/db/drawing_file.h"
#include "host/db/entity_list.h"
#include "host/db/kept.h"
#include "host/editor/graphics.h"
#include "host/editor/system_variables.h"
#include "host/system/wide_text.h"

namespace {

using HostCommandsTest = DrawingTest;
using host::CommandArg;
using host::CommandSelection;
using host::Status;
using host::db::Point3;

// Builds a new set from the names in order; a refused add fails the test but does not stop it.
host::SelectionSetId SetOf(std::vector<host::EntityName> entities) {
  host::SelectionSetId set = host::NewSelectionSet();
  for (auto e : entities) EXPECT_EQ(host::AddToSelectionSet(set, e), Status::kNormal);
  return set;
}

TEST_F(HostCommandsTest, MoveShiftsEntitiesAndPolylineVertices) {
  host::EntityName line = Line(0, 0, 1, 0);
  host::db::PolylineData header;
  header.flags = host::db::kPolyline3d;
  host::EntityName poly =
      db_.AppendPolyline(header, {host::db::VertexData{{0, 0, 1}}, host::db::VertexData{{2, 0, 2}}});
  host::SelectionSetId set = SetOf({line, poly});
  // The MOVE layout: selection, an empty string closing it, base and second point, here a shift of
  // 5 along y.
  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_MOVE"), CommandSelection{set}, std::wstring(L""),
                                  Point3{0, 0, 0}, Point3{0, 5, 0}}),
            Status::kNormal);
  auto* l = std::get_if<host::db::LineData>(&db_.EntityOf(line)->data);
  EXPECT_EQ(l->start, (Point3{0, 5, 0}));
  EXPECT_EQ(l->end, (Point3{1, 5, 0}));
  auto* pl = std::get_if<host::db::PolylineData>(&db_.EntityOf(poly)->data);
  // The polyline's vertices are entities reached by handle; the second one, at (2,0,2), must end
  // up at (2,5,2).
  auto* v1 = std::get_if<host::db::VertexData>(&db_.EntityByHandle(pl->vertices[1])->data);
  EXPECT_EQ(v1->position, (Point3{2, 5, 2}));
  // A move adds nothing, so model space still holds only the two originals.
  EXPECT_EQ(db_.EntitiesIn(db_.ModelSpace()).size(), 2u);
  // The recorded text shows the name bare, the selection by its count and the empty string in
  // quotes.
  EXPECT_TRUE(host::Shown().Contains("command", L"_MOVE <selection of 2> \"\" (0,0,0) (0,5,0)"));
}

TEST_F(HostCommandsTest, CopyKeepsTheOriginalsLayerColourAndXdata) {
  host::EntityName line = Line(0, 0, 1, 0);
  // The line is put on layer Walls with colour 3 through a group list, so the copy has values
  // other than defaults to keep.
  ASSERT_NE(host::db::ModifyEntity({{-1, line}, {8, L"Walls"}, {62, 3}}), host::db::ModifyResult::kBadList);
  host::db::LwPolylineData lw;
  lw.vertices = {{0, 0}, {1, 1}};
  lw.elevation = 4;
  host::EntityName poly = db_.Append(lw);
  host::SelectionSetId set = SetOf({line, poly});
  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_copy"), CommandSelection{set}, std::wstring(L""),
                                  Point3{0, 0, 0}, Point3{0, 0, 2.5}}),
            Status::kNormal);
  auto all = db_.EntitiesIn(db_.ModelSpace());
  // Copies are appended after the originals in selection order: all[2] copies the line and all[3]
  // the polyline.
  ASSERT_EQ(all.size(), 4u);
  const host::db::Entity* copy_of_line = db_.EntityOf(all[2]);
  EXPECT_EQ(copy_of_line->layer, db_.EntityOf(line)->layer);
  EXPECT_EQ(copy_of_line->color, 3);
  EXPECT_EQ(std::get<host::db::LineData>(copy_of_line->data).start, (Point3{0, 0, 2.5}));
  // The light polyline moves along z through its elevation: 4 plus 2.5 gives 6.5.
  EXPECT_EQ(std::get<host::db::LwPolylineData>(db_.EntityOf(all[3])->data).elevation, 6.5);
  EXPECT_EQ(std::get<host::db::LineData>(db_.EntityOf(line)->data).start, (Point3{0, 0, 0}));
}

// A drawing as another program writes it, without subclasses: a dashed line
// with a lineweight and a thickness, a slanted and narrowed text, a text
// mirrored in plan (its x runs the other way: it lies at 100,50), and a
// block reference with an attribute.
constexpr char kOtherProgramsDrawing[] =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\nA1\n  8\n0\n  6\nDASHED\n370\n35\n 39\n2.5\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n0\n"
    "  0\nTEXT\n  5\nA2\n  8\n0\n 10\n0\n 20\n20\n 30\n0\n 40\n2\n  1\nSlanted\n 41\n0.8\n 51\n15\n"
    "  0\nTEXT\n  5\nA3\n  8\n0\n 10\n-100\n 20\n50\n 30\n0\n 40\n2\n  1\nMirrored\n210\n0\n220\n0\n230\n-1\n"
    "  0\nINSERT\n  5\nA4\n  8\n0\n 66\n1\n  2\nTAG\n 10\n30\n 20\n30\n 30\n0\n"
    "  0\nATTRIB\n  5\nA5\n  8\n0\n 10\n31\n 20\n31\n 30\n0\n 40\n0.5\n  1\nPump 1\n  2\nNAME\n 70\n0\n"
    "  0\nSEQEND\n  5\nA6\n  8\n0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The groups an entity (or an attribute) was read with but for its handle,
// its owner and its points.
using Groups = std::vector<std::pair<int, std::string>>;
Groups GroupsButPoints(const host::db::KeptGroups& groups) {
  Groups out;
  for (const host::db::KeptGroup& g : groups) {
    // Drops the handle (5), the owner (330), group 100 and every point coordinate in 10-18, 20-28
    // and 30-38, all of which may change on a move, copy or save.
    const bool point = (g.code >= 10 && g.code <= 18) || (g.code >= 20 && g.code <= 28) || (g.code >= 30 && g.code <= 38);
    if (g.code != 5 && g.code != 330 && g.code != 100 && !point) out.emplace_back(g.code, g.value);
  }
  return out;
}

// Those of `read` that `written` lacks (a saved entity may say more than
// the file it was read from did: its text style, say).
Groups Missing(const host::db::KeptGroups& written, const host::db::KeptGroups& read) {
  // Each read group needs only one equal group somewhere in the written list. Order and repeats
  // are not compared, and extra written groups are allowed.
  const Groups has = GroupsButPoints(written);
  Groups missing;
  for (const auto& group : GroupsButPoints(read))
    if (std::find(has.begin(), has.end(), group) == has.end()) missing.push_back(group);
  return missing;
}

double FirstX(const host::db::KeptGroups& groups) {
  for (const host::db::KeptGroup& g : groups)
    if (g.code == 10) return std::strtod(g.value.c_str(), nullptr);
  // NaN compares unequal to any expected x, so an entity with no code 10 group fails the check.
  return NAN;
}

// The x of an entity's first point as the database holds it.
double FirstX(host::EntityName entity) {
  const std::optional<host::db::EntityList> list = host::db::GetEntityList(entity);
  const host::db::Group* point = list ? host::db::FindGroup(*list, 10) : nullptr;
  return point != nullptr && point->Point() != nullptr ? point->Point()->x : NAN;
}

// MOVE and COPY by 10,0 of what another program drew: each moved entity and
// each copy lies 10 further east, the mirrored text too (its x falls by 10),
// and keeps every other group it was read with, a block reference its
// attribute. Checked in the saved drawing read again.
TEST_F(HostCommandsTest, MovesAndCopiesKeepWhatTheyWereReadWithAndLieWhereTheyShould) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("copy_kept_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string made = (dir / "made.dxf").string(), saved = (dir / "saved.dxf").string();
  std::ofstream(made, std::ios::binary) << kOtherProgramsDrawing;
  // Expected first-point x of each entity in file order: line, slanted text, mirrored text, block
  // reference.
  const double before[] = {0, 0, -100, 30}, after[] = {10, 10, -110, 40};
  for (const wchar_t* command : {L"_MOVE", L"_copy"}) {
    SCOPED_TRACE(host::EncodeUtf8(command));
    // Each round reads the file into db_ again and expects exactly four entities, so both commands
    // start from the same four.
    ASSERT_TRUE(host::db::ReadDrawing(db_, made).ok());
    std::vector<host::EntityName> read = db_.EntitiesIn(db_.ModelSpace());
    ASSERT_EQ(read.size(), 4u);
    ASSERT_EQ(host::RunHostCommand({std::wstring(command), CommandSelection{SetOf(read)}, std::wstring(L""),
                                    Point3{0, 0, 0}, Point3{10, 0, 0}}),
              Status::kNormal);
    ASSERT_TRUE(host::db::SaveDrawing(db_, saved).ok());
    host::db::Database original(host::db::Database::Content::kEmpty), back(host::db::Database::Content::kEmpty);
    ASSERT_TRUE(host::db::ReadDrawing(original, made).ok());
    ASSERT_TRUE(host::db::ReadDrawing(back, saved).ok());
    // "_MOVE" has 'M' at index 1 and "_copy" has 'c', which tells the two rounds apart.
    const bool copy = command[1] == L'c';
    const std::vector<host::EntityName> was = original.EntitiesIn(original.ModelSpace());
    const std::vector<host::EntityName> now = back.EntitiesIn(back.ModelSpace());
    // A copy doubles the count, and the copies follow the originals, so entity i's copy sits at i
    // + 4.
    ASSERT_EQ(now.size(), copy ? 8u : 4u);
    for (std::size_t i = 0; i < was.size(); ++i) {
      SCOPED_TRACE(i);
      const host::db::Entity* then = original.EntityOf(was[i]);
      const host::db::Entity* moved = back.EntityOf(now[copy ? i + 4 : i]);
      ASSERT_TRUE(moved->kept);
      // Every group the original was read with, apart from handle, owner and points, must be saved
      // again on the moved entity or on the copy.
      EXPECT_EQ(Missing(moved->kept->groups, then->kept->groups), Groups{});
      EXPECT_EQ(FirstX(now[copy ? i + 4 : i]), after[i]);
      if (copy) {
        // After a copy, the original must still lie at its old x.
        EXPECT_EQ(FirstX(now[i]), before[i]);
      }
      ASSERT_EQ(moved->kept->followers.size(), then->kept->followers.size());
      for (std::size_t f = 0; f < then->kept->followers.size(); ++f) {
        const host::db::KeptObject& attribute = moved->kept->followers[f];
        EXPECT_EQ(attribute.type, then->kept->followers[f].type);
        // The followers of the block reference must keep every group except their points, compared
        // as whole lists in order.
        EXPECT_EQ(GroupsButPoints(attribute.groups), GroupsButPoints(then->kept->followers[f].groups));
        if (attribute.type == "ATTRIB") {
          // The attribute moves with its reference: 31 plus 10 gives 41.
          EXPECT_EQ(FirstX(attribute.groups), 41);
        }
        if (copy) {
          // A copied attribute gets a handle of its own, distinct from the original attribute's.
          EXPECT_NE(attribute.handle, back.EntityOf(now[i])->kept->followers[f].handle);
        }
      }
    }
  }
  fs::remove_all(dir);
}

TEST_F(HostCommandsTest, CommandsRefuseArgumentsTheyCannotTake) {
  host::SelectionSetId set = SetOf({Line(0, 0, 1, 0)});
  // Each list is wrong in one way. The cases are: no name; an unknown name; MOVE without the
  // closing empty string; MOVE with a set id never made; LINE with one point; LINE with non-empty
  // text between points; a ZOOM window with one corner; an unknown ZOOM option; and unknown LIMITS
  // and UNDO options.
  const std::vector<std::vector<CommandArg>> bad = {
      {},
      {std::wstring(L"_NOSUCH")},
      {std::wstring(L"_MOVE"), CommandSelection{set}, Point3{}, Point3{}},
      {std::wstring(L"_MOVE"), CommandSelection{999}, std::wstring(L""), Point3{}, Point3{}},
      {std::wstring(L"_LINE"), Point3{}},
      {std::wstring(L"_LINE"), Point3{}, std::wstring(L"x"), Point3{}},
      {std::wstring(L"_ZOOM"), std::wstring(L"_W"), Point3{}},
      {std::wstring(L"_ZOOM"), std::wstring(L"_P")},
      {std::wstring(L"_LIMITS"), std::wstring(L"_MAYBE")},
      {std::wstring(L"_UNDO"), std::wstring(L"_Q")},
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host::RunHostCommand(bad[i]), Status::kError);
  }
  // Refused commands leave only the fixture's line and record nothing under "command".
  EXPECT_EQ(db_.EntitiesIn(db_.ModelSpace()).size(), 1u);
  EXPECT_TRUE(host::Shown().TextsOf("command").empty());
}

TEST_F(HostCommandsTest, LineZoomLimitsUndoRedraw) {
  // Three points and the closing empty string make two lines.
  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_LINE"), Point3{0, 0, 0}, Point3{4, 0, 0},
                                  Point3{4, 2, 0}, std::wstring(L"")}),
            Status::kNormal);
  EXPECT_EQ(db_.EntitiesIn(db_.ModelSpace()).size(), 2u);

  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_ZOOM"), std::wstring(L"_W"), Point3{10, 10, 0},
                                  Point3{0, 0, 0}}),
            Status::kNormal);
  // VIEWSIZE reads the active viewport's height: a 10 by 10 window gives 10 whichever corner comes
  // first.
  EXPECT_EQ(host::GetSystemVariable(L"VIEWSIZE").Number(), 10.0);
  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_ZOOM"), std::wstring(L"_E")}), Status::kNormal);
  // The two lines span x 0 to 4 and y 0 to 2, so the width decides the height and the centre lies
  // midway, at x 2.
  EXPECT_EQ(host::GetSystemVariable(L"VIEWSIZE").Number(), 4.0);  // 4 wide, 2 high, square view
  EXPECT_EQ(db_.ActiveViewport()->centerX, 2.0);

  host::DrawVector(Point3{0, 0, 0}, Point3{1, 1, 0}, 1, false);
  EXPECT_EQ(host::TemporaryVectors().size(), 1u);
  // REDRAW clears the temporary vectors drawn with DrawVector.
  EXPECT_EQ(host::RunHostCommand({std::wstring(L"_redraw")}), Status::kNormal);
  EXPECT_TRUE(host::TemporaryVectors().empty());

  EXPECT_EQ(host::RunHostCommand({std::wstring(L"_LIMITS"), std::wstring(L"_OFF")}), Status::kNormal);
  EXPECT_EQ(host::RunHostCommand({std::wstring(L"_UNDO"), std::wstring(L"_M")}), Status::kNormal);
  // Six accepted commands are recorded: LINE, two ZOOMs, REDRAW, LIMITS and UNDO.
  EXPECT_EQ(host::Shown().TextsOf("command").size(), 6u);
}

// A zoom to the view shown already (a dialog that shows the same areas
// again) is no change to the drawing; one that moves the view is.
TEST_F(HostCommandsTest, AZoomToTheViewShownIsNoChange) {
  // Each zoom frames a window twice as wide as high, from the origin to (size, size/2).
  const auto zoom = [](double size) {
    return host::RunHostCommand({std::wstring(L"_ZOOM"), std::wstring(L"_W"), Point3{0, 0, 0},
                                 Point3{size, size / 2, 0}});
  };
  ASSERT_EQ(zoom(10), Status::kNormal);
  // The count after the first zoom is the baseline. Repeating the same window must leave it
  // unchanged, and a different window must raise it.
  const std::uint64_t count = db_.ChangeCount();
  for (int again = 0; again < 3; ++again) {
    ASSERT_EQ(zoom(10), Status::kNormal);
    EXPECT_EQ(db_.ChangeCount(), count) << again;
  }
  ASSERT_EQ(zoom(20), Status::kNormal);
  EXPECT_GT(db_.ChangeCount(), count);
  EXPECT_EQ(host::GetSystemVariable(L"VIEWSIZE").Number(), 20.0);
}

TEST_F(HostCommandsTest, RedrawHighlightsEntities) {
  host::EntityName line = Line(0, 0, 1, 0);
  // Highlighting adds the entity to HighlightedEntities and unhighlighting removes it; mode 9 and
  // a null name are refused.
  EXPECT_TRUE(host::RedrawEntity(line, host::kRedrawHighlight));
  EXPECT_EQ(host::HighlightedEntities(), std::vector<host::EntityName>{line});
  EXPECT_TRUE(host::RedrawEntity(line, host::kRedrawUnhighlight));
  EXPECT_TRUE(host::HighlightedEntities().empty());
  EXPECT_FALSE(host::RedrawEntity(line, 9));
  EXPECT_FALSE(host::RedrawEntity(host::EntityName{}, host::kRedrawHighlight));
}

}  // namespace

namespace {

TEST_F(HostCommandsTest, XrefAttachInsertsTheDrawingAsABlockAtTheOrigin) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("xref_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The tile is built in a database of its own with one line and saved as .dxf.
    host::db::Database tile;
    (void)tile.Append(host::db::LineData{{0, 0, 0}, {1, 1, 0}});
    ASSERT_TRUE(host::db::SaveDrawing(tile, (dir / "SU1234.dxf").string()));
  }
  // The attach is given the .dwg name of the .dxf saved beside it, and the test expects the read
  // to succeed through that name.
  const std::wstring dwg = (dir / "SU1234.dwg").wstring();
  ASSERT_EQ(host::AttachXref(dwg, L"SU1234"), Status::kNormal);
  host::db::ObjectId block = db_.Block(L"SU1234");
  ASSERT_FALSE(block.IsNull());
  // The block holds the tile's single line, and model space holds one reference to it at the
  // origin.
  EXPECT_EQ(db_.EntitiesIn(block).size(), 1u);
  auto refs = db_.EntitiesIn(db_.ModelSpace());
  ASSERT_EQ(refs.size(), 1u);
  const auto& insert = std::get<host::db::InsertData>(db_.EntityOf(refs[0])->data);
  EXPECT_EQ(insert.block, block.handle);
  EXPECT_EQ(insert.position, (Point3{0, 0, 0}));
  EXPECT_TRUE(host::Shown().Contains("xref", L"SU1234"));

  // Attached again: another reference of the same definition.
  ASSERT_EQ(host::AttachXref(dwg, L"SU1234"), Status::kNormal);
  // A second attach under the same name reuses the block: same id, still one entity inside it, and
  // a second reference in model space.
  EXPECT_EQ(db_.Block(L"SU1234"), block);
  EXPECT_EQ(db_.EntitiesIn(block).size(), 1u);
  refs = db_.EntitiesIn(db_.ModelSpace());
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(std::get<host::db::InsertData>(db_.EntityOf(refs[1])->data).block, block.handle);
  // A file that does not exist is refused and adds no reference.
  EXPECT_EQ(host::AttachXref((dir / "none.dwg").wstring(), L"none"), Status::kError);
  EXPECT_EQ(db_.EntitiesIn(db_.ModelSpace()).size(), 2u);
  fs::remove_all(dir);
}

// A zoom changes the view of a drawing opened from another program and
// nothing else of its active viewport: snap and grid spacing, circle sides,
// elevation and render mode come back from the saved file as they were.
TEST_F(HostCommandsTest, AZoomKeepsTheRestOfAnOpenedDrawingsViewport) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zoom_vport_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string made = (folder / "made.dxf").string(), saved = (folder / "saved.dxf").string();
  // Runs a script with the path as its only argument and returns what it printed, errors included.
  // The script is wrapped in single quotes on the shell line, so the scripts use only double
  // quotes.
  auto python = [](const std::string& script, const std::string& path) {
    std::string out;
    if (std::FILE* pipe = popen(("/usr/bin/python3 -c '" + script + "' '" + path + "' 2>&1").c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    return out;
  };
  const std::string fields =
      "import ezdxf,sys\n"
      "names=(\"snap_spacing\",\"grid_spacing\",\"circle_sides\",\"elevation\",\"render_mode\",\"snap_on\",\"grid_on\")\n";
  // The making script prints nothing on success, so any output, such as an error, fails the
  // assertion and is shown.
  ASSERT_EQ(python(fields +
                       "d=ezdxf.new(\"R2000\")\n"
                       "v=d.viewports.get(\"*Active\")[0]\n"
                       "v.dxf.snap_spacing=(0.25,0.5); v.dxf.grid_spacing=(10,20); v.dxf.circle_sides=2000\n"
                       "v.dxf.elevation=12.5; v.dxf.render_mode=2; v.dxf.snap_on=1; v.dxf.grid_on=1\n"
                       "v.dxf.center=(5,5); v.dxf.height=10\n"
                       "d.modelspace().add_line((0,0),(100,50))\n"
                       "d.saveas(sys.argv[1])\n",
                   made),
            "");
  const std::string read =
      fields +
      "v=ezdxf.readfile(sys.argv[1]).viewports.get(\"*Active\")[0]\n"
      "print(\" \".join(str(v.dxf.get(n)) for n in names), tuple(v.dxf.center), v.dxf.height)\n";
  const std::string before = python(read, made);
  // A starts-with check: the fields must read back as they were set before the drawing is opened
  // here.
  ASSERT_EQ(before.rfind("(0.25, 0.5, 0.0) (10.0, 20.0, 0.0) 2000 12.5 2 1 1", 0), 0u) << before;

  host::db::Database opened(host::db::Database::Content::kEmpty);
  ASSERT_TRUE(host::db::ReadDrawing(opened, made).ok());
  // The opened drawing becomes the working database so the zoom acts on it; db_ is restored after
  // saving.
  host::db::SetWorkingDatabase(&opened);
  // The window from (0,0) to (40,20) moves the view's centre to (20,10).
  ASSERT_EQ(host::RunHostCommand({std::wstring(L"_ZOOM"), std::wstring(L"_W"), Point3{0, 0, 0},
                                  Point3{40, 20, 0}}),
            Status::kNormal);
  ASSERT_TRUE(host::db::SaveDrawing(opened, saved).ok());
  host::db::SetWorkingDatabase(&db_);

  const std::string after = python(read, saved);
  // The output before the new centre must equal the output before the old centre, so every named
  // field comes back unchanged.
  EXPECT_EQ(after.substr(0, after.find(" (20")), before.substr(0, before.find(" (5"))) << after;
  EXPECT_NE(after.find("(20.0, 10.0"), std::string::npos) << after;  // the new view
  std::filesystem::remove_all(folder);
}

}  // namespace
