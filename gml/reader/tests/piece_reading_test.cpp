// Reading a file in pieces on worker threads must give what one pass over
// it gives: the same records in the same order, bit for bit, the same
// counters, extent, area values and messages, for any piece size and any
// number of workers, plain and gzip, in every mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gml/reader/piece_join.h"
#include "host/ui/message_box.h"
#include "reader_fixture.h"

namespace {

using namespace reader_test;

// A pass over the whole file at once: a piece larger than any test file.
constexpr std::int64_t kOnePiece = std::int64_t{1} << 30;

// Writes two lowercase hex digits per byte, in memory order, so two readings compare bit for bit:
// a double that differs only in its bits, or a padding byte inside a record, shows in the text.
std::string Hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    // The high half of the byte comes first: 0xA5 gives 'a' (0xA5 >> 4 is 10), then '5' (0xA5 &
    // 15).
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// A record's bytes up to a nested list, then the list's entries.
template <typename Record>
std::string Flat(const Record& r, std::size_t upTo = sizeof(Record)) {
  // With `upTo` set to the offset of a nested list, the list's own bytes and every field after it
  // are left out, since the list holds a data pointer that differs between two readings; its
  // entries are then shown by the helpers below.
  return Hex(&r, upTo);
}

// Each point is its tag character, then x, y and z as 8 bytes each, ended by ';'.
std::string LinePoints(const GrowArray& list) {
  std::string out = "[";
  // A list whose marker is not kGrowArrayMarker is shown as "[absent]" and its data is never read,
  // so an unset list compares equal only to another unset list.
  if (list.marker != kGrowArrayMarker) return out + "absent]";
  for (std::int32_t i = 0; i < list.count; ++i) {
    const auto& p = static_cast<const LinePoint*>(list.data)[i];
    out += std::string(1, p.tag) + Hex(&p.x, 8) + Hex(&p.y, 8) + Hex(&p.z, 8) + ";";
  }
  return out + "]";
}

// Each ring point is x and y as 8 bytes each, then its tag as a decimal number.
std::string RingPoints(const GrowArray& list) {
  std::string out = "[";
  if (list.marker != kGrowArrayMarker) return out + "absent]";
  for (std::int32_t i = 0; i < list.count; ++i) {
    const auto& p = static_cast<const RingPoint*>(list.data)[i];
    out += Hex(&p.x, 8) + Hex(&p.y, 8) + std::to_string(p.tag) + ";";
  }
  return out + "]";
}

// Each member reference is its reversed flag as a decimal number, then all bytes of its toid
// array.
std::string Members(const GrowArray& list) {
  std::string out = "[";
  if (list.marker != kGrowArrayMarker) return out + "absent]";
  for (std::int32_t i = 0; i < list.count; ++i) {
    const auto& m = static_cast<const MemberReference*>(list.data)[i];
    out += std::to_string(m.reversed) + Hex(m.toid, sizeof m.toid) + ";";
  }
  return out + "]";
}

// Each value shows all kTermWidth bytes of its text, so bytes past the text's end must match too.
std::string Values(const GrowArray& list) {
  std::string out = "[";
  if (list.marker != kGrowArrayMarker) return out + "absent]";
  for (std::int32_t i = 0; i < list.count; ++i)
    out += Hex(static_cast<const DescriptiveValue*>(list.data)[i].text, kTermWidth) + ";";
  return out + "]";
}

// The attributes' fixed bytes up to `groups`, then the entries of groups, terms and themes in that
// order.
std::string Attributes(const AreaAttributes& a) {
  return Flat(a, offsetof(AreaAttributes, groups)) + Values(a.groups) + Values(a.terms) +
         Values(a.themes);
}

// Everything a reading leaves in the dialog, in order.
struct Reading {
  // Stays -1 when AddInputFile fails, so such a reading never matches one that ran.
  int result = -1;
  std::vector<std::string> records;
  std::vector<std::wstring> messages;
  std::string counters;
  // Copied from the view after the reading; the tests expect 0 for one pass over the whole file
  // and more than 0 when pieces are read by workers.
  std::int32_t piecesJoined = 0;
};

// Shows each entry of a plain list in list order as its kind, a space and `show`'s text; the
// entries are read as Record straight from the list's data.
template <typename Record, typename Show>
void Add(std::vector<std::string>& out, const char* kind, const GrowArray& list, Show show) {
  for (std::int32_t i = 0; i < list.count; ++i)
    out.push_back(std::string(kind) + " " + show(static_cast<const Record*>(list.data)[i]));
}

// Fetches each entry by index into a local copy through PagedGrowArrayGet; an index whose fetch
// fails adds no record.
template <typename Record, typename Show>
void AddPaged(std::vector<std::string>& out, const char* kind, const PagedGrowArray& list,
              Show show) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    Record r;
    if (!PagedGrowArrayGet(&list, i, &r)) continue;
    out.push_back(std::string(kind) + " " + show(r));
  }
}

// Sets the worker count and piece size on a fresh view, runs ProcessGmlFiles with the given `keep`
// and `count`, and gathers everything the tests compare; the defaults keep 1 and count 0 are the
// reading most tests use.
Reading Read(const std::string& path, int workers, std::int64_t pieceBytes, int keep = 1,
             int count = 0) {
  OSGMLInputView view;
  view.readerThreads = workers;
  view.readerPieceBytes = pieceBytes;
  Reading out;
  if (!AddInputFile(view, path)) return out;
  // Cleared before the reading so that only its own messages are gathered, and cleared again after
  // so the next reading starts empty.
  host::ui::ClearMessageBoxes();
  out.result = view.ProcessGmlFiles(keep, L"Stop", count);
  for (const host::ui::MessageBoxRecord& box : host::ui::MessageBoxes())
    out.messages.push_back(box.request.text);
  host::ui::ClearMessageBoxes();
  out.piecesJoined = view.piecesJoined;
  // Lists are added in a fixed order of kinds, so two readings compare kind by kind, and within a
  // kind in the order the reading stored them.
  auto& r = out.records;
  Add<PointFeatureRecord>(r, "point", view.points, [](const auto& p) { return Flat(p); });
  Add<PointFeatureRecord>(r, "symbol", view.symbols, [](const auto& p) { return Flat(p); });
  Add<TextFeatureRecord>(r, "text", view.texts, [](const auto& p) { return Flat(p); });
  Add<RoadNodeRecord>(r, "node", view.roadNodes, [](const auto& p) { return Flat(p); });
  Add<AddressPointRecord>(r, "address", view.addressPoints, [](const auto& p) { return Flat(p); });
  Add<DepartedFeatureToid>(r, "departed", view.departedToids, [](const auto& p) { return Flat(p); });
  Add<CoordinateTuple>(r, "preview", view.previewPoints, [](const auto& p) { return Flat(p); });
  // Paged lists are read entry by entry; a line is its bytes up to `points`, then its points.
  AddPaged<LineFeatureRecord>(r, "line", view.lines, [](const auto& l) {
    return Flat(l, offsetof(LineFeatureRecord, points)) + LinePoints(l.points);
  });
  // An area is shown only by these fields: its `kept` value as a number, its attributes, then its
  // outer and inner ring points.
  AddPaged<AreaFeatureRecord>(r, "area", view.areas, [](const auto& a) {
    return std::to_string(a.kept) + Attributes(a.attributes) + RingPoints(a.outerRing) +
           RingPoints(a.innerRings);
  });
  // The last span starts at roadTerm and runs as long as roadTerm, roadName, startNode and endNode
  // together.
  Add<RoadLinkRecord>(r, "link", view.roadLinks, [](const auto& l) {
    return Flat(l, offsetof(RoadLinkRecord, points)) + LinePoints(l.points) +
           Hex(l.roadTerm, sizeof l.roadTerm + sizeof l.roadName + sizeof l.startNode +
                               sizeof l.endNode);
  });
  Add<RoadRecord>(r, "road", view.roads, [](const auto& road) {
    return Flat(road, offsetof(RoadRecord, members)) + Members(road.members) +
           LinePoints(road.geometry);
  });
  // The ring list's marker is checked in the loop condition, so an absent ring list adds no ring
  // text.
  Add<AreaReferenceRecord>(r, "reference", view.areaReferences, [](const auto& a) {
    std::string rings;
    const auto* entries = static_cast<const RingEntry*>(a.rings.data);
    for (std::int32_t i = 0; a.rings.marker == kGrowArrayMarker && i < a.rings.count; ++i)
      rings += std::to_string(entries[i].outer) + Members(entries[i].members);
    return Attributes(a.attributes) + rings;
  });
  // Counts are compared as their bytes, in this fixed order, with the nested-array count last.
  const std::int32_t counts[] = {
      view.seenRoadLinks, view.seenRoads,   view.seenRoadNodes,     view.seenAreas,
      view.seenPoints,    view.seenAddressPoints, view.seenLines,   view.seenSymbols,
      view.seenTexts,     view.keptRoadNodes, view.keptRoads,       view.keptRoadLinks,
      view.keptAreas,     view.keptPoints,  view.keptAddressPoints, view.keptLines,
      view.keptSymbols,   view.keptTexts,   view.GetNestedArrayCount()};
  // Extent and area totals are compared bit for bit; floating-point sums taken in a different
  // order can differ in their last bits, which this would show.
  const double values[] = {view.readMinX, view.readMinY, view.readMinZ, view.readMaxX,
                           view.readMaxY, view.readMaxZ, view.totalAreaValue,
                           view.keptAreaValue};
  // The counts' hex, a '/', then the values' hex.
  out.counters = Hex(counts, sizeof counts) + "/" + Hex(values, sizeof values);
  return out;
}

// Compares result, counters and messages, then records one by one; the records' ASSERT returns
// from this function at the first difference, naming its index, with `what` traced on every
// failure.
void ExpectSame(const Reading& expected, const Reading& actual, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(actual.result, expected.result);
  EXPECT_EQ(actual.counters, expected.counters);
  EXPECT_EQ(actual.messages, expected.messages);
  // Checked before the loop so that each index taken from `expected` is also in range in `actual`.
  ASSERT_EQ(actual.records.size(), expected.records.size());
  for (std::size_t i = 0; i < expected.records.size(); ++i)
    ASSERT_EQ(actual.records[i], expected.records[i]) << "record " << i;
}

// A Topography file of many members of every kind, with values that carry
// from one feature to the next (a text's height and anchor, a point's
// height above datum), members longer than a small piece, and three numbers
// that cannot be stored far into the file.
std::string MixedFile(int members) {
  // The header holds a description and a query extent before any member.
  std::string s =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
      "xmlns:gml='http://www.opengis.net/gml' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "fid='PIECES'>\n<gml:description>pieces</gml:description>\n"
      "<osgb:queryExtent><osgb:Rectangle srsName='osgb:BNG'>\n"
      "<gml:coordinates>0,0 10000,10000</gml:coordinates></osgb:Rectangle></osgb:queryExtent>\n";
  // A fixed seed makes every call with the same `members` give the same file, so a one-pass
  // reading and a piece reading read identical bytes.
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps, so the seed stays within 32 bits; the low 8 bits are dropped before
  // the modulo.
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  // The fraction is printed without leading zeros: a draw of 5 gives "x.5", not "x.005".
  auto coordinate = [&next]() {
    return std::to_string(next(10000)) + "." + std::to_string(next(1000));
  };
  // A 16-digit number: member 7 gives "1000000000000007", used after the "osgb" prefix.
  auto toid = [](int i) {
    std::string t = std::to_string(1000000000000000LL + i);
    return t;
  };
  // Set once the overflowing tuple is written, so only one line carries it.
  bool badCoordinate = false;
  const char* terms[] = {"Road Or Track", "Path", "Building", "Natural Environment",
                         "Inland Water", "Structure"};
  // Each member takes its draws from `next` in a fixed order; adding or moving a draw changes
  // every member after it.
  for (int i = 0; i < members; ++i) {
    const std::string id = toid(i);
    std::string common = "<osgb:version>" + std::to_string(1 + next(9)) +
                         "</osgb:version><osgb:descriptiveGroup>" + terms[next(6)] +
                         "</osgb:descriptiveGroup>";
    if (next(3) == 0)
      common += "<osgb:descriptiveTerm>" + std::string(terms[next(6)]) + "</osgb:descriptiveTerm>";
    if (next(4) == 0) common += "<osgb:physicalLevel>" + std::to_string(next(100)) + "</osgb:physicalLevel>";
    // For 3000 members these are members 1000 and 2000; their second version number is out of
    // range, and with the bad coordinate they make the three numbers counted in the single message
    // the first test expects.
    if (i == members / 3 || i == 2 * members / 3)
      common += "<osgb:version>99999999999</osgb:version>";
    switch (next(6)) {
      case 0: {
        // Some lines are far longer than a small piece.
        std::string coordinates;
        // One line in twenty has 400 tuples of about 16 characters each, near 6,400 bytes, longer
        // than a 2048-byte piece.
        const int n = next(20) == 0 ? 400 : 2 + static_cast<int>(next(6));
        for (int k = 0; k < n; ++k) coordinates += (k ? " " : "") + coordinate() + "," + coordinate();
        // 1e400 is beyond the largest double, so this tuple cannot be stored; it stands past the
        // middle of the file.
        if (!badCoordinate && i > members / 2) {
          coordinates += " 1,1e400";
          badCoordinate = true;
        }
        s += "<osgb:topographicMember><osgb:TopographicLine fid='osgb" + id + "'>" + common +
             "<osgb:polyline><gml:LineString><gml:coordinates>" + coordinates +
             "</gml:coordinates></gml:LineString></osgb:polyline></osgb:TopographicLine>"
             "</osgb:topographicMember>\n";
        break;
      }
      case 1: {
        // Only half of the points give a height above datum, so points without one follow points
        // with one.
        const std::string datum =
            next(2) ? "<osgb:heightAboveDatum>" + coordinate() + "</osgb:heightAboveDatum>" : "";
        s += "<osgb:topographicMember><osgb:TopographicPoint fid='osgb" + id + "'>" + common +
             datum + "<osgb:point><gml:Point><gml:coordinates>" + coordinate() + "," +
             coordinate() + "</gml:coordinates></gml:Point></osgb:point></osgb:TopographicPoint>"
             "</osgb:topographicMember>\n";
        break;
      }
      case 2: {
        std::string extra;
        // Height, anchor and orientation are each given on only some texts, so texts without them
        // follow texts with them.
        if (next(3) == 0) extra += "<osgb:height>" + std::to_string(next(5)) + ".5</osgb:height>";
        if (next(3) == 0)
          extra += "<osgb:anchorPosition>" + std::to_string(next(9)) + "</osgb:anchorPosition>";
        if (next(2) == 0) extra += "<osgb:orientation>" + std::to_string(next(3600)) + "</osgb:orientation>";
        s += "<osgb:cartographicMember><osgb:CartographicText fid='osgb" + id + "'>" + common +
             extra + "<osgb:textRendering><osgb:font>2</osgb:font></osgb:textRendering>"
             "<osgb:textString>Name " + std::to_string(next(100000)) + "</osgb:textString>"
             "<osgb:point><gml:Point><gml:coordinates>" + coordinate() + "," + coordinate() +
             "</gml:coordinates></gml:Point></osgb:point></osgb:CartographicText>"
             "</osgb:cartographicMember>\n";
        break;
      }
      case 3: {
        std::string ring;
        const std::string first = coordinate() + "," + coordinate();
        ring = first;
        // One area in thirty has 600 inner tuples; the ring holds n tuples between two copies of
        // `first`, so it is closed.
        const int n = next(30) == 0 ? 600 : 3 + static_cast<int>(next(8));
        for (int k = 0; k < n; ++k) ring += " " + coordinate() + "," + coordinate();
        ring += " " + first;
        s += "<osgb:topographicMember><osgb:TopographicArea fid='osgb" + id + "'>" + common +
             "<osgb:calculatedAreaValue>" + coordinate() + "</osgb:calculatedAreaValue>"
             "<osgb:polygon><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>" +
             ring + "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>"
             "</osgb:polygon></osgb:TopographicArea></osgb:topographicMember>\n";
        break;
      }
      case 4: {
        // An area given by lines read before it.
        const std::string line = toid(i - 1 - static_cast<int>(next(5)));
        s += "<osgb:topographicMember><osgb:TopographicArea fid='osgb" + id + "'>" + common +
             "<osgb:calculatedAreaValue>" + coordinate() + "</osgb:calculatedAreaValue>"
             "<osgb:polygon><osgb:outerBoundaryIs><osgb:Ring><osgb:ringMember orientation='+' "
             "xlink:href='#osgb" + line + "'/><osgb:ringMember orientation='-' xlink:href='#osgb" +
             line + "'/></osgb:Ring></osgb:outerBoundaryIs></osgb:polygon>"
             "</osgb:TopographicArea></osgb:topographicMember>\n";
        break;
      }
      default:
        s += "<osgb:cartographicMember><osgb:CartographicSymbol fid='osgb" + id + "'>" + common +
             "<osgb:point><gml:Point><gml:coordinates>" + coordinate() + "," + coordinate() +
             "</gml:coordinates></gml:Point></osgb:point></osgb:CartographicSymbol>"
             "</osgb:cartographicMember>\n";
        break;
    }
  }
  return s + "</osgb:FeatureCollection>\n";
}

// Written in binary mode so the bytes are stored exactly; the stream is a temporary, so it is
// closed and the file complete before the path is returned.
std::string WriteFile(const TempFolder& folder, const char* name, const std::string& content) {
  const std::string path = (folder.Path() / name).string();
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// `content` written as `name` and as its gzip beside it: the two paths.
std::vector<std::string> PlainAndGzip(const TempFolder& folder, const std::string& name,
                                      const std::string& content) {
  const std::string plain = WriteFile(folder, name.c_str(), content);
  const std::string gzip = plain + ".gz";
  // EXPECT rather than ASSERT, since a gtest ASSERT can only stand in a function that returns
  // void.
  EXPECT_TRUE(GzipFile(plain, gzip));
  return {plain, gzip};
}

// Each file is read once as one pass, then with every mix of 1, 3 or 6 workers and pieces of 2048,
// 20000 or 200000 bytes, each compared with that pass.
TEST(PieceReading, EveryPieceSizeAndWorkerCountReadsAsOnePass) {
  TempFolder folder;
  const std::string plain = WriteFile(folder, "mixed.gml", MixedFile(3000));
  const std::string gzip = (folder.Path() / "mixed.gml.gz").string();
  ASSERT_TRUE(GzipFile(plain, gzip));
  for (const std::string& path : {plain, gzip}) {
    const Reading whole = Read(path, 1, kOnePiece);
    // Every reading is compared with this one, so it must have run to the end.
    ASSERT_EQ(whole.result, 1);
    ASSERT_GT(whole.records.size(), 2000u);
    EXPECT_EQ(whole.piecesJoined, 0);
    // The numbers that cannot be stored are counted, the first named by its place.
    ASSERT_EQ(whole.messages.size(), 1u);
    // The message gives the total count of numbers that could not be stored as "(3 in all)".
    EXPECT_NE(whole.messages[0].find(L"(3 in all)"), std::wstring::npos);
    EXPECT_NE(whole.messages[0].find(L"osgb:version '99999999999' is out of range"),
              std::wstring::npos);
    for (int workers : {1, 3, 6}) {
      for (std::int64_t pieceBytes : {2048, 20000, 200000}) {
        const Reading pieces = Read(path, workers, pieceBytes);
        ExpectSame(whole, pieces,
                   path + " workers " + std::to_string(workers) + " piece " +
                       std::to_string(pieceBytes));
        // Without a joined piece, a match could come from a fallback to one pass, which would not
        // test piece reading.
        EXPECT_GT(pieces.piecesJoined, 0) << "no piece was read by a worker";
      }
    }
  }
}

// A member longer than a piece may hold (a line of 600,000 points, about
// 9 MB) is not held in memory: the pieces before it are joined, and the
// file is read on in one pass from there, to the same records, counters and
// messages as one pass over the whole file.
TEST(PieceReading, MemberLongerThanAPieceMayHoldReadsAsOnePass) {
  // Each tuple is like "1000.25,2000.5 ", 15 characters, so the 600,000 tuples are about 9 MB.
  std::string text = MixedFile(600);
  std::string coordinates;
  for (int i = 0; i < 600000; ++i)
    coordinates += std::to_string(1000 + i % 7000) + ".25," + std::to_string(2000 + i / 7000) + ".5 ";
  const std::string member =
      "<osgb:topographicMember><osgb:TopographicLine fid='osgb1999999999999999'>"
      "<osgb:featureCode>10019</osgb:featureCode><osgb:polyline><gml:LineString><gml:coordinates>" +
      coordinates +
      "</gml:coordinates></gml:LineString></osgb:polyline></osgb:TopographicLine>"
      "</osgb:topographicMember>\n";
  // The margin keeps the member well past the longest one a piece may hold.
  ASSERT_GT(static_cast<std::int64_t>(member.size()), kLongestHeldMember + 200000);
  // 26 is the length of "</osgb:topographicMember>\n", so the long member goes in just after the
  // first member end past the middle of the file.
  const std::size_t middle = text.find("</osgb:topographicMember>\n", text.size() / 2) + 26;
  text.insert(middle, member);
  TempFolder folder;
  for (const std::string& path : PlainAndGzip(folder, "long.gml", text)) {
    const Reading whole = Read(path, 1, kOnePiece);
    ASSERT_EQ(whole.result, 1);
    // Three workers on pieces of 20000 bytes: many pieces come before the long member, and some
    // come after it.
    const Reading pieces = Read(path, 3, 20000);
    ExpectSame(whole, pieces, path);
    EXPECT_GT(pieces.piecesJoined, 0) << "no piece before the long member was joined";
  }
}

// A text's height and anchor, and the outline of the last area, stay in the
// pass until a feature sets them again. Here they are set once at the start
// and used again only far beyond any piece's lead-in, so that every later
// piece starts from a guess that lacks them: a piece whose texts take them
// must be read again from the true state, and one that does not use them
// must leave the pass's values as they were.
std::string CarriedValuesFile() {
  // The file has no query extent; every member is a text, a point or an area.
  std::string s =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
      "xmlns:gml='http://www.opengis.net/gml' fid='CARRIED'>\n";
  auto text = [](int i, const std::string& extra) {
    return "<osgb:cartographicMember><osgb:CartographicText fid='osgb" + std::to_string(5000 + i) +
           "'><osgb:version>1</osgb:version>" + extra +
           "<osgb:textString>T" + std::to_string(i) + "</osgb:textString><osgb:point><gml:Point>"
           "<gml:coordinates>" + std::to_string(100 + i) + ",200</gml:coordinates></gml:Point>"
           "</osgb:point></osgb:CartographicText></osgb:cartographicMember>\n";
  };
  auto point = [](int i) {
    return "<osgb:topographicMember><osgb:TopographicPoint fid='osgb" + std::to_string(9000 + i) +
           "'><osgb:version>2</osgb:version><osgb:point><gml:Point><gml:coordinates>" +
           std::to_string(i) + ",5</gml:coordinates></gml:Point></osgb:point>"
           "</osgb:TopographicPoint></osgb:topographicMember>\n";
  };
  // The only text that sets a height (7.5) and an anchor (4), followed by the only area with an
  // outline.
  s += text(0, "<osgb:height>7.5</osgb:height><osgb:anchorPosition>4</osgb:anchorPosition>");
  s += "<osgb:topographicMember><osgb:TopographicArea fid='osgb1'><osgb:version>3</osgb:version>"
       "<osgb:polygon><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>"
       "0,0 10,0 10,10 0,0</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>"
       "</osgb:polygon></osgb:TopographicArea></osgb:topographicMember>\n";
  int i = 1;
  // Four rounds, each of 900 points, 20 texts with no height or anchor, and one point holding a
  // stray area end tag.
  for (int round = 0; round < 4; ++round) {
    // Far more than a lead-in of members that leave the carried values alone.
    for (int k = 0; k < 900; ++k) s += point(i++);
    for (int k = 0; k < 20; ++k) s += text(i++, "");
    // An area's end tag outside any area reads the last area's outline.
    s += "<osgb:topographicMember><osgb:TopographicPoint fid='osgb" + std::to_string(i++) +
         "'></osgb:TopographicArea></osgb:TopographicPoint></osgb:topographicMember>\n";
  }
  return s + "</osgb:FeatureCollection>\n";
}

TEST(PieceReading, CarriedValuesReadAsOnePass) {
  TempFolder folder;
  const std::string content = CarriedValuesFile();
  // Longer than four lead-ins, so most pieces' lead-ins cannot reach back to the values set at the
  // start.
  ASSERT_GT(content.size(), 4 * static_cast<std::size_t>(kLeadInBytes));
  for (const std::string& path : PlainAndGzip(folder, "carried.gml", content)) {
    const Reading whole = Read(path, 1, kOnePiece);
    ASSERT_EQ(whole.result, 1);
    std::size_t texts = 0;
    // rfind with a start of 0 only matches at the start, so this counts records whose kind is
    // "text".
    for (const std::string& record : whole.records) texts += record.rfind("text ", 0) == 0;
    // 81 is the first text plus 4 rounds of 20.
    ASSERT_EQ(texts, 81u);
    for (std::int64_t pieceBytes : {8192, 30000}) {
      const Reading pieces = Read(path, 3, pieceBytes);
      ExpectSame(whole, pieces, path + " piece " + std::to_string(pieceBytes));
      EXPECT_GT(pieces.piecesJoined, 0);
    }
  }
}

// Comments hold members that are not read, one of them hundreds of members
// long, so that pieces and lead-ins start and end inside it; texts are given
// in CDATA sections, and so are coordinates, or a comment stands inside a
// tuple. A piece that starts inside a comment cannot know it: it is read
// again from the true state, and the reading is one pass's.
TEST(PieceReading, CommentsAndCDataReadAsOnePass) {
  // Builds two files from the same members: `text` with markup among coordinates and `unmarked`
  // with the same comments and text CDATA but none among coordinates.
  const std::string mixed = MixedFile(3000);
  std::string text;
  std::string unmarked;  // the same without markup among coordinates
  std::size_t member = 0;
  // Splits line by line, each line keeping its newline; a last line without one runs to the end.
  for (std::size_t at = 0; at < mixed.size();) {
    std::size_t end = mixed.find('\n', at);
    end = end == std::string::npos ? mixed.size() : end + 1;
    std::string line = mixed.substr(at, end - at);
    at = end;
    // Lines that hold no member, such as the header and the closing tag, go unchanged into both
    // files.
    if (line.find("Member><osgb:") == std::string::npos) {
      text += line;
      unmarked += line;
      continue;
    }
    const std::size_t name = line.find("<osgb:textString>");
    // Every other member that has a text string gets a CDATA section holding "a & <b> " before its
    // name; 17 is the length of "<osgb:textString>". Both files get it.
    if (name != std::string::npos && member % 2 == 0) {
      line.insert(name + 17, "<![CDATA[a & <b> ");
      line.insert(line.find("</osgb:textString>"), "]]>");
    }
    // A comment cannot stand inside one: members in comments take CDATA only.
    const bool inComment = member % 37 == 5 || (member >= 1000 && member < 1400);
    std::string marked = line;
    const std::size_t coordinates = marked.find("<gml:coordinates>");
    // Every third member, from the second on, has its coordinates in a CDATA section; 17 is the
    // length of "<gml:coordinates>", and a space stands before "]]>".
    if (coordinates != std::string::npos && member % 3 == 1) {
      marked.insert(coordinates + 17, "<![CDATA[");
      marked.insert(marked.find("</gml:coordinates>"), " ]]>");
    } else if (coordinates != std::string::npos && member % 3 == 2 && !inComment) {
      // The comment goes right after the first comma, between a tuple's x and y.
      marked.insert(marked.find(',', coordinates) + 1, "<!-- c -->");
    }
    // Each member is written to both files: the marked line to `text`, the plain line to
    // `unmarked`, so the two differ only in markup among coordinates.
    for (auto [out, written] : {std::pair{&text, &marked}, std::pair{&unmarked, &line}}) {
      // Members 1000 to 1399 stand inside one comment, 400 members that are never read; a member
      // that would also be in its own comment is written plain there, since comments do not nest.
      if (member == 1000) *out += "<!-- withdrawn:\n";
      if (member % 37 == 5 && (member < 1000 || member >= 1400))
        *out += "<!-- " + written->substr(0, written->size() - 1) + " -->\n";
      else
        *out += *written;
      if (member == 1399) *out += "-->\n";
    }
    ++member;
  }
  TempFolder folder;
  const Reading all = Read(WriteFile(folder, "all.gml", mixed), 1, kOnePiece);
  const Reading withoutMarkup = Read(WriteFile(folder, "unmarked.gml", unmarked), 1, kOnePiece);
  for (const std::string& path : PlainAndGzip(folder, "markup.gml", text)) {
    const Reading whole = Read(path, 1, kOnePiece);
    ASSERT_EQ(whole.result, 1);
    // Leaving out the 400 members in the long comment, besides the single ones, leaves more than
    // 400 fewer records than the file without comments.
    EXPECT_LT(whole.records.size() + 400, all.records.size()) << "members in comments were read";
    // Both files hold the same members in the same comments, so an equal count means no feature
    // was lost to the markup among its coordinates.
    EXPECT_EQ(whole.records.size(), withoutMarkup.records.size())
        << "features with markup among their coordinates were left out";
    for (std::int64_t pieceBytes : {2048, 20000}) {
      const Reading pieces = Read(path, 3, pieceBytes);
      ExpectSame(whole, pieces, path + " piece " + std::to_string(pieceBytes));
      EXPECT_GT(pieces.piecesJoined, 0);
    }
  }
}

TEST(PieceReading, CountAndPreviewReadAsOnePass) {
  TempFolder folder;
  const std::string path = WriteFile(folder, "mixed.gml", MixedFile(1500));
  // Two settings of `keep` and `count`, each piece reading compared with a one pass under the same
  // settings.
  for (const auto& [keep, count] : {std::pair{0, 1}, std::pair{1, 1}}) {
    const Reading whole = Read(path, 1, kOnePiece, keep, count);
    const Reading pieces = Read(path, 4, 8192, keep, count);
    ExpectSame(whole, pieces, "keep " + std::to_string(keep) + " count " + std::to_string(count));
  }
}

// GTEST_SKIP ends the whole test at the first missing sample.
TEST(PieceReading, RealSamplesReadAsOnePass) {
  for (const char* name : {"itn-v7-exeter-ossample.gml", "itn-v6-brixton-crimefighter.gml",
                           "topo-small-v7.gml"}) {
    const std::string path = SharedSample(name);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared samples";
    const Reading whole = Read(path, 1, kOnePiece);
    for (const auto& [keep, count] : {std::pair{1, 0}, std::pair{0, 1}}) {
      // keep 1 with count 0 is Read's default, so the one-pass reading above serves; other
      // settings take their own one pass.
      const Reading expected = keep ? whole : Read(path, 1, kOnePiece, keep, count);
      const Reading pieces = Read(path, 5, 16384, keep, count);
      ExpectSame(expected, pieces, name);
    }
  }
}

// PieceBytes takes the dialog's setting and the text's size in bytes; a text of 64 × 300000 bytes
// is expected to give 300000, a 64th of its size, and a size of 0 or below counts as not known.
TEST(PieceReading, PieceSizeFollowsTheFileWithinBounds) {
  const struct {
    std::int64_t setting;
    double textBytes;
    std::int64_t pieceBytes;
  } cases[] = {
      {0, 200e6, kDefaultPieceBytes},
      {0, 64.0 * 300000, 300000},
      {0, 1e6, kSmallestDefaultPieceBytes},
      {0, 0, kDefaultPieceBytes},  // size not known
      {0, -1, kDefaultPieceBytes},
      {2048, 200e6, 2048},  // the dialog's setting
  };
  for (const auto& c : cases)
    EXPECT_EQ(PieceBytes(c.setting, c.textBytes), c.pieceBytes) << c.textBytes;
}

// FindPieceCut is given the text, a begin of 0, `from`, the text's end, `lookBack` and
// `beginBetweenTags`, and gives the place just after a member's end tag, or -1 for none.
TEST(PieceReading, CutsFallAfterMemberEndsOnly) {
  struct Case {
    const char* text;
    std::int64_t from;
    std::int64_t cut;
    // -1 is the default of no look-back limit.
    std::int64_t lookBack = -1;
    bool beginBetweenTags = true;
  };
  // A cut falls just after the '>': "<a>" is 3 bytes and "</osgb:topographicMember>" 25, so 28; in
  // the fourth case 3 + 19 + 1 + 21 gives 44.
  const Case cases[] = {
      {"<a></osgb:topographicMember> x", 0, 28},
      {"<a></osgb:topographicMember>", 5, -1},  // the '<' stands before `from`
      {"<a></osgb:topographicMember", 0, -1},   // the '>' is not there yet
      {"<a></osgb:Topographic> </osgb:networkMember>", 0, 44},
      {"<a></osgb:ringMember/>", 0, -1},
      {"<a x='</osgb:topographicMember>'>", 0, -1},  // inside an open tag
      {"text </osgb:cartographicMember> <b>", 0, 31},
      {"</gml:featureMember>", 0, -1},
      // Where the bytes before `begin` are unknown (a plain file's piece
      // cut by position), only a '>' close enough before the tag counts.
      {"text </osgb:cartographicMember> <b>", 0, -1, 4096, false},
      {"<a>text </osgb:cartographicMember>", 0, 34, 8, false},
      {"<a>long text </osgb:cartographicMember>", 0, -1, 8, false},
      {"<a>long text </osgb:cartographicMember>", 0, -1, 8, true},
      {"<a><b x='</osgb:cartographicMember>'>", 0, -1, 4096, false},
  };
  // With a look-back of 8, "<a>text " puts the '>' 6 bytes before the tag, so the cut is 3 + 5 +
  // 26 = 34; "long text " puts it 11 bytes back, too far, and a begin between tags does not change
  // that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindPieceCut(c.text, 0, c.from, static_cast<std::int64_t>(std::strlen(c.text)),
                           c.lookBack, c.beginBetweenTags),
              c.cut);
  }
}

}  // namespace
