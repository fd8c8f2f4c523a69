#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/failure.hpp"
#include "support/temp_dir.hpp"
#include "viewer/svg_map.hpp"

namespace {

using viewer::MapFigures;

TEST(SvgMap, ColourNumbersGiveTheStandardColours) {
  const unsigned first[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF,
                            0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(viewer::colour_rgb(c), first[c - 1]) << c;
  // The rest of the index table, by its rule: hues every 15 degrees in five shades,
  // full and half saturation, then six greys.
  EXPECT_EQ(viewer::colour_rgb(10), 0xFF0000u);
  EXPECT_EQ(viewer::colour_rgb(21), 0xFF9F7Fu);
  EXPECT_EQ(viewer::colour_rgb(30), 0xFF7F00u);
  EXPECT_EQ(viewer::colour_rgb(92), 0x00A500u);
  EXPECT_EQ(viewer::colour_rgb(150), 0x007FFFu);
  EXPECT_EQ(viewer::colour_rgb(249), 0x261317u);
  EXPECT_EQ(viewer::colour_rgb(250), 0x333333u);
  EXPECT_EQ(viewer::colour_rgb(255), 0xFFFFFFu);
  // No colour of its own (by layer, by block, out of the table): black.
  for (int c : {0, 256, -1, 99999}) EXPECT_EQ(viewer::colour_rgb(c), 0u) << c;
}

TEST(SvgMap, TextsAreMadeSafeForXml) {
  EXPECT_EQ(viewer::xml_text("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
  EXPECT_EQ(viewer::xml_text(std::string("\x01\t\x7f") + "\xe9"), "???&#xE9;");
}

class SvgMapFiles : public test_support::TempDirTest {};

std::string expected(const char* name) {
  return std::string(EXPECTED_DIR) + "/four_sheets/" + name;
}

TEST_F(SvgMapFiles, SheetsArePlacedByTheirFramesColumnsToARow) {
  const std::string names[] = {expected("s1.scr"), expected("s2.scr"), expected("s3.scr"),
                               expected("s4.scr")};
  static MapFigures map;
  viewer::measure_map(names, 4, 2, map);
  // Each sheet's frame is 10 x 10 drawing units from (5, 5).
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(map.sheet(k).framed);
    EXPECT_DOUBLE_EQ(map.sheet(k).frame_w, 10.0);
    EXPECT_DOUBLE_EQ(map.sheet(k).frame_h, 10.0);
  }
  const double shift[4][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(map.sheet(k).dx, shift[k - 1][0]) << k;
    EXPECT_EQ(map.sheet(k).dy, shift[k - 1][1]) << k;
  }
  // Without columns: one row.
  viewer::measure_map(names, 4, 0, map);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(map.sheet(k).dx, 10.0 * (k - 1));
    EXPECT_EQ(map.sheet(k).dy, 0.0);
  }
}

TEST_F(SvgMapFiles, TheFrameIsFoundBesideTicksLabelsAndLinesOfOtherLayers) {
  // Bottom side in two pieces with a tick between, a contour along the bottom line that
  // runs beyond the frame on another layer, the left side, then the top and right sides.
  put("a.scr",
      "LAYER\r\nS\r\n0 \r\n"
      "LINE 2,3\r\n6,3\r\n6,2\r\n6,2 \r\n"
      "LINE 6,3\r\n12,3\r\n12,3 \r\n"
      "LINE 2,3\r\n2,8\r\n2,8 \r\n"
      "LINE 2,8\r\n12,8\r\n12,3\r\n12,3 \r\n"
      "LAYER\r\nS\r\nCONTO \r\n"
      "LINE 0,3\r\n40,3\r\n0,90 \r\n");
  put("b.scr", "LINE 2,3\r\n12,3\r\n12,8\r\n2,8\r\n2,3 \r\n");
  const std::string names[] = {"a.scr", "b.scr"};
  static MapFigures map;
  viewer::measure_map(names, 2, 1, map);
  EXPECT_EQ(map.sheet(1).frame_w, 10.0);
  EXPECT_EQ(map.sheet(1).frame_h, 5.0);
  EXPECT_EQ(map.sheet(2).dx, 0.0);
  EXPECT_EQ(map.sheet(2).dy, 5.0);
}

TEST_F(SvgMapFiles, SeveralSheetsNeedAFrameEachOneDoesNot) {
  put("framed.scr", "LINE 0,0\r\n10,0\r\n10,10\r\n0,10\r\n0,0 \r\n");
  put("text.scr", "TEXT 0,0\r\n1\r\n0\r\n only a text\r\n");
  static MapFigures map;
  const std::string one[] = {"text.scr"};
  viewer::measure_map(one, 1, 0, map);
  EXPECT_EQ(map.texts, 1);
  const std::string two[] = {"framed.scr", "text.scr"};
  try {
    viewer::measure_map(two, 2, 0, map);
    ADD_FAILURE() << "not refused";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_LAYOUT);
    EXPECT_EQ(f.file(), "text.scr");
  }
  const std::string many[viewer::MAXSHEETS + 1];
  try {
    viewer::measure_map(many, viewer::MAXSHEETS + 1, 0, map);
    ADD_FAILURE() << "not refused";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_CAPACITY);
  }
}

TEST_F(SvgMapFiles, ThePictureTurnsYUpAndDrawsEachElementWithItsPen) {
  put("s.scr",
      "LAYER\r\nS\r\n0 \r\nCOLOR   7\r\n"
      "LINE 0,0\r\n100,0\r\n100,50\r\n100,50 \r\n"
      "LAYER\r\nS\r\nFAULT \r\nCOLOR   6\r\n"
      "TRACE .500000E+00\r\n10,40\r\n20,40 \r\n"
      "TEXT 10,10\r\n5\r\n90\r\n A&B\r\n");
  const std::string names[] = {"s.scr"};
  static MapFigures map;
  viewer::measure_map(names, 1, 0, map);
  char* buf = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buf, &size);
  viewer::write_svg(names, map, f, "mem");
  std::fclose(f);
  const std::string svg(buf, size);
  std::free(buf);
  // 100 x 50, widened by the trace's half width (0.25), then by 2 % of the longer side
  // (2.01) on each side: the picture spans x from -2.26 and y up to 52.26.
  EXPECT_NE(svg.find("viewBox=\"0 0 104.52 54.52\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<polyline class=\"layer-0\" stroke=\"#000000\""), std::string::npos);
  EXPECT_NE(svg.find("points=\"2.26,52.26 102.26,52.26 102.26,2.26 102.26,2.26\"/>"),
            std::string::npos) << svg;
  EXPECT_NE(svg.find("<polyline class=\"layer-FAULT\" stroke=\"#FF00FF\" stroke-width=\"0.5\" "
                     "points=\"12.26,12.26 22.26,12.26\"/>"),
            std::string::npos) << svg;
  EXPECT_NE(svg.find("<text class=\"layer-FAULT\" stroke=\"none\" fill=\"#FF00FF\" x=\"12.26\" "
                     "y=\"42.26\" font-size=\"5\" transform=\"rotate(-90 12.26 42.26)\">A&amp;B"
                     "</text>"),
            std::string::npos) << svg;
  EXPECT_EQ(svg.find('\r'), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
