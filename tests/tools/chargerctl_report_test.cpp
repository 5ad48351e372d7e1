// chargerctl report of real sessions of the phone, opened in headless
// Chromium: the DOM holds the sections and the session's numbers, the
// screenshot's charts are drawn, the browser logs no blocked load (and does
// log one for a page that tries), and Python's HTML parser reads the page
// with every element closed and nothing that loads.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"
#include "support/file_text.h"

namespace {

using namespace chargerctl_test;
using charger_test::FileText;

// chromium on PATH, or empty.
std::string Chromium() {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/chromium";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void PutNode(const std::string &root, const std::string &devicePath, const std::string &value) {
    const std::string path = root + devicePath;
    const std::string temporary = fs::path(path).parent_path() / ".test-new";
    std::ofstream(temporary, std::ios::binary) << value;
    fs::rename(temporary, path);
}

constexpr char kBattery[] = "/sys/class/power_supply/battery/";

class ReportTest : public ::testing::Test {
  protected:
    // Two sessions of 20 samples at 0.1 s: A charges from 87 % to 90 % and
    // warms; B, on its own copy, stays at 87 %.
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C.UTF-8", 1);
        dir_ = charger_test::MakeScratchDir("chargerctl-report");
        ASSERT_FALSE(dir_.empty());
        for (const char *phone : {"/phoneA", "/phoneB"}) {
            fs::copy(SIM_PHONE_ROOT, dir_ + phone, fs::copy_options::recursive);
        }
        tools_test::Child a(CHARGERCTL_PATH, {"--root", dir_ + "/phoneA", "record", dir_ + "/A",
                                              "--interval", "0.1", "--count", "20"});
        tools_test::Child b(CHARGERCTL_PATH, {"--root", dir_ + "/phoneB", "record", dir_ + "/B",
                                              "--interval", "0.1", "--count", "20"});
        std::string line;
        ASSERT_TRUE(a.ReadLine(line));
        const auto start = std::chrono::steady_clock::now();
        for (int step = 1; step <= 3; ++step) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(400 * step));
            PutNode(dir_ + "/phoneA", std::string(kBattery) + "capacity",
                    std::to_string(87 + step) + "\n");
            PutNode(dir_ + "/phoneA", std::string(kBattery) + "temp",
                    std::to_string(305 + 10 * step) + "\n");
            PutNode(dir_ + "/phoneA", std::string(kBattery) + "current_now",
                    std::to_string(1523000 - 200000 * step) + "\n");
        }
        ASSERT_EQ(a.Wait().status, 0);
        ASSERT_EQ(b.Wait().status, 0);
        tools_test::RunResult r =
            tools_test::Run(CHARGERCTL_PATH, {"report", dir_ + "/A", "-o", dir_ + "/one.html"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = tools_test::Run(CHARGERCTL_PATH,
                            {"report", dir_ + "/A", dir_ + "/B", "-o", dir_ + "/both.html"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() { charger_test::RemoveScratchDir(dir_); }

    // Chromium on the page, as Debian ships it, with a fresh profile: the
    // mode's output and the browser's log.
    static tools_test::RunResult Browser(const std::string &page,
                                         const std::vector<std::string> &mode) {
        const std::string chromium = Chromium();
        if (chromium.empty()) {
            ADD_FAILURE() << "chromium is not on PATH (scripts/install-deps installs it)";
            return {-1, "", ""};
        }
        const std::string profile = charger_test::MakeScratchDir("chargerctl-chromium");
        std::vector<std::string> args = {"120",
                                         chromium,
                                         "--headless",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + profile,
                                         "--enable-logging=stderr",
                                         "--v=0"};
        if (geteuid() == 0) args.push_back("--no-sandbox");  // the sandbox refuses root
        args.insert(args.end(), mode.begin(), mode.end());
        args.push_back("file://" + page);
        tools_test::RunResult r = tools_test::RunHost("/usr/bin/timeout", args);
        charger_test::RemoveScratchDir(profile);
        return r;
    }

    // The lines of a browser's log that report a load the page's policy
    // blocked, or any message of its console.
    static std::vector<std::string> Blocked(const std::string &log) {
        std::vector<std::string> lines;
        for (const std::string &l : Lines(log)) {
            if (l.find("CONSOLE") != std::string::npos ||
                l.find("Content Security Policy") != std::string::npos) {
                lines.push_back(l);
            }
        }
        return lines;
    }

    static tools_test::RunResult Check(const std::vector<std::string> &args) {
        std::vector<std::string> all = {REPORT_PAGE_CHECK};
        all.insert(all.end(), args.begin(), args.end());
        return tools_test::RunHost(PYTHON3, all);
    }

    static std::string dir_;
};

std::string ReportTest::dir_;

TEST_F(ReportTest, PythonReadsThePageAndFindsNothingThatLoads) {
    for (const char *page : {"/one.html", "/both.html"}) {
        SCOPED_TRACE(page);
        tools_test::RunResult r = Check({"html", dir_ + page});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The checker itself finds what loads.
    std::string page = FileText(dir_ + "/one.html");
    page.insert(page.find("</main>"), "<img src=\"http://127.0.0.1:9/x.png\">");
    std::ofstream(dir_ + "/loads.html") << page;
    tools_test::RunResult r = Check({"html", dir_ + "/loads.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a <img> element"), std::string::npos) << r.err;
}

TEST_F(ReportTest, BrowserShowsTheSectionsAndTheSessionsNumbers) {
    Json::Value manifest;
    ASSERT_TRUE(ParseStrictJson(FileText(dir_ + "/A/session.json"), manifest));
    tools_test::RunResult r = Browser(dir_ + "/one.html", {"--dump-dom"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &dom = r.out;
    for (const char *heading :
         {"<h3>Device and session</h3>", "<h3>Figures</h3>", "<h3>Charts</h3>",
          "<h3>Status at the start and at the end</h3>", "<h3>Events</h3>", "<h3>Not read</h3>"}) {
        EXPECT_NE(dom.find(heading), std::string::npos) << heading;
    }
    EXPECT_NE(dom.find("id=\"session-1\""), std::string::npos);
    EXPECT_EQ(dom.find("id=\"together\""), std::string::npos) << "one session";
    EXPECT_NE(dom.find("<th>samples</th><td>20</td>"), std::string::npos);
    EXPECT_NE(dom.find("<th>interval</th><td>0.1 s</td>"), std::string::npos);
    EXPECT_NE(dom.find("<th>start</th><td>" + manifest["start_time"].asString() + "</td>"),
              std::string::npos);
    EXPECT_NE(dom.find("<th>size</th><td>" + manifest["size_bytes"].asString() + " bytes"),
              std::string::npos);
    // The status at the start and at the end, and the figures.
    EXPECT_NE(dom.find("<td>charge level</td><td>87 %</td><td>90 %</td>"), std::string::npos);
    EXPECT_NE(dom.find("<td>temperature</td><td>30.5 \u00b0C</td><td>33.5 \u00b0C</td>"),
              std::string::npos);
    EXPECT_NE(dom.find("<th>peak temperature</th><td>33.5 \u00b0C at"), std::string::npos);
    EXPECT_NE(dom.find("<td>level reached 90 %</td>"), std::string::npos);
    EXPECT_NE(dom.find("<code>/sys/class/power_supply/rt_battery/cycle_count</code></td><td>"
                       "missing</td>"),
              std::string::npos);
    // One chart of the session, a panel for capacity, vbat, ibat and batt_temp.
    std::smatch chart;
    ASSERT_TRUE(std::regex_search(dom, chart, std::regex("<svg[^>]*>[\\s\\S]*?</svg>")));
    for (const char *column : {"capacity", "vbat", "ibat", "batt_temp"}) {
        EXPECT_NE(chart.str().find("data-column=\"" + std::string(column) + "\""),
                  std::string::npos)
            << column;
    }
    EXPECT_NE(chart.str().find("20 samples over"), std::string::npos);
    EXPECT_EQ(Blocked(r.err), std::vector<std::string>()) << "nothing loaded, nothing blocked";

    // Two sessions: together first, then each.
    r = Browser(dir_ + "/both.html", {"--dump-dom"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t together = r.out.find("<section id=\"together\">");
    ASSERT_NE(together, std::string::npos);
    EXPECT_LT(together, r.out.find("id=\"session-1\""));
    EXPECT_LT(r.out.find("id=\"session-1\""), r.out.find("id=\"session-2\""));
    EXPECT_NE(r.out.find("<tr class=\"differ\"><th>end level</th><td>90 %</td><td>87 %</td>"),
              std::string::npos);
    EXPECT_NE(r.out.find("<title>charge level over time</title>"), std::string::npos);
    EXPECT_EQ(Blocked(r.err), std::vector<std::string>());
}

// A page that tries to load is blocked by the policy, and the browser's log
// says so: the check above would see a load.
TEST_F(ReportTest, BrowserLogsALoadThePolicyBlocks) {
    std::string page = FileText(dir_ + "/one.html");
    page.insert(page.find("</main>"), "<img src=\"http://127.0.0.1:9/x.png\">");
    std::ofstream(dir_ + "/loads.html") << page;
    tools_test::RunResult r = Browser(dir_ + "/loads.html", {"--dump-dom"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> blocked = Blocked(r.err);
    ASSERT_EQ(blocked.size(), 1u) << r.err;
    EXPECT_NE(blocked[0].find("http://127.0.0.1:9/x.png"), std::string::npos) << blocked[0];
}

// The screenshot of the page shows its charts: the pixels of the first two
// panels' colours are there, in the width of a line over the chart.
TEST_F(ReportTest, ScreenshotShowsTheCharts) {
    const std::string png = dir_ + "/one.png";
    tools_test::RunResult r =
        Browser(dir_ + "/one.html",
                {"--hide-scrollbars", "--window-size=1280,2400", "--screenshot=" + png});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(png)) << r.err;
    struct Colour {
        const char *name;
        const char *r, *g, *b;
    };
    for (const Colour &c :
         {Colour{"capacity's blue", "31", "119", "180"}, Colour{"vbat's red", "214", "39", "40"}}) {
        SCOPED_TRACE(c.name);
        tools_test::RunResult count = Check({"colour", png, c.r, c.g, c.b, "40"});
        ASSERT_EQ(count.status, 0) << count.err;
        EXPECT_GT(std::stoi(count.out), 300) << "a line across the plot and its heading";
    }
    // A blank page has none of them.
    std::ofstream(dir_ + "/blank.html") << "<!DOCTYPE html><title>blank</title>";
    r = Browser(dir_ + "/blank.html",
                {"--hide-scrollbars", "--window-size=1280,2400", "--screenshot=" + png});
    ASSERT_EQ(r.status, 0) << r.err;
    tools_test::RunResult count = Check({"colour", png, "31", "119", "180", "40"});
    EXPECT_EQ(count.out, "0\n");
}

}  // namespace
