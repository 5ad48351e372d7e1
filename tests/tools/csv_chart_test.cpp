// The chart of a watch --csv run: the SVG read back with a real XML parser
// (python3's xml.etree), its panels, lines, points and units compared with
// the input; rendered to PNG by rsvg-convert; the inputs it refuses; and
// chargerctl plot and watch --svg, which make it.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"
#include "csv_chart.h"
#include "strict_json.h"
#include "support/file_text.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using chargerctl::ChartFromWatchCsv;
using chargerctl::CsvChart;

// Reads an SVG file and prints what a reader of the chart sees, as JSON: the
// title lines, the time labels, and each panel with its heading, unit, tick
// labels, note, the text of an empty panel and its polylines' points.
constexpr char kReadBack[] = R"PY(
import json, sys, xml.etree.ElementTree as ET
S = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
def texts(node, cls):
    return [t.text for t in node.iter(S + 'text') if t.get('class') == cls]
def one(node, cls):
    found = texts(node, cls)
    return found[0] if found else None
panels = []
for g in root.iter(S + 'g'):
    if g.get('class') != 'panel':
        continue
    runs = []
    for p in g.iter(S + 'polyline'):
        runs.append([[float(v) for v in xy.split(',')] for xy in p.get('points').split()])
    panels.append({'column': g.get('data-column'), 'heading': one(g, 'heading'),
                   'unit': one(g, 'unit'), 'ticks': texts(g, 'tick-y'), 'note': one(g, 'note'),
                   'empty': one(g, 'empty'), 'runs': runs,
                   'dots': len([c for c in g.iter(S + 'circle') if c.get('class') == 'dot'])})
print(json.dumps({'width': root.get('width'), 'height': root.get('height'),
                  'title': one(root, 'title'), 'span': one(root, 'span'),
                  'time_ticks': texts(root, 'tick-x'), 'panels': panels}))
)PY";

// Each test gets its own scratch folder. ReadBack makes the chart inside the test process and has
// Python parse the saved file, so a malformed SVG shows up as a failed exit status and not as odd
// values. The SVG text stays in svg_ for a test that needs the raw file.
class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = charger_test::MakeScratchDir("csv-chart");
        // A fatal failure here makes gtest skip the test body, so Save never builds a path from an
        // empty folder name, which would point at the root of the file system.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    // Writes the bytes unchanged and returns the full path. A second call with the same name
    // replaces the file.
    std::string Save(const std::string &name, const std::string &text) const {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement. The file is thus
        // flushed and closed before a child process is given its path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The chart of csv as the XML parser reads it; fails the test when the
    // input is refused or the SVG is not well-formed.
    Json::Value ReadBack(const std::string &csv) {
        CsvChart chart = ChartFromWatchCsv(csv);
        // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void.
        // After a failure the code goes on and the caller gets whatever was parsed, perhaps a null
        // value, so callers check sizes before they index.
        EXPECT_EQ(chart.error, "");
        svg_ = chart.svg;
        // Save runs while the argument list is built, so chart.svg is complete before Python
        // starts.
        tools_test::RunResult r =
            tools_test::RunHost(PYTHON3, {"-c", kReadBack, Save("chart.svg", svg_)});
        EXPECT_EQ(r.status, 0) << r.err;
        Json::Value out;
        EXPECT_TRUE(tools_test::ParseStrictJson(r.out, out)) << r.out;
        return out;
    }

    std::string dir_;
    std::string svg_;
};

// The number of points in each polyline of a panel, in document order. A panel without numbers
// gives an empty vector; a point alone between two gaps still counts as a run of length 1.
std::vector<size_t> RunLengths(const Json::Value &panel) {
    std::vector<size_t> lengths;
    for (const Json::Value &run : panel["runs"]) lengths.push_back(run.size());
    return lengths;
}

// A run of a charging phone: a failed read (empty cell) and a value that is
// not a number in the middle of a column, a value alone between two gaps, a
// multi-line quoted text value, and a scene every read of which failed.
constexpr char kRun[] =
    "time,elapsed_s,capacity,vbat,ibat,batt_temp,charge_status,batt_qmax\n"
    "2025-01-31T14:05:09.250+01:00,0.000,87,4123000,1523000,305,Charging,\n"
    "2025-01-31T14:05:10.250+01:00,1.000,87,4125000,1500000,306,Charging,\n"
    "2025-01-31T14:05:11.250+01:00,2.000,88,,1480000,306,\"Charging\n(fast)\",\n"
    "2025-01-31T14:05:12.250+01:00,3.000,88,4129000,N/A,307,Charging,\n"
    "2025-01-31T14:05:13.250+01:00,4.000,88,4131000,1440000,307,Charging,\n"
    "2025-01-31T14:05:14.250+01:00,5.000,89,4133000,,308,Full,\n"
    "2025-01-31T14:05:15.250+01:00,6.000,89,4135000,1400000,308,Full,\n"
    "2025-01-31T14:05:16.750+01:00,7.500, 90 ,4137000,1380000,309,Full,\n";

// What one column of kRun must turn into. The run lengths follow from the gaps: vbat has an empty
// cell in its third row, which gives 2 and 5; ibat has N/A in the fourth row and an empty cell in
// the sixth, which gives 3, 1 and 2.
struct PanelCase {
    const char *column;
    const char *unit;  // null: no unit
    std::vector<size_t> runs;
    const char *note;   // null: no note
    const char *empty;  // null: the panel has numbers
};

// The table below is in the column order of kRun's header, as panels and cases are compared by
// index. The padded cell " 90 " must count as a number, or capacity would not have 8 points, and
// the quoted value that spans two lines is one value of one row.
TEST_F(ChartTest, OnePanelPerSceneWithALinePerUnbrokenRun) {
    const PanelCase cases[] = {
        {"capacity", "%", {8}, nullptr, nullptr},
        {"vbat", "V", {2, 5}, "1 failed read", nullptr},
        {"ibat", "A", {3, 1, 2}, "1 failed read, 1 value not a number", nullptr},
        {"batt_temp", "\u00b0C", {8}, nullptr, nullptr},
        {"charge_status",
         nullptr,
         {},
         "8 values not numbers",
         "no numbers to plot: the values are text"},
        {"batt_qmax", "mAh", {}, "8 failed reads", "no numbers to plot: every read failed"},
    };
    Json::Value chart = ReadBack(kRun);
    const Json::Value &panels = chart["panels"];
    // Fatal, since the loop and the checks after it index the panels by position.
    ASSERT_EQ(panels.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const PanelCase &c = cases[i];
        // Json::Value has subscript overloads for int and for its unsigned index type, and a
        // size_t would be ambiguous between them.
        const Json::Value &p = panels[static_cast<int>(i)];
        SCOPED_TRACE(c.column);
        EXPECT_EQ(p["column"].asString(), c.column);
        EXPECT_EQ(RunLengths(p), c.runs);
        if (c.unit != nullptr) {
            // The heading carries the unit even where nothing could be plotted: batt_qmax, with 8
            // failed reads, is still headed "batt_qmax (mAh)" but has no axis label.
            EXPECT_EQ(p["heading"].asString(), std::string(c.column) + " (" + c.unit + ")");
            // The unit labels the value axis of a panel with numbers.
            EXPECT_EQ(p["unit"].isNull(), c.empty != nullptr);
            if (c.empty == nullptr) {
                EXPECT_EQ(p["unit"].asString(), c.unit);
            }
        } else {
            EXPECT_EQ(p["heading"].asString(), c.column);
            EXPECT_TRUE(p["unit"].isNull());
        }
        // An absent note and an expected null both become the empty string, so one comparison
        // covers both presence and wording. The next line does the same for the text of an empty
        // panel.
        EXPECT_EQ(p["note"].isNull() ? "" : p["note"].asString(), c.note ? c.note : "");
        EXPECT_EQ(p["empty"].isNull() ? "" : p["empty"].asString(), c.empty ? c.empty : "");
        // A polyline with one point has no length to draw, so such a run needs a dot to be
        // visible. The comparison adds 0 or 1 per run: ibat's 3, 1, 2 gives one dot, vbat's 2, 5
        // gives none.
        size_t single = 0;
        for (size_t n : c.runs) single += n == 1;
        EXPECT_EQ(p["dots"].asUInt(), single);
    }

    // The shared time axis: a row has the same x in every panel, x grows with
    // the time, and the first and last rows span the plot width.
    std::vector<double> x;
    // capacity has a number in every row, so its single run holds the x of all 8 rows and can
    // stand for the whole time axis.
    for (const Json::Value &point : panels[0]["runs"][0]) x.push_back(point[0].asDouble());
    ASSERT_EQ(x.size(), 8u);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    // The rows are at 0, 1 and 7.5 seconds for indexes 0, 1 and 7, so the ratio of distances is
    // 7.5 whatever the plot width. It would be 7 if rows were spaced evenly and not by elapsed_s.
    EXPECT_NEAR((x[7] - x[0]) / (x[1] - x[0]), 7.5, 1e-3);
    std::vector<double> vbatX;
    for (const Json::Value &run : panels[1]["runs"]) {
        for (const Json::Value &point : run) vbatX.push_back(point[0].asDouble());
    }
    // vbat lacks the row at 2.000 seconds, index 2. With that one removed the x values must match
    // exactly, since equal coordinates are written as the same text and parse to the same double.
    std::vector<double> withoutGap = x;
    withoutGap.erase(withoutGap.begin() + 2);
    EXPECT_EQ(vbatX, withoutGap);
    std::vector<std::string> timeTicks;
    for (const Json::Value &t : chart["time_ticks"]) timeTicks.push_back(t.asString());
    // Steps of 2 seconds end at 6, because the next tick, 8, would lie beyond the last sample at
    // 7.5.
    EXPECT_EQ(timeTicks, (std::vector<std::string>{"0", "2", "4", "6"}));

    // Values in the figure's unit: volts on round ticks around 4.12 to 4.14,
    // higher values drawn higher.
    std::vector<double> ticks;
    // The cells run from 4123000 to 4137000 and the labels are in volts, so the ticks must enclose
    // 4.123 to 4.137. The limit of 0.1 on their spread rules out an axis that starts at zero,
    // which would pass the two checks before it.
    for (const Json::Value &t : panels[1]["ticks"]) ticks.push_back(std::stod(t.asString()));
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_LE(ticks.front(), 4.123);
    EXPECT_GE(ticks.back(), 4.137);
    EXPECT_LT(ticks.back() - ticks.front(), 0.1);
    // The second vbat run rises from 4129000 to 4137000 over five points. SVG's y grows downwards,
    // so the later, higher value must have the smaller y.
    const Json::Value &rising = panels[1]["runs"][1];
    EXPECT_GT(rising[0][1].asDouble(), rising[4][1].asDouble());
    EXPECT_EQ(panels[0]["ticks"][0].asString(), "87.0");

    EXPECT_EQ(chart["title"].asString(),
              "capacity, vbat, ibat, batt_temp, charge_status, batt_qmax");
    // The two times are copied from the first and last rows, and the duration is the last
    // elapsed_s less the first, 7.5 - 0, written without trailing zeros.
    EXPECT_EQ(chart["span"].asString(),
              "2025-01-31T14:05:09.250+01:00 to 2025-01-31T14:05:16.750+01:00: 8 samples over "
              "7.5 s");
}

// With one row both the time range and the value range are zero, so scaling must not depend on
// dividing by them. The input also ends its lines with CR LF, and its time cell "T" shows that
// this column is carried as text and not parsed.
TEST_F(ChartTest, OneSampleIsADot) {
    Json::Value chart = ReadBack("time,elapsed_s,capacity\r\nT,0.000,87\r\n");
    const Json::Value &p = chart["panels"][0];
    EXPECT_EQ(RunLengths(p), std::vector<size_t>{1});
    EXPECT_EQ(p["dots"].asInt(), 1);
    EXPECT_EQ(chart["span"].asString(), "T to T: 1 sample over 0 s");
}

// The parser undoes one level of escaping, so reading back a literal "&amp;" proves that the
// ampersand was itself escaped. The doubled quote is CSV for one quote. Byte 01 is not allowed in
// XML 1.0 and FF is not valid UTF-8, so both must appear as visible \x01 and \xFF.
TEST_F(ChartTest, MarkupAndControlBytesInTheInputStayText) {
    Json::Value chart = ReadBack(
        "time,elapsed_s,\"<b>&amp;\"\"x\x01\xff\"\n"
        "<now>&,0.000,1\n<later>&,1.000,2\n");
    EXPECT_EQ(chart["panels"][0]["column"].asString(), "<b>&amp;\"x\\x01\\xFF");
    EXPECT_EQ(chart["span"].asString(), "<now>& to <later>&: 2 samples over 1 s");
}

TEST_F(ChartTest, RendersToPng) {
    // Called for its side effect: it fills svg_, which is then saved for the converter.
    ReadBack(kRun);
    const std::string svg = Save("chart.svg", svg_);
    const std::string png = dir_ + "/chart.png";
    tools_test::RunResult r = tools_test::RunHost(RSVG_CONVERT, {"-o", png, svg});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The checks below read up to byte 23: an 8-byte signature, the first chunk's 4-byte length
    // and 4-byte type, then width at offset 16 and height at 20, 4 bytes each.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG stores integers with the high byte first. Bytes 00 00 03 20 give 3 * 256 + 32 = 800. The
    // cast to unsigned char keeps a byte of 80 or more from being sign-extended and setting all
    // the higher bits.
    auto be32 = [&](size_t at) {
        unsigned v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    Json::Value chart = ReadBack(kRun);
    // Compared as text, so the SVG's width and height must be plain whole numbers, without a unit,
    // and must equal the pixel size of the image.
    EXPECT_EQ(std::to_string(be32(16)), chart["width"].asString());
    EXPECT_EQ(std::to_string(be32(20)), chart["height"].asString());
}

TEST(ChartInput, RefusedWithTheReason) {
    using namespace std::string_literals;
    // std::string and not a C string, so that the last input, built with the s suffix, keeps what
    // follows its zero byte. In the case of -1e308 and 1e308 both values are finite, but their
    // difference, 2e308, overflows a double to infinity, so no scale can be made from it.
    const struct {
        std::string csv;
        std::string error;
    } cases[] = {
        {"", "no header: expected \"time,elapsed_s,SCENE...\""},
        {"\n\n", "no header: expected \"time,elapsed_s,SCENE...\""},
        {"a,b,c\n1,2,3\n", "line 1: the header is not \"time,elapsed_s,SCENE...\""},
        {"time,elapsed_s\nT,0.000\n", "line 1: the header names no scene"},
        {"time,elapsed_s,capacity\n", "no sample: the header is not followed by any row"},
        {"time,elapsed_s,capacity\nT,0.000,87\nT,1.000\n",
         "line 3: 2 fields where the header has 3"},
        {"time,elapsed_s,capacity\nT,0.000,87,1\n", "line 2: 4 fields where the header has 3"},
        {"time,elapsed_s,charge_status\nT,0.000,\"Charging\nT,1.000,Full\n",
         "line 2: a quoted field is not closed"},
        {"time,elapsed_s,capacity\nT,0.000,8\"7\n",
         "line 2: a quote inside a field that is not quoted"},
        {"time,elapsed_s,capacity\nT,0.000,\"87\"x\n",
         "line 2: text after the closing quote of a field"},
        {"time,elapsed_s,capacity\nT,soon,87\n",
         "line 2: elapsed_s 'soon' is not a number of seconds"},
        {"time,elapsed_s,capacity\nT,-1,87\n", "line 2: elapsed_s '-1' is not a number of seconds"},
        {"time,elapsed_s,capacity\nT,inf,87\n",
         "line 2: elapsed_s 'inf' is not a number of seconds"},
        {"time,elapsed_s,capacity\nT,2.000,87\nT,1.500,88\n",
         "line 3: elapsed_s goes back, from 2 to 1.5"},
        {"time,elapsed_s,c\nT,0.000,-1e308\nT,1.000,1e308\n",
         "column 'c': values too far apart to plot"},
        {"time,elapsed_s,capacity\nT,\0\xff,87\n"s,
         "line 2: elapsed_s '\\x00\\xFF' is not a number of seconds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csv);
        CsvChart chart = ChartFromWatchCsv(c.csv);
        EXPECT_EQ(chart.error, c.error);
        // A refusal must leave no partial chart behind: a caller sees either an error or an SVG.
        EXPECT_EQ(chart.svg, "");
    }
}

TEST_F(ChartTest, TooManyPanelsAreRefusedWithTheNumber) {
    std::string csv = "time,elapsed_s";
    for (int i = 0; i < 202; ++i) csv += ",c" + std::to_string(i);
    csv += "\nT,0";
    for (int i = 0; i < 202; ++i) csv += ",1";
    EXPECT_EQ(ChartFromWatchCsv(csv + "\n").error,
              "line 1: the header names 202 scenes, more than the 201 panels a chart holds");
    // One scene fewer is the most a chart holds, within its height.
    csv.erase(csv.find(",c201"), 5);
    csv.pop_back();
    csv.pop_back();
    Json::Value chart = ReadBack(csv + "\n");
    EXPECT_EQ(chart["panels"].size(), 201u);
    EXPECT_LE(std::stod(chart["height"].asString()), 32767);
}

// Many rows in one pixel column: each column keeps its first, least,
// greatest and last point, so the line keeps its highs and lows; a row alone
// between breaks, amid many, still shows.
TEST_F(ChartTest, ManyRowsAreThinnedToThePixelColumnsKeepingTheirExtremes) {
    std::string csv = "time,elapsed_s,capacity,vbat\n";
    constexpr int kRows = 100000;
    for (int i = 0; i < kRows; ++i) {
        // capacity: 50 everywhere but one row of 99 and one of 1; vbat: a gap
        // every other row.
        const int capacity = i == 31337 ? 99 : i == 77777 ? 1 : 50;
        csv += "T," + std::to_string(i) + "," + std::to_string(capacity) + "," +
               (i % 2 == 0 ? "" : std::to_string(4000000 + i % 10)) + "\n";
    }
    Json::Value chart = ReadBack(csv);
    ASSERT_EQ(chart["panels"].size(), 2u);
    const Json::Value &capacity = chart["panels"][0];
    ASSERT_EQ(capacity["runs"].size(), 1u);
    const Json::Value &line = capacity["runs"][0];
    EXPECT_LE(line.size(), 4u * 832);
    double top = 1e9, bottom = -1e9;
    for (const Json::Value &point : line) {
        top = std::min(top, point[1].asDouble());
        bottom = std::max(bottom, point[1].asDouble());
    }
    std::vector<double> ticks;
    for (const Json::Value &t : capacity["ticks"]) ticks.push_back(std::stod(t.asString()));
    // 99 and 1 are drawn: the line spans (about) the whole value axis.
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_LE(ticks.front(), 1);
    EXPECT_GE(ticks.back(), 99);
    EXPECT_GT(bottom - top, 120 * 0.9);
    // vbat: every value stands alone between two gaps; per column they make
    // at most one mark and one line on into the next, not 50000 dots.
    const Json::Value &vbat = chart["panels"][1];
    EXPECT_LE(vbat["runs"].size(), 2u * 832);
    EXPECT_LE(vbat["dots"].asUInt(), 832u);
    EXPECT_GT(vbat["runs"].size(), 832u);
    EXPECT_LT(svg_.size(), 1u << 20);
}

// The first range has an exact answer; the others are checked by properties: the ticks enclose the
// range, their step is 1, 2 or 5 times a power of ten, and each is a multiple of that step. The
// ranges cover negative values, one that crosses zero, very small ones, and one near 1e18 that is
// narrow for its size.
TEST(ChartTicks, RoundStepsCoveringTheRange) {
    EXPECT_EQ(chargerctl::RoundTicks(0, 100), (std::vector<double>{0, 20, 40, 60, 80, 100}));
    const struct {
        double lo, hi;
    } ranges[] = {{4.1234, 4.1567}, {-1.52, 0.25},        {86, 88},        {0, 29.5},
                  {305, 309},       {1e18, 1.0000001e18}, {-0.003, -0.001}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(std::to_string(r.lo) + " .. " + std::to_string(r.hi));
        std::vector<double> t = chargerctl::RoundTicks(r.lo, r.hi);
        // Fatal because the step is taken from the first two ticks.
        ASSERT_GE(t.size(), 4u);
        EXPECT_LE(t.size(), 12u);
        EXPECT_LE(t.front(), r.lo);
        EXPECT_GE(t.back(), r.hi);
        const double step = t[1] - t[0];
        // Divides out the power of ten: a step of 20 has a base-10 logarithm of about 1.3, rounded
        // down to 1, and 20 / 10 = 2. The comparisons allow for rounding, as a step such as 0.01
        // has no exact double.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                    std::fabs(mantissa - 5) < 1e-6)
            << step;
        for (double v : t) {
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6) << v;
            // Negative zero compares equal to 0, so the sign bit is tested as well. As a tick
            // label it could be printed as "-0"; the range from -1.52 to 0.25 has a tick at zero.
            EXPECT_FALSE(std::signbit(v) && v == 0) << "negative zero";
        }
    }
}

// The output of the real watch --csv on the simulated phone: the format the
// chart reads is the one chargerctl writes.
class ChartOfWatchTest : public chargerctl_test::ChargerctlTest {};

TEST_F(ChartOfWatchTest, ChartsWhatWatchWrites) {
    tools_test::RunResult watch =
        Chargerctl({"--root", "{root}", "watch", "capacity", "vbat", "batt_temp", "--csv",
                    "--count", "3", "--interval", "0.01"});
    // Fatal, with the program's error text, as a chart of output from a failed run would say
    // nothing about the format.
    ASSERT_EQ(watch.status, 0) << watch.err;
    CsvChart chart = ChartFromWatchCsv(watch.out);
    ASSERT_EQ(chart.error, "") << watch.out;
    const std::string svg = dir_ + "/watch.svg";
    std::ofstream(svg) << chart.svg;
    tools_test::RunResult r = tools_test::RunHost(PYTHON3, {"-c", kReadBack, svg});
    ASSERT_EQ(r.status, 0) << r.err;
    Json::Value read;
    ASSERT_TRUE(tools_test::ParseStrictJson(r.out, read)) << r.out;
    ASSERT_EQ(read["panels"].size(), 3u);
    for (const Json::Value &p : read["panels"]) {
        // Three samples without a failed read leave no gap, so a panel has one run of 3 points.
        EXPECT_EQ(RunLengths(p), std::vector<size_t>{3}) << p["column"].asString();
    }
    EXPECT_EQ(read["panels"][1]["unit"].asString(), "V");
}

// chargerctl with standard input from a file, through the shell.
tools_test::RunResult ChargerctlWithInput(const std::vector<std::string> &args,
                                          const std::string &input) {
    // exec replaces the shell with the command, so the exit status is that of chargerctl itself.
    std::string script = "exec";
    std::istringstream items(tools_test::CMakeCommand(CHARGERCTL_PATH));
    // The command is a list joined by semicolons, so it may hold more than the program's path. Its
    // items and the arguments are put in single quotes, which keeps blanks and shell characters
    // literal; none of them, nor the input path, may contain a single quote.
    for (std::string item; std::getline(items, item, ';');) script += " '" + item + "'";
    for (const std::string &a : args) script += " '" + a + "'";
    return tools_test::RunHost("/bin/sh", {"-c", script + " < '" + input + "'"});
}

// plot of a real watch run, from a file, from standard input and into a file:
// one well-formed SVG, the chart of that output, a panel per scene.
TEST_F(ChartOfWatchTest, PlotChartsAWatchRun) {
    tools_test::RunResult watch =
        Chargerctl({"--root", "{root}", "watch", "capacity", "vbat", "ibat", "batt_temp", "--csv",
                    "--count", "4", "--interval", "0.01"});
    ASSERT_EQ(watch.status, 0) << watch.err;
    const std::string csv = dir_ + "/run.csv";
    // Saved byte for byte, because the charts made from this file are compared with one made from
    // watch.out in memory.
    std::ofstream(csv, std::ios::binary) << watch.out;

    tools_test::RunResult plot = Chargerctl({"plot", csv});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(plot.err, "");
    // The program must add nothing to the library's chart and change nothing in it. This output
    // then serves as the reference for the other ways to call plot.
    EXPECT_EQ(plot.out, ChartFromWatchCsv(watch.out).svg);
    const std::string svg = dir_ + "/plot.svg";
    std::ofstream(svg, std::ios::binary) << plot.out;
    tools_test::RunResult r = tools_test::RunHost(PYTHON3, {"-c", kReadBack, svg});
    ASSERT_EQ(r.status, 0) << r.err;
    Json::Value read;
    ASSERT_TRUE(tools_test::ParseStrictJson(r.out, read)) << r.out;
    const char *columns[] = {"capacity", "vbat", "ibat", "batt_temp"};
    ASSERT_EQ(read["panels"].size(), std::size(columns));
    for (Json::ArrayIndex i = 0; i < std::size(columns); ++i) {
        EXPECT_EQ(read["panels"][i]["column"].asString(), columns[i]);
        EXPECT_EQ(RunLengths(read["panels"][i]), std::vector<size_t>{4}) << columns[i];
    }

    // No file name and "-" both mean standard input, and "-o -" means standard output; the three
    // must give the same bytes as the call with a file name.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"plot"}, std::vector<std::string>{"plot", "-"},
          std::vector<std::string>{"plot", "-o", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        tools_test::RunResult in = ChargerctlWithInput(args, csv);
        EXPECT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(in.out, plot.out);
    }
    // A folder of its own for the chart, so that counting its entries shows whether a temporary
    // file was left beside it.
    const std::string out = dir_ + "/out/chart.svg";
    fs::create_directories(dir_ + "/out");
    // The file exists beforehand, so the test also covers replacing a chart. The options are then
    // tried after the input file and before it, in short and long form.
    std::ofstream(out) << "an older chart";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"plot", csv, "-o", out},
          std::vector<std::string>{"plot", "--output=" + out, csv}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        tools_test::RunResult file = Chargerctl(args);
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_EQ(file.out, "");
        EXPECT_EQ(charger_test::FileText(out), plot.out);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/out"), fs::directory_iterator()), 1)
            << "no temporary file is left";
    }
}

// chargerctl plot INPUT -o SVG run by python3, which reports as JSON the exit
// status, stderr, the child's peak resident size (KiB), and, when SVG was
// written, its size, whether python's XML parser takes it, its height, its
// panels and polyline points, its texts and the longest row of digits in it
// (an SVG above 64 MiB is not read: the parser would need many times that).
constexpr char kMeasurePlot[] = R"PY(
import json, os, re, resource, subprocess, sys, xml.etree.ElementTree as ET
svg = sys.argv[1]
r = subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
out = {'status': r.returncode, 'err': r.stderr.decode('utf-8', 'replace'),
       'peak_kib': resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}
if os.path.exists(svg):
    out['bytes'] = os.path.getsize(svg)
if out.get('bytes', 0) > 64 << 20:
    out['not_read'] = 'larger than 64 MiB'
elif 'bytes' in out:
    with open(svg, 'rb') as f:
        text = f.read().decode('utf-8', 'replace')
    out['longest_digits'] = max((len(d) for d in re.findall(r'[0-9]+', text)), default=0)
    try:
        S = '{http://www.w3.org/2000/svg}'
        root = ET.parse(svg).getroot()
        out['height'] = float(root.get('height'))
        out['panels'] = len([g for g in root.iter(S + 'g') if g.get('class') == 'panel'])
        out['points'] = sum(len(p.get('points').split()) for p in root.iter(S + 'polyline'))
        out['texts'] = [t.text or '' for t in root.iter(S + 'text')]
        out['texts'] += [g.get('data-column') for g in root.iter(S + 'g')]
        out['texts'].append(root.find(S + 'title').text)
    except ET.ParseError as e:
        out['not_xml'] = str(e)
print(json.dumps(out))
)PY";

// The rows of a long run: capacity rising and falling, a failed read every
// seventh row, vbat with a saw tooth of 1000 rows.
std::string ManyRows(size_t rows) {
    std::string csv = "time,elapsed_s,capacity,vbat\n";
    char row[96];
    for (size_t i = 0; i < rows; ++i) {
        const int capacity = static_cast<int>(50 + 40 * std::sin(static_cast<double>(i) / 5000));
        const std::string cell = i % 7 == 3 ? "" : std::to_string(capacity);
        std::snprintf(row, sizeof(row), "T,%zu.%03zu,%s,%zu\n", i / 1000, i % 1000, cell.c_str(),
                      4000000 + i % 1000);
        csv += row;
    }
    return csv;
}

std::string ManyColumns(size_t columns) {
    std::string csv = "time,elapsed_s";
    for (size_t i = 0; i < columns; ++i) csv += ",c" + std::to_string(i);
    csv += "\nT,0";
    for (size_t i = 0; i < columns; ++i) csv += ",1";
    return csv + "\n";
}

// Bytes of a fixed pseudo-random sequence, zero bytes and all.
std::string Binary(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char &b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

// What no input can make plot exceed: a panel's line holds at most ten points
// a pixel column (832 columns), a panel with everything around it at most
// 400 KiB, the chart at most 32767 pixels high; the peak resident size at
// most 64 MiB and four times the input (the input, eight bytes a cell, the
// chart), checked without a sanitizer, whose shadow memory and held blocks
// are its own.
constexpr double kPointsPerPanel = 10 * 832;
constexpr double kBytesPerPanel = 400 * 1024;
constexpr double kMaxHeight = 32767;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

TEST_F(ChartOfWatchTest, PlotOfAnyInputIsABoundedChartOrARefusal) {
    using namespace std::string_literals;
    const std::string fffe = "\xEF\xBF\xBE", ffff = "\xEF\xBF\xBF", fffd = "\xEF\xBF\xBD";
    const struct {
        const char *name;
        std::string csv;
        std::string refusal;  // empty: a chart
        int panels;
        std::string shown;  // a text the chart shows
    } cases[] = {
        {"U+FFFE and U+FFFF in a name and the times",
         "time,elapsed_s,cap" + fffe + "acity\n" + ffff + "T,0.000,1\nT" + fffe + ",1.000,2\n", "",
         1, "cap" + fffd + "acity"},
        {"10^6 columns", ManyColumns(1000000),
         "line 1: the header names 1000000 scenes, more than the 201 panels a chart holds", 0, ""},
        {"10^6 rows", ManyRows(1000000), "", 2, "T to T: 1000000 samples over 999.999 s"},
        {"a name of 10^6 bytes", "time,elapsed_s," + std::string(1000000, 'n') + "\nT,0,1\n", "", 1,
         std::string(80, 'n') + "..."},
        {"1e100", "time,elapsed_s,c\nT,0,1e100\nT,1e100,-1e100\nT,1e100,1e300\n", "", 1,
         "T to T: 3 samples over 1e+100 s"},
        {"empty", "", "no header: expected \"time,elapsed_s,SCENE...\"", 0, ""},
        {"binary", Binary(65536), "line 1: a quote inside a field that is not quoted", 0, ""},
    };
    std::vector<std::string> command = {dir_ + "/chart.svg"};
    std::istringstream items(tools_test::CMakeCommand(CHARGERCTL_PATH));
    for (std::string item; std::getline(items, item, ';');) command.push_back(item);
    command.insert(command.end(), {"plot", dir_ + "/input.csv", "-o", dir_ + "/chart.svg"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir_ + "/chart.svg");
        std::ofstream(dir_ + "/input.csv", std::ios::binary) << c.csv;
        std::vector<std::string> args = {"-c", kMeasurePlot};
        args.insert(args.end(), command.begin(), command.end());
        tools_test::RunResult r = tools_test::RunHost(PYTHON3, args);
        ASSERT_EQ(r.status, 0) << r.err;
        Json::Value m;
        ASSERT_TRUE(tools_test::ParseStrictJson(r.out, m)) << r.out;
        if (kMeasuresMemory) {
            EXPECT_LE(m["peak_kib"].asDouble() * 1024,
                      64.0 * 1024 * 1024 + 4.0 * static_cast<double>(c.csv.size()));
        }
        if (!c.refusal.empty()) {
            EXPECT_EQ(m["status"].asInt(), 7);
            EXPECT_NE(m["err"].asString().find(c.refusal), std::string::npos) << m["err"];
            EXPECT_FALSE(m.isMember("bytes")) << "nothing written";
            continue;
        }
        if (m["status"].asInt() != 0 || m.isMember("not_xml") || m.isMember("not_read")) {
            ADD_FAILURE() << "status " << m["status"] << ", " << m["err"] << m["not_xml"]
                          << m["not_read"] << ", " << m["bytes"] << " bytes, peak " << m["peak_kib"]
                          << " KiB";
            continue;  // the other cases still run
        }
        EXPECT_EQ(m["panels"].asInt(), c.panels);
        EXPECT_LE(m["points"].asDouble(), kPointsPerPanel * c.panels);
        EXPECT_LE(m["bytes"].asDouble(), kBytesPerPanel * c.panels);
        EXPECT_LE(m["height"].asDouble(), kMaxHeight);
        EXPECT_LE(m["longest_digits"].asInt(), 24) << "numbers in %g form";
        std::set<std::string> texts;
        for (const Json::Value &t : m["texts"]) texts.insert(t.asString());
        EXPECT_EQ(texts.count(c.shown), 1u) << c.shown;
        for (const std::string &t : texts) {
            EXPECT_EQ(t.find(fffe), std::string::npos) << t;
            EXPECT_EQ(t.find(ffff), std::string::npos) << t;
        }
    }
}

// SIGINT or SIGTERM at any point of plot -o: ended at once (128 + the
// signal) or done (0), and the chart's file is the whole chart or not there,
// with no temporary file beside it.
TEST_F(ChartOfWatchTest, PlotEndedBySignalLeavesNoPartOfAChart) {
    const std::string csv = ManyRows(300000);
    const std::string input = dir_ + "/run.csv";
    std::ofstream(input, std::ios::binary) << csv;
    const std::string expected = ChartFromWatchCsv(csv).svg;
    const std::string out = dir_ + "/out";
    const std::string svg = out + "/chart.svg";
    constexpr int kRounds = 40;
    int ended = 0, leftTemporary = 0, leftPart = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int signal = round % 2 == 0 ? SIGINT : SIGTERM;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + strsignal(signal));
        fs::remove_all(out);
        fs::create_directories(out);
        tools_test::Child plot(CHARGERCTL_PATH, {"plot", input, "-o", svg});
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
        plot.Signal(signal);
        tools_test::RunResult r = plot.Wait();
        if (r.status == 128 + signal) {
            ++ended;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::exists(svg)) << "done, and no chart";
        }
        for (const fs::directory_entry &e : fs::directory_iterator(out)) {
            if (e.path().string() != svg) ++leftTemporary;
        }
        if (fs::exists(svg) && charger_test::FileText(svg) != expected) ++leftPart;
    }
    EXPECT_EQ(leftTemporary, 0) << "temporary files left by " << kRounds << " rounds";
    EXPECT_EQ(leftPart, 0) << "of " << kRounds << " rounds left a part of the chart";
    EXPECT_GT(ended, 0) << "no round was ended by its signal";
}

// A refused input: the reason on stderr, exit status 7, nothing written, an
// existing chart file kept.
TEST_F(ChartOfWatchTest, PlotRefusesWhatIsNotAWatchRun) {
    // Shared by all the cases and compared after each one, so the case that touches the old chart
    // is the one that fails.
    const std::string svg = dir_ + "/chart.svg";
    std::ofstream(svg) << "an older chart";
    const struct {
        std::string input;  // written to a file of that name, unless empty
        std::string file;
        int status;
        std::string err;
    } cases[] = {
        {"time,elapsed_s,capacity\nT,0.000,87\nT,1.000\n", "short.csv", 7,
         "is not watch --csv output: line 3: 2 fields where the header has 3"},
        {"capacity\n87\n", "plain.csv", 7,
         "is not watch --csv output: line 1: the header is not \"time,elapsed_s,SCENE...\""},
        {"", "empty.csv", 7,
         "is not watch --csv output: no header: expected \"time,elapsed_s,SCENE...\""},
        {"", "", 7, "cannot read '" + dir_ + "/missing.csv': No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        std::string path = dir_ + "/missing.csv";
        // Decided by the file name and not by the input: empty.csv is created with no bytes in it,
        // while the case without a name leaves the path pointing at a file that does not exist.
        if (!c.file.empty()) {
            path = dir_ + "/" + c.file;
            std::ofstream(path, std::ios::binary) << c.input;
        }
        tools_test::RunResult r = Chargerctl({"plot", path, "-o", svg});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("chargerctl: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(charger_test::FileText(svg), "an older chart");
    }
    // A chart file that cannot be made: exit status 5.
    const std::string csv = dir_ + "/good.csv";
    // The input is valid here, so the missing output folder is the one thing that can fail, which
    // separates status 5 from status 7.
    std::ofstream(csv) << "time,elapsed_s,capacity\nT,0.000,87\n";
    tools_test::RunResult r = Chargerctl({"plot", csv, "-o", dir_ + "/no/such/folder.svg"});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("cannot write the chart to '" + dir_ + "/no/such/folder.svg'"),
              std::string::npos)
        << r.err;
}

// watch --svg: the chart of the samples watch took, the same chart plot makes
// of its --csv rows, at --count and when SIGINT or SIGTERM ends the run.
TEST_F(ChartOfWatchTest, WatchSvgChartsTheSamplesTaken) {
    const std::string capacity = "/sys/class/power_supply/battery/capacity";
    const std::string svg = dir_ + "/watch.svg";
    {
        tools_test::Child watch(CHARGERCTL_PATH, WithRoot({"--root", "{root}", "watch", "capacity",
                                                           "batt_temp", "--csv", "--interval",
                                                           "0.2", "--count", "4", "--svg", svg}));
        std::string header, row;
        ASSERT_TRUE(watch.ReadLine(header));
        ASSERT_TRUE(watch.ReadLine(row));
        WriteNode(capacity, "42\n");  // a later sample sees it
        tools_test::RunResult r = watch.Wait();
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string printed = header + "\n" + row + "\n" + r.out;
        ASSERT_NE(printed.find(",42,"), std::string::npos) << printed;
        EXPECT_EQ(charger_test::FileText(svg), ChartFromWatchCsv(printed).svg);
        tools_test::RunResult back = tools_test::RunHost(PYTHON3, {"-c", kReadBack, svg});
        ASSERT_EQ(back.status, 0) << back.err;
        Json::Value read;
        ASSERT_TRUE(tools_test::ParseStrictJson(back.out, read)) << back.out;
        ASSERT_EQ(read["panels"].size(), 2u);
        const Json::Value &points = read["panels"][0]["runs"][0];
        ASSERT_EQ(points.size(), 4u);
        EXPECT_GT(points[3][1].asDouble(), points[0][1].asDouble()) << "42 is drawn below 87";
    }
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        WriteNode(capacity, "87\n");
        fs::remove(svg);
        tools_test::Child watch(CHARGERCTL_PATH,
                                WithRoot({"--root", "{root}", "watch", "capacity", "--csv",
                                          "--interval", "0.1", "--svg", svg}));
        std::string header, first, second;
        ASSERT_TRUE(watch.ReadLine(header));
        ASSERT_TRUE(watch.ReadLine(first));
        WriteNode(capacity, "86\n");
        ASSERT_TRUE(watch.ReadLine(second));
        watch.Signal(signal);
        tools_test::RunResult r = watch.Wait();
        EXPECT_EQ(r.signal, signal) << "died by the signal; status " << r.status << r.err;
        EXPECT_EQ(r.err, "");
        const std::string printed = header + "\n" + first + "\n" + second + "\n" + r.out;
        EXPECT_EQ(charger_test::FileText(svg), ChartFromWatchCsv(printed).svg) << printed;
    }
    // The chart does not depend on the form watch prints.
    tools_test::RunResult json =
        Chargerctl({"--root", "{root}", "watch", "capacity", "vbat", "--json", "--count", "3",
                    "--interval", "0.01", "--svg", svg});
    ASSERT_EQ(json.status, 0) << json.err;
    tools_test::RunResult back = tools_test::RunHost(PYTHON3, {"-c", kReadBack, svg});
    ASSERT_EQ(back.status, 0) << back.err;
    Json::Value read;
    ASSERT_TRUE(tools_test::ParseStrictJson(back.out, read)) << back.out;
    ASSERT_EQ(read["panels"].size(), 2u);
    EXPECT_EQ(RunLengths(read["panels"][1]), std::vector<size_t>{3});
    EXPECT_EQ(read["panels"][1]["unit"].asString(), "V");
}

TEST_F(ChartOfWatchTest, WatchSvgRefusesAFileItCannotMakeBeforeSampling) {
    // Two ways for the output to be impossible: its folder does not exist, or the path is itself a
    // folder.
    for (const std::string &svg : {dir_ + "/no/such/folder.svg", dir_}) {
        SCOPED_TRACE(svg);
        tools_test::RunResult r = Chargerctl(
            {"--root", "{root}", "watch", "capacity", "--csv", "--count", "1", "--svg", svg});
        EXPECT_EQ(r.status, 5);
        // Not even the CSV header is printed, so the path is tried before any output and a long
        // run cannot end without a place for its chart.
        EXPECT_EQ(r.out, "") << "nothing sampled";
        EXPECT_NE(r.err.find("cannot write the chart to '" + svg + "'"), std::string::npos)
            << r.err;
    }
}

}  // namespace
