// lwhgmlin in cadhost on a file whose coordinates are written with XML
// markup, as XML tools may write them: a comment inside a tuple, a CDATA
// section around the coordinates. The features are drawn where XML puts
// their points and have their attribute rows, with nothing said against
// them.
#include <gtest/gtest.h>

#include <string>

#include "gml/ui/tests/cadhost_session.h"

namespace {

using namespace cadhost_test;

std::string Line(const std::string& toid, const std::string& version, const std::string& coordinates) {
  return "<osgb:topographicMember><osgb:TopographicLine fid='osgb" + toid +
         "'><osgb:featureCode>10019</osgb:featureCode><osgb:version>" + version +
         "</osgb:version><osgb:polyline><gml:LineString><gml:coordinates>" + coordinates +
         "</gml:coordinates></gml:LineString></osgb:polyline></osgb:TopographicLine>"
         "</osgb:topographicMember>\n";
}

TEST(MarkupCoordinatesImport, LinesWithCommentsAndCDataAreDrawnWithTheirRows) {
  Session session("markup_coordinates");
  const std::string gml = session.At("input/markup.gml");
  WriteText(gml,
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
            "xmlns:gml='http://www.opengis.net/gml' fid='MARKUP'>\n"
            "<gml:description>markup</gml:description>\n"
            "<osgb:queryTime>2020-01-01T00:00:00</osgb:queryTime>\n"
            "<osgb:queryExtent><osgb:Rectangle srsName='osgb:BNG'><gml:coordinates>"
            "0,0 1000,1000</gml:coordinates></osgb:Rectangle></osgb:queryExtent>\n" +
                Line("1000000000000001", "3", "300,100 310,<!-- c -->110 320,100") +
                Line("1000000000000002", "4", "<![CDATA[100,100 110,110]]>") +
                Line("1000000000000003", "5", "1<!-- c -->00,2<![CDATA[00 1]]>10,210") +
                "</osgb:FeatureCollection>\n");

  const SessionRun run = session.Run(session.ImportLines() + "!save " + session.At("out.dxf") + "\n");
  ASSERT_EQ(run.status, 0) << run.output;
  // The folder question alone: nothing refused, nothing left out.
  EXPECT_EQ(run.MessageBoxes().size(), 1u) << run.transcript;
  EXPECT_EQ(run.output.find("No OS MasterMap features"), std::string::npos) << run.output;
  EXPECT_EQ(ReadText(session.At("csv/Orvane001_topo_lines.csv")),
            "1000000000000001,3\n1000000000000002,4\n1000000000000003,5\n");
  // Every line is drawn with the points Python's XML parser reads.
  const CommandResult check = CheckImportedDrawings(Quoted(gml) + " " + Quoted(session.At("out.dxf")));
  EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
