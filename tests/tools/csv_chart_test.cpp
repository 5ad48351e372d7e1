// The chart of a watch --csv run: the SVG read back with a real XML parser
// (python3's xml.etree), its panels, lines, points and units compared with
// the input; rendered to PNG by rsvg-convert; the inputs it refuses; and
// chargerctl plot and watch --svg, which make it.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = charger_test::MakeScratchDir("csv-chart");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    std::string Save(const std::string &name, const std::string &text) const {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The chart of csv as the XML parser reads it; fails the test when the
    // input is refused or the SVG is not well-formed.
    Json::Value ReadBack(const std::string &csv) {
        CsvChart chart = ChartFromWatchCsv(csv);
        EXPECT_EQ(chart.error, "");
        svg_ = chart.svg;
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

struct PanelCase {
    const char *column;
    const char *unit;  // null: no unit
    std::vector<size_t> runs;
    const char *note;   // null: no note
    const char *empty;  // null: the panel has numbers
};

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
    ASSERT_EQ(panels.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const PanelCase &c = cases[i];
        const Json::Value &p = panels[static_cast<int>(i)];
        SCOPED_TRACE(c.column);
        EXPECT_EQ(p["column"].asString(), c.column);
        EXPECT_EQ(RunLengths(p), c.runs);
        if (c.unit != nullptr) {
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
        EXPECT_EQ(p["note"].isNull() ? "" : p["note"].asString(), c.note ? c.note : "");
        EXPECT_EQ(p["empty"].isNull() ? "" : p["empty"].asString(), c.empty ? c.empty : "");
        size_t single = 0;
        for (size_t n : c.runs) single += n == 1;
        EXPECT_EQ(p["dots"].asUInt(), single);
    }

    // The shared time axis: a row has the same x in every panel, x grows with
    // the time, and the first and last rows span the plot width.
    std::vector<double> x;
    for (const Json::Value &point : panels[0]["runs"][0]) x.push_back(point[0].asDouble());
    ASSERT_EQ(x.size(), 8u);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    EXPECT_NEAR((x[7] - x[0]) / (x[1] - x[0]), 7.5, 1e-3);
    std::vector<double> vbatX;
    for (const Json::Value &run : panels[1]["runs"]) {
        for (const Json::Value &point : run) vbatX.push_back(point[0].asDouble());
    }
    std::vector<double> withoutGap = x;
    withoutGap.erase(withoutGap.begin() + 2);
    EXPECT_EQ(vbatX, withoutGap);
    std::vector<std::string> timeTicks;
    for (const Json::Value &t : chart["time_ticks"]) timeTicks.push_back(t.asString());
    EXPECT_EQ(timeTicks, (std::vector<std::string>{"0", "2", "4", "6"}));

    // Values in the figure's unit: volts on round ticks around 4.12 to 4.14,
    // higher values drawn higher.
    std::vector<double> ticks;
    for (const Json::Value &t : panels[1]["ticks"]) ticks.push_back(std::stod(t.asString()));
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_LE(ticks.front(), 4.123);
    EXPECT_GE(ticks.back(), 4.137);
    EXPECT_LT(ticks.back() - ticks.front(), 0.1);
    const Json::Value &rising = panels[1]["runs"][1];
    EXPECT_GT(rising[0][1].asDouble(), rising[4][1].asDouble());
    EXPECT_EQ(panels[0]["ticks"][0].asString(), "87.0");

    EXPECT_EQ(chart["title"].asString(),
              "capacity, vbat, ibat, batt_temp, charge_status, batt_qmax");
    EXPECT_EQ(chart["span"].asString(),
              "2025-01-31T14:05:09.250+01:00 to 2025-01-31T14:05:16.750+01:00: 8 samples over "
              "7.5 s");
}

TEST_F(ChartTest, OneSampleIsADot) {
    Json::Value chart = ReadBack("time,elapsed_s,capacity\r\nT,0.000,87\r\n");
    const Json::Value &p = chart["panels"][0];
    EXPECT_EQ(RunLengths(p), std::vector<size_t>{1});
    EXPECT_EQ(p["dots"].asInt(), 1);
    EXPECT_EQ(chart["span"].asString(), "T to T: 1 sample over 0 s");
}

TEST_F(ChartTest, MarkupAndControlBytesInTheInputStayText) {
    Json::Value chart = ReadBack(
        "time,elapsed_s,\"<b>&amp;\"\"x\x01\xff\"\n"
        "<now>&,0.000,1\n<later>&,1.000,2\n");
    EXPECT_EQ(chart["panels"][0]["column"].asString(), "<b>&amp;\"x\\x01\\xFF");
    EXPECT_EQ(chart["span"].asString(), "<now>& to <later>&: 2 samples over 1 s");
}

TEST_F(ChartTest, RendersToPng) {
    ReadBack(kRun);
    const std::string svg = Save("chart.svg", svg_);
    const std::string png = dir_ + "/chart.png";
    tools_test::RunResult r = tools_test::RunHost(RSVG_CONVERT, {"-o", png, svg});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto be32 = [&](size_t at) {
        unsigned v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    Json::Value chart = ReadBack(kRun);
    EXPECT_EQ(std::to_string(be32(16)), chart["width"].asString());
    EXPECT_EQ(std::to_string(be32(20)), chart["height"].asString());
}

TEST(ChartInput, RefusedWithTheReason) {
    using namespace std::string_literals;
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
        EXPECT_EQ(chart.svg, "");
    }
}

TEST(ChartTicks, RoundStepsCoveringTheRange) {
    EXPECT_EQ(chargerctl::RoundTicks(0, 100), (std::vector<double>{0, 20, 40, 60, 80, 100}));
    const struct {
        double lo, hi;
    } ranges[] = {{4.1234, 4.1567}, {-1.52, 0.25},        {86, 88},        {0, 29.5},
                  {305, 309},       {1e18, 1.0000001e18}, {-0.003, -0.001}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(std::to_string(r.lo) + " .. " + std::to_string(r.hi));
        std::vector<double> t = chargerctl::RoundTicks(r.lo, r.hi);
        ASSERT_GE(t.size(), 4u);
        EXPECT_LE(t.size(), 12u);
        EXPECT_LE(t.front(), r.lo);
        EXPECT_GE(t.back(), r.hi);
        const double step = t[1] - t[0];
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                    std::fabs(mantissa - 5) < 1e-6)
            << step;
        for (double v : t) {
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6) << v;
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
        EXPECT_EQ(RunLengths(p), std::vector<size_t>{3}) << p["column"].asString();
    }
    EXPECT_EQ(read["panels"][1]["unit"].asString(), "V");
}

// chargerctl with standard input from a file, through the shell.
tools_test::RunResult ChargerctlWithInput(const std::vector<std::string> &args,
                                          const std::string &input) {
    std::string script = "exec";
    std::istringstream items(tools_test::CMakeCommand(CHARGERCTL_PATH));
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
    std::ofstream(csv, std::ios::binary) << watch.out;

    tools_test::RunResult plot = Chargerctl({"plot", csv});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(plot.err, "");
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

    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"plot"}, std::vector<std::string>{"plot", "-"},
          std::vector<std::string>{"plot", "-o", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        tools_test::RunResult in = ChargerctlWithInput(args, csv);
        EXPECT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(in.out, plot.out);
    }
    const std::string out = dir_ + "/out/chart.svg";
    fs::create_directories(dir_ + "/out");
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

// A refused input: the reason on stderr, exit status 7, nothing written, an
// existing chart file kept.
TEST_F(ChartOfWatchTest, PlotRefusesWhatIsNotAWatchRun) {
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
    for (const std::string &svg : {dir_ + "/no/such/folder.svg", dir_}) {
        SCOPED_TRACE(svg);
        tools_test::RunResult r = Chargerctl(
            {"--root", "{root}", "watch", "capacity", "--csv", "--count", "1", "--svg", svg});
        EXPECT_EQ(r.status, 5);
        EXPECT_EQ(r.out, "") << "nothing sampled";
        EXPECT_NE(r.err.find("cannot write the chart to '" + svg + "'"), std::string::npos)
            << r.err;
    }
}

}  // namespace
