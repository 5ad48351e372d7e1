/*
 * Builds one HTML page, style and charts included, from recorded sessions, and sends it to a file
 * or to standard output. WriteReport loads the folders one by one and gives up at the first that
 * fails, before any output is made; ReportPage then joins the pieces. The helpers take loaded data
 * and return finished markup, so text is escaped where it is joined in and the result must not be
 * escaped again. Where there is nothing to show, most of them return a short paragraph instead of
 * an empty table. With several sessions a comparison comes first, and its letters match those in
 * the headings of the single sections.
 */
#include "report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "battery_status.h"
#include "charger_version.h"
#include "cli_options.h"
#include "cli_output.h"
#include "compare.h"
#include "csv_chart.h"
#include "sample_pacer.h"
#include "session_figures.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

// Text for HTML character data and attribute values: printable text with
// the markup characters escaped.
std::string Html(std::string_view bytes) {
    std::string out;
    for (char c : Utf8OrLatin1(bytes)) {
        // An empty entity means that the character needs no escaping.
        const std::string_view entity = MarkupEntity(c);
        if (!entity.empty()) {
            out += entity;
        } else {
            // Control characters other than newline and tab become spaces, as HTML text may not
            // hold them. The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
            // negative there, fall below 0x20 and be lost.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') ? ' ' : c;
        }
    }
    return out;
}

// The text is cut at 63 characters, the room that the buffer leaves beside the closing zero.
std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    return text;
}

// Goes into the style element unescaped, so it must not contain a closing style tag. The class
// names are those that the builders below write out; renaming one means changing both places. In
// print each section starts a new page except the first, and the navigation is hidden.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; color: #1d1d1f;
       background: #f4f5f7; margin: 0; }
main { max-width: 1120px; margin: 0 auto; padding: 24px 28px 48px; }
header h1 { font-size: 26px; margin: 8px 0 4px; }
header p { margin: 0; color: #555; }
section { background: #fff; border: 1px solid #dcdfe4; border-radius: 8px; padding: 8px 24px 20px;
          margin: 24px 0; }
h2 { font-size: 20px; margin: 14px 0 6px; }
h3 { font-size: 16px; margin: 18px 0 6px; color: #333; }
table { border-collapse: collapse; margin: 4px 0 8px; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 3px 12px 3px 0; border-bottom: 1px solid #eceef1;
         vertical-align: top; }
th { font-weight: 600; color: #444; }
td.num { text-align: right; }
tr.differ td { background: #fff4d6; }
.columns { display: flex; flex-wrap: wrap; gap: 8px 40px; }
figure { margin: 8px 0; }
figure svg { max-width: 100%; height: auto; display: block; }
figcaption { color: #555; font-size: 13px; }
.none { color: #777; font-style: italic; }
code { font-size: 13px; }
nav ul { margin: 4px 0; padding-left: 20px; }
@media print {
  body { background: #fff; font-size: 11pt; }
  main { max-width: none; padding: 0; }
  section { border: none; padding: 0; margin: 0 0 12pt; break-before: page; }
  section:first-of-type { break-before: auto; }
  figure, table { break-inside: avoid; }
  nav { display: none; }
}
)";

// The rows of a session's scenes.csv as the status report reads them.
Reading CellReading(const WatchTable &table, size_t row, KvSceneId id) {
    // The first member of the result is the outcome: 0 for a value, 1 for a failed read, 2 for a
    // scene that has no column or is unknown. The row has to be within the table; the callers pass
    // the first and the last one.
    const kv::Scene *scene = kv::SceneOf(id);
    if (scene == nullptr || table.rows.empty()) return {2, ""};
    const int column = ColumnOf(table, scene->name);
    if (column < 0) return {2, ""};  // not recorded
    const std::string &cell = table.rows[row][static_cast<size_t>(column)];
    if (cell.empty()) return {1, ""};  // a failed read
    return {0, cell};
}

// Builds the status twice, from the first and from the last row of the table, and sets the two
// side by side. With a single sample both columns come from the same row.
std::string StatusTable(const SessionData &s) {
    if (s.table.rows.empty()) return "<p class=\"none\">The session holds no sample.</p>\n";
    const StatusReport start =
        BuildStatus([&](KvSceneId id) { return CellReading(s.table, 0, id); });
    const StatusReport end = BuildStatus(
        [&](KvSceneId id) { return CellReading(s.table, s.table.rows.size() - 1, id); });
    std::string out =
        "<table class=\"status\"><thead><tr><th></th><th>figure</th><th>at the start</th><th>at "
        "the end</th></tr></thead><tbody>\n";
    const char *section = nullptr;
    for (size_t i = 0; i < start.figures.size(); ++i) {
        const Figure &a = start.figures[i];
        // The end's figure is found by its field and not by its position, so the two lists need
        // not line up. A figure that the end lacks is shown as "-".
        const Figure *b = nullptr;
        for (const Figure &f : end.figures) {
            if (f.field == a.field) b = &f;
        }
        std::string head;
        // The section's name is written only on the first row of a run. The string_view makes this
        // a comparison of text; two bare char pointers would be compared by address.
        if (section == nullptr || std::string_view(section) != a.field->section) {
            section = a.field->section;
            head = section;
        }
        out += "<tr><th>" + Html(head) + "</th><td>" + Html(a.field->label) + "</td><td>" +
               Html(a.text) + "</td><td>" + Html(b != nullptr ? b->text : "-") + "</td></tr>\n";
    }
    return out + "</tbody></table>\n";
}

// The chart's SVG for inline use: without the XML declaration and the
// namespace, which HTML gives an svg element by itself.
std::string InlineSvg(std::string svg) {
    // Cuts up to and including the first newline. Without a newline find gives npos, npos + 1
    // wraps to 0, and nothing is erased.
    if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);
    const std::string ns = " xmlns=\"http://www.w3.org/2000/svg\"";
    if (size_t at = svg.find(ns); at != std::string::npos) svg.erase(at, ns.size());
    return svg;
}

// The columns worth a chart: numbers in every cell read, and either
// changing or one of the battery's main figures.
std::string ChartCsv(const SessionData &s, std::vector<std::string> &names) {
    const WatchTable &t = s.table;
    std::vector<size_t> columns;
    // Columns 0 and 1 are the time and the elapsed seconds, which are copied in front of each row
    // below.
    for (size_t c = 2; c < t.header.size(); ++c) {
        bool numeric = true, any = false, changes = false;
        const std::string *first = nullptr;
        for (const std::vector<std::string> &row : t.rows) {
            // An empty cell is a failed read and says nothing about the column, so a gap does not
            // rule out a chart.
            if (row[c].empty()) continue;
            any = true;
            if (!ParseInteger(row[c])) numeric = false;
            // Cells are compared as text with the first one that was read, which is enough to tell
            // a flat column from a moving one.
            if (first != nullptr && *first != row[c]) changes = true;
            if (first == nullptr) first = &row[c];
        }
        const std::string &name = t.header[c];
        const bool main =
            name == "capacity" || name == "vbat" || name == "ibat" || name == "batt_temp";
        // A column that reads 5, empty, 5 is numeric but flat, so it is left out unless it is one
        // of the four main figures. A column with no value read at all is left out even then.
        if (any && numeric && (changes || main)) columns.push_back(c);
    }
    // The empty text tells Charts that there is nothing to draw; names is still untouched at this
    // point.
    if (columns.empty()) return {};
    std::string csv = "time,elapsed_s";
    for (size_t c : columns) {
        csv += "," + CsvField(t.header[c]);
        names.push_back(t.header[c]);
    }
    csv += "\n";
    for (const std::vector<std::string> &row : t.rows) {
        csv += CsvField(row[0]) + "," + CsvField(row[1]);
        // Header and rows walk the same column list, which keeps the cells under their names.
        for (size_t c : columns) csv += "," + CsvField(row[c]);
        csv += "\n";
    }
    return csv;
}

// The chosen columns are turned back into CSV text because the chart maker takes its input in that
// form. A chart that fails leaves its reason on the page and does not stop the report.
std::string Charts(const SessionData &s) {
    std::vector<std::string> names;
    const std::string csv = ChartCsv(s, names);
    if (csv.empty()) return "<p class=\"none\">No scene of the session has numbers to chart.</p>\n";
    const CsvChart chart = ChartFromWatchCsv(csv);
    if (!chart.error.empty()) {
        return "<p class=\"none\">No chart: " + Html(chart.error) + "</p>\n";
    }
    std::string list;
    for (const std::string &n : names) list += (list.empty() ? "" : ", ") + n;
    return "<figure class=\"chart\">" + InlineSvg(chart.svg) + "<figcaption>" + Html(list) +
           " over the session, each in the unit of its status figure</figcaption></figure>\n";
}

std::string FactsTable(const SessionData &s) {
    const JsonValue &m = s.manifest;
    const JsonValue &c = s.capture;
    // Numbers are printed with three decimals and then trimmed: 2.500 becomes 2.5, and 60.000
    // becomes "60." and then 60. The point stops the loop, so the zero of 60 stays. A value that
    // is neither text nor number, such as a missing one, shows as "-".
    auto text = [](const JsonValue &v) {
        if (v.IsString()) return v.String();
        if (v.IsNumber()) {
            std::string t = Fixed(v.Number(), 3);
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
            return t;
        }
        return std::string("-");
    };
    std::string scenes;
    for (const JsonValue &v : m["scenes"].Items())
        scenes += (scenes.empty() ? "" : ", ") + v.String();
    const double perHour = m["bytes_per_hour"].Number();
    const std::pair<const char *, std::string> rows[] = {
        {"device root", m["root"].IsNull() ? "the device's own paths" : text(m["root"])},
        {"tool", text(m["tool"])},
        {"library", text(m["library"])},
        {"bounded functions",
         // A capture made before the manifest's keys were snake_case has the
         // camelCase key.
         c.Has("bounded_functions") ? text(c["bounded_functions"]) : text(c["boundedFunctions"])},
        {"start", text(m["start_time"])},
        {"end", text(m["end_time"])},
        {"interval", text(m["interval_s"]) + " s"},
        {"samples", text(m["samples"])},
        {"duration", text(m["duration_s"]) + " s"},
        {"ended by", text(m["ended_by"])},
        {"size", text(m["size_bytes"]) + " bytes (at most " + text(m["max_size_bytes"]) + ")"},
        {"per sample",
         text(m["bytes_per_sample"]) + " bytes (largest " + text(m["largest_sample_bytes"]) + ")"},
        {"per hour", Fixed(perHour / 1024, 0) + " KiB at this pace"},
        {"scenes", scenes},
    };
    std::string out = "<table class=\"facts\"><tbody>\n";
    for (const auto &[label, value] : rows) {
        out += "<tr><th>" + Html(label) + "</th><td>" + Html(value) + "</td></tr>\n";
    }
    return out + "</tbody></table>\n";
}

// Gathers events from several lists as pairs of seconds and text, then sorts them into one
// timeline.
std::string EventsTable(const SessionFigures &f) {
    std::vector<std::pair<double, std::string>> events;
    for (size_t i = 0; i < f.steps.size(); ++i) {
        // steps and stepReached run in parallel by index; a step without a number was not reached
        // and gives no event.
        if (f.stepReached[i].number) {
            events.emplace_back(*f.stepReached[i].number,
                                "level reached " + std::to_string(f.steps[i]) + " %");
        }
    }
    for (const SessionEvent &e : f.plugged) events.emplace_back(e.seconds, "charger plugged in");
    for (const SessionEvent &e : f.unplugged) events.emplace_back(e.seconds, "charger unplugged");
    for (const SessionEvent &e : f.statusChanges)
        events.emplace_back(e.seconds, "status " + e.what);
    if (f.peakTemperature.number) {
        events.emplace_back(f.peakAt,
                            "peak temperature " + Fixed(*f.peakTemperature.number, 1) + " \u00b0C");
    }
    // The sort is stable and looks at the time alone, so events of the same moment keep the order
    // in which they were added: levels, plugged, unplugged, status, peak. A plug and a status
    // change both at 12 s show the plug first.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    if (events.empty()) return "<p class=\"none\">No event.</p>\n";
    std::string out =
        "<table class=\"events\"><thead><tr><th>after</th><th>event</th></tr></thead><tbody>\n";
    for (const auto &[t, what] : events) {
        out += "<tr><td class=\"num\">" + Fixed(t, 3) + " s</td><td>" + Html(what) + "</td></tr>\n";
    }
    return out + "</tbody></table>\n";
}

// The rows need one text for each of the heads, or the cells will not line up. The first column
// holds the labels and has no heading.
std::string RowsTable(const std::vector<CompareRow> &rows, const std::vector<std::string> &heads,
                      const char *cls) {
    std::string out = std::string("<table class=\"") + cls + "\"><thead><tr><th></th>";
    for (const std::string &h : heads) out += "<th>" + Html(h) + "</th>";
    out += "</tr></thead><tbody>\n";
    for (const CompareRow &r : rows) {
        // Highlighting needs at least two columns; a session shown alone has nothing to differ
        // from.
        out += std::string("<tr") + (r.differ && heads.size() > 1 ? " class=\"differ\"" : "") +
               "><th>" + Html(r.label) + "</th>";
        for (const std::string &t : r.texts) out += "<td>" + Html(t) + "</td>";
        out += "</tr>\n";
    }
    return out + "</tbody></table>\n";
}

// Joins two sources: items that the capture at the start did not get, and reads that failed while
// sampling. The last column tells them apart, as "the start" or as a count such as "3 samples from
// sample 5".
std::string NotReadTable(const SessionData &s) {
    std::string rows;
    for (const JsonValue &item : s.capture["items"].Items()) {
        if (item["captured"].Bool()) continue;
        const std::string kind = item["kind"].String();
        // Which member names the item depends on its kind; a kind not listed here is shown by its
        // record number.
        const std::string subject = kind == "node"       ? item["path"].String()
                                    : kind == "property" ? item["name"].String()
                                    : kind == "soh"      ? item["scene"].String()
                                                         : Fixed(item["record"].Number(), 0);
        std::string reason = item["reason"].String();
        if (item["error"].IsString()) reason += ": " + item["error"].String();
        rows += "<tr><td>" + Html(kind) + "</td><td><code>" + Html(subject) + "</code></td><td>" +
                Html(reason) + "</td><td>the start</td></tr>\n";
    }
    for (const JsonValue &item : s.manifest["not_read"].Items()) {
        const std::string kind = item["kind"].String();
        // In this list whatever is not a node is named by its scene.
        const std::string subject = kind == "node" ? item["path"].String() : item["scene"].String();
        rows += "<tr><td>" + Html(kind) + "</td><td><code>" + Html(subject) + "</code></td><td>" +
                Html(item["error"]["reason"].String()) + "</td><td>" +
                Fixed(item["samples"].Number(), 0) + " samples from sample " +
                Fixed(item["first_sample"].Number(), 0) + "</td></tr>\n";
    }
    if (rows.empty()) return "<p class=\"none\">Everything was read.</p>\n";
    return "<table class=\"not-read\"><thead><tr><th>kind</th><th>item</th><th>reason</th>"
           "<th>when</th></tr></thead><tbody>\n" +
           rows + "</tbody></table>\n";
}

// ---------------------------------------------------------------- together

constexpr const char *kSessionColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                           "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

// Pairs of x and y in the units of the data; OverlayChart scales them and joins them in the order
// given.
struct Series {
    std::vector<std::pair<double, double>> points;
};

// One panel of lines, one per session, on shared axes.
std::string OverlayChart(const std::string &title, const std::string &xLabel,
                         const std::string &yLabel, const std::vector<Series> &series,
                         const std::vector<std::string> &names) {
    // The limits start inverted, so the first point sets all four. With no point at all x0 stays
    // above x1, which the test after the loop catches.
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Series &s : series) {
        for (const auto &[x, y] : s.points) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (!(x0 <= x1)) return "<p class=\"none\">" + Html(title) + ": no values to chart.</p>\n";
    // Equal limits would make the scales below divide by zero. A single x is widened to the right
    // by 1, and a flat line gets room on both sides: a constant 80 gives 79 to 81.
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) {
        y0 -= 1;
        y1 += 1;
    }
    const std::vector<double> xt = RoundTicks(x0, x1), yt = RoundTicks(y0, y1);
    // Ticks may lie outside the data, so the axes grow to take them in and no grid line leaves the
    // panel.
    x0 = std::min(x0, xt.front());
    x1 = std::max(x1, xt.back());
    y0 = std::min(y0, yt.front());
    y1 = std::max(y1, yt.back());
    // The margins leave a plot 960 - 80 - 24 = 856 wide and 240 high. The width 960 is also
    // written out in the svg element below, so the two have to change together.
    constexpr double W = 960, L = 80, R = 24, T = 44, H = 240, B = 56;
    const double pw = W - L - R;
    auto X = [&](double x) { return L + (x - x0) / (x1 - x0) * pw; };
    // SVG counts y downwards, hence the subtraction: y0 lands at 284, the bottom of the panel, and
    // y1 at 44, its top.
    auto Y = [&](double y) { return T + H - (y - y0) / (y1 - y0) * H; };
    auto decimals = [](const std::vector<double> &t) {
        const double step = t.size() >= 2 ? t[1] - t[0] : 1;
        // Gives as many decimals as the step between ticks needs: 0.2 has -log10 of about 0.7 and
        // gets 1, 0.05 about 1.3 and gets 2. The small 1e-9 keeps a step of 0.1 at one decimal
        // when rounding puts its logarithm just above 1.
        return step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    };
    std::string svg = "<svg class=\"overlay\" width=\"960\" height=\"" + Fixed(T + H + B, 0) +
                      "\" viewBox=\"0 0 960 " + Fixed(T + H + B, 0) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>" + Html(title) +
                      "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + Fixed(L, 0) + "\" y=\"22\" font-size=\"15\" font-weight=\"bold\">" +
           Html(title) + "</text>\n";
    for (double t : xt) {
        svg += "<line x1=\"" + Fixed(X(t), 2) + "\" y1=\"" + Fixed(T, 0) + "\" x2=\"" +
               Fixed(X(t), 2) + "\" y2=\"" + Fixed(T + H, 0) + "\" stroke=\"#e4e4e4\"/>\n";
        svg += "<text x=\"" + Fixed(X(t), 2) + "\" y=\"" + Fixed(T + H + 16, 0) +
               "\" text-anchor=\"middle\">" + Fixed(t, decimals(xt)) + "</text>\n";
    }
    for (double t : yt) {
        svg += "<line x1=\"" + Fixed(L, 0) + "\" y1=\"" + Fixed(Y(t), 2) + "\" x2=\"" +
               Fixed(L + pw, 0) + "\" y2=\"" + Fixed(Y(t), 2) + "\" stroke=\"#e4e4e4\"/>\n";
        // The added 4 lowers the text, whose y is its baseline, so that the digits sit about level
        // with the grid line.
        svg += "<text x=\"" + Fixed(L - 6, 0) + "\" y=\"" + Fixed(Y(t) + 4, 2) +
               "\" text-anchor=\"end\">" + Fixed(t, decimals(yt)) + "</text>\n";
    }
    svg += "<rect x=\"" + Fixed(L, 0) + "\" y=\"" + Fixed(T, 0) + "\" width=\"" + Fixed(pw, 0) +
           "\" height=\"" + Fixed(H, 0) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
    // The same point is the label's place and the centre of its rotation, so the text turns where
    // it stands.
    const std::string cy = Fixed(T + H / 2, 0);
    svg += "<text x=\"24\" y=\"" + cy + "\" transform=\"rotate(-90 24 " + cy +
           ")\" text-anchor=\"middle\">" + Html(yLabel) + "</text>\n";
    svg += "<text x=\"" + Fixed(L + pw / 2, 0) + "\" y=\"" + Fixed(T + H + 40, 0) +
           "\" text-anchor=\"middle\">" + Html(xLabel) + "</text>\n";
    // The legend is laid out from the right edge leftwards, so the loop runs from the last session
    // to the first and A ends up leftmost.
    double legend = L + pw;
    for (size_t i = series.size(); i-- > 0;) {
        // Colours repeat after eight sessions and letters after 26.
        const char *colour = kSessionColours[i % 8];
        const std::string name = std::string(1, static_cast<char>('A' + i % 26)) + ": " + names[i];
        // The width is an estimate of 7 units per byte, plus 24 for the colour mark and the gaps.
        // "A: run1" takes 24 + 49 = 73, so as the last entry it starts at 936 - 73 = 863.
        legend -= 24 + 7.0 * static_cast<double>(name.size());
        svg += "<rect x=\"" + Fixed(legend, 0) + "\" y=\"14\" width=\"14\" height=\"4\" fill=\"" +
               colour + "\"/><text x=\"" + Fixed(legend + 18, 0) + "\" y=\"20\">" + Html(name) +
               "</text>\n";
        std::string points;
        for (const auto &[x, y] : series[i].points) {
            points += (points.empty() ? "" : " ") + Fixed(X(x), 2) + "," + Fixed(Y(y), 2);
        }
        // A session without points keeps its legend entry but draws no line.
        if (!points.empty()) {
            svg += "<polyline class=\"series\" points=\"" + points + "\" fill=\"none\" stroke=\"" +
                   colour + "\" stroke-width=\"1.8\" stroke-linejoin=\"round\"/>\n";
        }
    }
    return "<figure class=\"chart\">" + svg + "</svg></figure>\n";
}

// Adds one series per session to both lists, an empty one too, because OverlayChart pairs series
// and names by index.
std::string Together(const std::vector<SessionData> &sessions) {
    std::vector<Series> levelByTime, currentByLevel;
    std::vector<std::string> names;
    for (const SessionData &s : sessions) {
        names.push_back(s.dir);
        Series a, b;
        const int capacity = ColumnOf(s.table, "capacity");
        const int ibat = ColumnOf(s.table, "ibat");
        for (size_t r = 0; r < s.table.rows.size(); ++r) {
            const std::vector<std::string> &row = s.table.rows[r];
            // Both stay empty when the column is missing or the cell is no integer, so a failed
            // read leaves a point out instead of drawing a zero.
            std::optional<long long> level, current;
            if (capacity >= 0) level = ParseInteger(row[static_cast<size_t>(capacity)]);
            if (ibat >= 0) current = ParseInteger(row[static_cast<size_t>(ibat)]);
            // Time counts from the session's own first row, so recordings from different days
            // start together at 0. The seconds list must be as long as the rows.
            const double t = s.table.seconds[r] - s.table.seconds.front();
            if (level) a.points.emplace_back(t, static_cast<double>(*level));
            // The level is the x value here, so a current without a level cannot be placed.
            if (level && current) {
                // Dividing by 1e6 turns the recorded number into the amperes of the axis label:
                // 2500000 becomes 2.5.
                b.points.emplace_back(static_cast<double>(*level),
                                      static_cast<double>(*current) / 1e6);
            }
        }
        levelByTime.push_back(std::move(a));
        currentByLevel.push_back(std::move(b));
    }
    std::vector<CompareRow> notRead;
    std::vector<CompareRow> rows = CompareSessions(sessions, notRead);
    // CompareSessions returns the unread items apart; here they follow the figures in the same
    // table.
    rows.insert(rows.end(), notRead.begin(), notRead.end());
    std::vector<std::string> heads;
    for (size_t i = 0; i < sessions.size(); ++i) {
        // The letter is worked out as in the chart legend and in ReportPage's headings, so A means
        // the same session in all three.
        heads.push_back(std::string(1, static_cast<char>('A' + i % 26)) + ": " + sessions[i].dir);
    }
    return "<section id=\"together\">\n<h2>The sessions together</h2>\n" +
           OverlayChart("charge level over time", "time since the start (s)", "capacity (%)",
                        levelByTime, names) +
           OverlayChart("current by charge level", "capacity (%)", "ibat (A)", currentByLevel,
                        names) +
           "<h3>Figures side by side</h3>\n<p>A highlighted row differs between the "
           "sessions.</p>\n" +
           RowsTable(rows, heads, "figures") + "</section>\n";
}

}  // namespace

// Puts the page together in reading order: head, navigation, comparison, then one section per
// session. The navigation and the comparison appear only with two or more sessions.
std::string ReportPage(const std::vector<SessionData> &sessions) {
    std::string title = "Charging session";
    if (sessions.size() > 1) title += "s";
    std::string names;
    for (const SessionData &s : sessions) names += (names.empty() ? "" : ", ") + s.dir;
    // The policy lets the page load nothing and allows inline styles alone, so a script or a
    // linked picture added later would not work without changing it. CHARGER_VERSION is joined to
    // the text around it at compile time and has to be a string literal.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        Html(title + ": " + names) + "</title>\n<style>" + std::string(kStyle) +
        "</style>\n</head>\n<body>\n<main>\n<header>\n<h1>" + Html(title) + "</h1>\n<p>" +
        Html(names) + ": made by chargerctl " CHARGER_VERSION " at " + Html(LocalTimestamp()) +
        "</p>\n";
    if (sessions.size() > 1) {
        page += "<nav><ul><li><a href=\"#together\">The sessions together</a></li>";
        for (size_t i = 0; i < sessions.size(); ++i) {
            // The anchors count from 1 and must match the section ids written below.
            page += "<li><a href=\"#session-" + std::to_string(i + 1) + "\">" +
                    Html(sessions[i].dir) + "</a></li>";
        }
        page += "</ul></nav>\n";
    }
    page += "</header>\n";
    if (sessions.size() > 1) page += Together(sessions);
    for (size_t i = 0; i < sessions.size(); ++i) {
        const SessionData &s = sessions[i];
        const std::string n = std::to_string(i + 1);
        std::vector<CompareRow> notRead;
        // Uses the comparison on a list of one, so the figures are worked out as in the table of
        // all sessions. Its notRead list is dropped, because NotReadTable shows those items in
        // more detail.
        const std::vector<CompareRow> figures = CompareSessions({s}, notRead);
        page += "<section class=\"session\" id=\"session-" + n + "\">\n<h2>" +
                (sessions.size() > 1 ? std::string(1, static_cast<char>('A' + i % 26)) + ": "
                                     : std::string()) +
                Html(s.dir) + "</h2>\n";
        page += "<div class=\"columns\">\n<div>\n<h3>Device and session</h3>\n" + FactsTable(s) +
                "</div>\n<div>\n<h3>Figures</h3>\n" + RowsTable(figures, {"value"}, "figures") +
                "</div>\n</div>\n";
        page += "<h3>Charts</h3>\n" + Charts(s);
        page += "<h3>Status at the start and at the end</h3>\n" + StatusTable(s);
        page += "<h3>Events</h3>\n" + EventsTable(FiguresOf(s));
        page += "<h3>Not read</h3>\n" + NotReadTable(s);
        page += "</section>\n";
    }
    return page + "</main>\n</body>\n</html>\n";
}

// All folders are loaded before the output is touched, so a bad one leaves an earlier report file
// as it was.
int WriteReport(const std::vector<std::string> &dirs, std::optional<std::string_view> output) {
    std::vector<SessionData> sessions(dirs.size());
    for (size_t i = 0; i < dirs.size(); ++i) {
        std::string error;
        if (!LoadSession(dirs[i], sessions[i], error)) {
            PrintError("no report of '" + dirs[i] + "': " + error);
            return kExitChart;
        }
        // LoadSession also accepts a plain capture, which is turned away here.
        if (!sessions[i].session) {
            PrintError("no report of '" + dirs[i] +
                       "': it is a capture, not a session (see record)");
            return kExitChart;
        }
    }
    const std::string page = ReportPage(sessions);
    // Both a missing output name and "-" mean standard output.
    if (!output || *output == "-") return Emit(page) ? kExitOk : kExitOutput;
    std::string error;
    if (!ReplaceFile(std::string(*output), page, error)) {
        PrintError("cannot write the report to '" + std::string(*output) + "': " + error);
        return kExitOutput;
    }
    return kExitOk;
}

}  // namespace chargerctl
