/*
 * Loads each directory, then compares them either as sessions by their computed figures or, once
 * one operand is no session, as captures by their scenes and nodes. Both paths produce the same
 * kind of row, with one text, one JSON value and one JSON error per directory in operand order, so
 * the text table and the JSON writer serve both. The first directory is the reference that later
 * ones are held against. CompareDirs builds the whole output as one string before emitting it, so
 * a load or folder error leaves no partial comparison behind.
 */
#include "compare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "battery_status.h"
#include "capture.h"
#include "catalog/nodes.h"
#include "charger_interface.h"
#include "cli_options.h"
#include "cli_output.h"
#include "scene_forms.h"
#include "session_figures.h"
#include "session_folder.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

using Row = CompareRow;

// Fixed notation, never an exponent. snprintf cuts the text at 63 characters rather than overrun
// the buffer.
std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    return text;
}

// A JSON number: at most the decimals given, no trailing zeros.
std::string JsonNumber(double v, int decimals) {
    std::string text = Fixed(v, decimals);
    // Zeros are stripped only behind a decimal point, so 100 with no decimals stays "100" while
    // 12.500 becomes "12.5" and 3.000 becomes "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value rounds to a signed zero: -0.0001 with three decimals gives "-0.000",
    // which the stripping reduces to "-0".
    if (text == "-0") text = "0";
    return text;
}

// The code is written as a JSON string here. Result codes of scenes are numbers and are put
// together where they arise, without quotes.
std::string ErrorJson(const std::string &code, const std::string &reason) {
    return "{\"code\": " + JsonString(code) + ", \"reason\": " + JsonString(reason) + "}";
}

// A number figure of each session as a row; equal within tolerance.
Row NumberRow(std::string label, std::string key, const std::vector<FigureValue> &values,
              int decimals, const char *unit, double tolerance) {
    Row row{std::move(label), std::move(key), {}, {}, {}, false};
    std::optional<double> first;
    // Kept apart from first, because a first session without a number also leaves first empty and
    // must still serve as the reference.
    bool firstSet = false;
    for (const FigureValue &v : values) {
        if (v.number) {
            row.texts.push_back(Fixed(*v.number, decimals) + " " + unit);
            row.values.push_back(JsonNumber(*v.number, decimals));
            row.errors.push_back("null");
        } else {
            // The text column tells only two cases of a missing number apart; the full code and
            // reason go to the JSON error.
            row.texts.push_back(v.code == "not_reached" ? "not reached" : "-");
            row.values.push_back("null");
            row.errors.push_back(ErrorJson(v.code, v.reason));
        }
        // Values are held against the first session, not against their neighbour: 10, 11 and 12
        // with a tolerance of 1 differ, since 12 is 2 away from 10. Number against no number
        // differs, while two missing numbers count as equal whatever their codes. The 1e-9 keeps
        // rounding in the subtraction from marking a gap of exactly the tolerance.
        if (!firstSet) {
            first = v.number;
            firstSet = true;
        } else if (first.has_value() != v.number.has_value() ||
                   (first && std::fabs(*first - *v.number) > tolerance + 1e-9)) {
            row.differ = true;
        }
    }
    return row;
}

// steps and stepReached are parallel, so the index of the step finds its time. A step the session
// does not list gets a value without a number, which keeps a column for that session in the row.
FigureValue StepOf(const SessionFigures &f, int step) {
    for (size_t i = 0; i < f.steps.size(); ++i) {
        if (f.steps[i] == step) return f.stepReached[i];
    }
    return {std::nullopt, "not_reached", "the level never reached " + std::to_string(step) + " %"};
}

// The same lookup for a band, named by its lower end: 40 stands for 40-50 %.
FigureValue BandOf(const SessionFigures &f, int band) {
    for (size_t i = 0; i < f.bands.size(); ++i) {
        if (f.bands[i] == band) return f.bandCurrent[i];
    }
    return {
        std::nullopt, "not_in_band",
        "the level was never in " + std::to_string(band) + "-" + std::to_string(band + 10) + " %"};
}

// The member pointer picks the event list to show. The status flag picks the recorded scene it
// depends on and the form of an entry: time and word for status changes, time alone for the
// charger events.
Row EventRow(std::string label, std::string key, const std::vector<SessionFigures> &figures,
             bool status, const std::vector<SessionEvent> SessionFigures::*events,
             double tolerance) {
    Row row{std::move(label), std::move(key), {}, {}, {}, false};
    for (const SessionFigures &f : figures) {
        // A session that never recorded the scene gives null and an error, while one that recorded
        // it without an event gives "none" and an empty array, so the two can be told apart.
        const bool has = status ? f.hasStatus : f.hasOnline;
        if (!has) {
            row.texts.push_back("-");
            row.values.push_back("null");
            row.errors.push_back(
                ErrorJson("not_recorded", std::string("the session has no value of ") +
                                              (status ? "charge_status" : "charger_online") +
                                              " to take it from"));
            continue;
        }
        std::string text, json;
        for (const SessionEvent &e : f.*events) {
            text += (text.empty() ? "" : ", ") + Fixed(e.seconds, 3) + " s";
            if (status) text += " " + TableCell(e.what);
            json += json.empty() ? "" : ", ";
            json += status ? "{\"time_s\": " + JsonNumber(e.seconds, 3) +
                                 ", \"status\": " + JsonString(e.what) + "}"
                           : JsonNumber(e.seconds, 3);
        }
        row.texts.push_back(text.empty() ? "none" : text);
        row.values.push_back("[" + json + "]");
        row.errors.push_back("null");
    }
    // The comparison is a second pass over the events themselves, so it works on unrounded seconds
    // and not on the three decimals shown.
    const std::vector<SessionEvent> *first = nullptr;
    for (const SessionFigures &f : figures) {
        const std::vector<SessionEvent> &e = f.*events;
        if (first == nullptr) {
            first = &e;
            continue;
        }
        if (e.size() != first->size()) row.differ = true;
        // Events are matched by position, and the loop ends at the first difference. The test of
        // row.differ also keeps the index inside the first list, since lists of unequal length
        // have set it already.
        for (size_t i = 0; !row.differ && i < e.size(); ++i) {
            if (e[i].what != (*first)[i].what ||
                std::fabs(e[i].seconds - (*first)[i].seconds) > tolerance + 1e-9) {
                row.differ = true;
            }
        }
    }
    if ((status ? figures.front().hasStatus : figures.front().hasOnline) !=
        (status ? figures.back().hasStatus : figures.back().hasOnline)) {
        row.differ = true;
    }
    return row;
}

}  // namespace

// Needs at least one session, because the event rows look at the first and the last of them. The
// order of the push_back calls is the order of the printed rows.
std::vector<CompareRow> CompareSessions(const std::vector<SessionData> &sessions,
                                        std::vector<CompareRow> &notRead) {
    std::vector<SessionFigures> figures;
    double tolerance = 0;
    for (const SessionData &s : sessions) {
        figures.push_back(FiguresOf(s));
        // Times are known only to a sample, so the longest interval among the sessions is the
        // tolerance: with intervals of 1 s and 5 s, times up to 5 s apart count as equal.
        tolerance = std::max(tolerance, s.intervalS);
    }
    // Gathers one figure from every session, in operand order, which is the column order a row
    // needs.
    auto each = [&](auto get) {
        std::vector<FigureValue> v;
        for (const SessionFigures &f : figures) v.push_back(get(f));
        return v;
    };
    std::vector<Row> rows;
    rows.push_back(NumberRow("duration", "\"figure\": \"duration_s\"",
                             each([](const SessionFigures &f) { return f.duration; }), 3, "s",
                             tolerance));
    // Levels get no tolerance, so a difference of one percent is marked.
    rows.push_back(NumberRow("start level", "\"figure\": \"start_level_percent\"",
                             each([](const SessionFigures &f) { return f.startLevel; }), 0, "%",
                             0));
    rows.push_back(NumberRow("end level", "\"figure\": \"end_level_percent\"",
                             each([](const SessionFigures &f) { return f.endLevel; }), 0, "%", 0));
    // The union over all sessions: a step or band that only one session has still gets its row,
    // and StepOf and BandOf fill the gap for the others.
    std::set<int> steps, bands;
    for (const SessionFigures &f : figures) {
        steps.insert(f.steps.begin(), f.steps.end());
        bands.insert(f.bands.begin(), f.bands.end());
    }
    // Rising steps in order; a discharge's steps are listed from the top.
    std::vector<int> stepOrder(steps.begin(), steps.end());
    // The first session alone decides the direction. Steps that begin 80, 70 turn the list round;
    // with fewer than two steps it stays rising.
    if (!figures.empty() && figures.front().steps.size() >= 2 &&
        figures.front().steps[0] > figures.front().steps[1]) {
        std::reverse(stepOrder.begin(), stepOrder.end());
    }
    for (int step : stepOrder) {
        rows.push_back(NumberRow(
            std::to_string(step) + " % reached after",
            "\"figure\": \"level_reached_s\", \"level_percent\": " + std::to_string(step),
            each([step](const SessionFigures &f) { return StepOf(f, step); }), 3, "s", tolerance));
    }
    for (int band : bands) {
        // Half of the last digit shown is the tolerance, here 0.0005 A for three decimals. The
        // peak temperature below uses 0.05 for its one decimal in the same way.
        Row row = NumberRow(
            "mean current " + std::to_string(band) + "-" + std::to_string(band + 10) + " %",
            "\"figure\": \"mean_current_a\", \"band_percent\": [" + std::to_string(band) + ", " +
                std::to_string(band + 10) + "]",
            each([band](const SessionFigures &f) { return BandOf(f, band); }), 3, "A", 0.0005);
        rows.push_back(std::move(row));
    }
    Row peak = NumberRow("peak temperature", "\"figure\": \"peak_temperature_celsius\"",
                         each([](const SessionFigures &f) { return f.peakTemperature; }), 1,
                         "\u00b0C", 0.05);
    // The time of the peak is added to the text after the row was compared, so it neither marks a
    // difference nor appears in the JSON value. The index fits because NumberRow gives one text
    // per session.
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].peakTemperature.number) {
            peak.texts[i] += " at " + Fixed(figures[i].peakAt, 3) + " s";
        }
    }
    rows.push_back(std::move(peak));
    rows.push_back(EventRow("charger plugged in at", "\"figure\": \"charger_plugged_s\"", figures,
                            false, &SessionFigures::plugged, tolerance));
    rows.push_back(EventRow("charger unplugged at", "\"figure\": \"charger_unplugged_s\"", figures,
                            false, &SessionFigures::unplugged, tolerance));
    rows.push_back(EventRow("status changes", "\"figure\": \"status_changes\"", figures, true,
                            &SessionFigures::statusChanges, tolerance));

    // Every item one of them could not read.
    std::vector<std::string> items;
    // A linear search instead of a set keeps the items in the order they are first met, each once.
    for (const SessionFigures &f : figures) {
        for (const NotReadItem &n : f.notRead) {
            if (std::find(items.begin(), items.end(), n.item) == items.end())
                items.push_back(n.item);
        }
    }
    for (const std::string &item : items) {
        Row row{"not read: " + item, "\"item\": " + JsonString(item), {}, {}, {}, false};
        std::optional<std::string> first;
        for (const SessionFigures &f : figures) {
            auto it = std::find_if(f.notRead.begin(), f.notRead.end(),
                                   [&](const NotReadItem &n) { return n.item == item; });
            // Items that begin with "scene " carry a numeric result code, so the text puts "error
            // " before it; other items have a code that reads as a word.
            const std::string text = it == f.notRead.end()          ? "read"
                                     : item.rfind("scene ", 0) == 0 ? "error " + it->code
                                                                    : it->code;
            row.texts.push_back(text);
            row.values.push_back(it == f.notRead.end() ? "true" : "false");
            if (it == f.notRead.end()) {
                row.errors.push_back("null");
            } else if (item.rfind("scene ", 0) == 0) {
                // The code goes in without quotes, as a JSON number, which is why ErrorJson is not
                // used for scenes.
                row.errors.push_back("{\"code\": " + it->code +
                                     ", \"reason\": " + JsonString(it->reason) + "}");
            } else {
                row.errors.push_back(ErrorJson(it->code, it->reason));
            }
            // Only the shown text is compared, so the same code with another reason does not count
            // as a difference. An item that all sessions failed on alike still keeps its row,
            // unmarked.
            if (first && *first != text) row.differ = true;
            if (!first) first = text;
        }
        notRead.push_back(std::move(row));
    }
    return rows;
}

namespace {

// ---------------------------------------------------------------- captures

struct SceneAnswer {
    // The raw code and text decide whether a scene differs; the members below are only for show.
    Reading reading;
    std::string text;  // in the unit of its figure, or the value
    std::string json;
    std::string error;  // JSON
};

// Each directory is read completely before the next, since the root the library reads below is one
// environment variable for the whole process. In a host build compared is set true; otherwise it
// is false and why holds the reason.
std::vector<Row> SceneRows(const std::vector<std::string> &dirs, bool &compared, std::string &why) {
    std::vector<Row> rows;
#if CHARGER_HOST_BUILD
    compared = true;
    why.clear();
    std::vector<std::map<int, SceneAnswer>> answers(dirs.size());
    for (size_t d = 0; d < dirs.size(); ++d) {
        std::error_code ec;
        const std::string root = std::filesystem::absolute(dirs[d], ec).string();
        // Must come before the reads and the status report of this directory, because the report
        // may read further scenes through the same root.
        setenv("CHARGER_DEVICE_ROOT", root.c_str(), 1);
        auto read = [](const kv::Scene &scene) {
            char result[CHARGER_RESULT_BUFFER_SIZE] = {};
            const int code = KvCommGetPowerState(scene.name, result);
            // The buffer starts zeroed and strnlen stops at the result size, so the text is
            // bounded even if no terminator was written.
            return Reading{code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
        };
        // Readings are kept by scene number so that the report works from the same answers that
        // are compared, without reading those scenes again.
        std::map<int, Reading> readings;
        for (const kv::Scene &scene : kv::kScenes) {
            if (kv::RouteOf(scene).read != KvReadRoute::kNone)
                readings[KvIdNumber(scene.id)] = read(scene);
        }
        const StatusReport report = BuildStatus([&](KvSceneId id) -> Reading {
            auto it = readings.find(KvIdNumber(id));
            // The report may ask for a scene that has no read route and so is not in the map; that
            // one is read on demand.
            return it != readings.end() ? it->second : read(*kv::SceneOf(id));
        });
        for (const auto &[id, reading] : readings) {
            SceneAnswer a{reading, {}, {}, "null"};
            const Figure *figure = nullptr;
            // The first figure of the scene that is not a ratio supplies the unit. A ratio is
            // passed over, so the row does not show a percentage in place of the scene's value.
            for (const Figure &f : report.figures) {
                if (KvIdNumber(f.field->scene) == id &&
                    f.field->form != FigureForm::kRatioPercent) {
                    figure = &f;
                    break;
                }
            }
            // A failed read shows its error. A good one shows the figure's form if the report has
            // it available, or else the scene's own text without its final newline.
            if (reading.code != 0) {
                a.text = ErrorText(reading.code);
                a.json = "null";
                a.error = "{\"code\": " + std::to_string(reading.code) +
                          ", \"reason\": " + JsonString(ErrorText(reading.code)) + "}";
            } else if (figure != nullptr && figure->available) {
                a.text = figure->text;
                a.json = figure->json;
            } else {
                a.text = TableCell(WithoutTrailingNewline(reading.text));
                a.json = JsonString(WithoutTrailingNewline(reading.text));
            }
            answers[d][id] = std::move(a);
        }
    }
    // Later library calls in this process must not go on reading below the last directory.
    unsetenv("CHARGER_DEVICE_ROOT");
    // The maps are filled from the same scene table, so the keys of the first one serve for the
    // others. At least one directory is needed here.
    for (const auto &[id, first] : answers.front()) {
        const kv::Scene *scene = kv::SceneOf(id);
        Row row{std::string(NameOf(*scene)),
                "\"scene\": " + JsonString(NameOf(*scene)),
                {},
                {},
                {},
                false};
        for (size_t d = 0; d < dirs.size(); ++d) {
            const SceneAnswer &a = answers[d][id];
            row.texts.push_back(a.text);
            row.values.push_back(a.json);
            row.errors.push_back(a.error);
            // Raw answers are compared, so a change too small for the shown decimals still lists
            // the scene, with columns that may look alike.
            if (a.reading.code != first.reading.code || a.reading.text != first.reading.text) {
                row.differ = true;
            }
        }
        if (row.differ) rows.push_back(std::move(row));
    }
#else
    (void)dirs;
    // Lets the caller tell "not compared" from "no difference"; both return an empty list.
    compared = false;
    why = "a device build reads the device's own nodes, not a capture's";
#endif
    return rows;
}

// An empty list can also mean that nothing differs, so the caller has to test error to recognise a
// failure.
std::vector<Row> NodeRows(const std::vector<std::string> &dirs, std::string &error) {
    // Every folder is opened before the first node is looked at, so one that cannot be opened ends
    // the comparison early. The open folders are then reused for each node.
    std::vector<SafeFolder> folders;
    for (const std::string &dir : dirs) {
        std::optional<SafeFolder> f = SafeFolder::Open(dir, error);
        if (!f) {
            error = "'" + dir + "': " + error;
            return {};
        }
        folders.push_back(std::move(*f));
    }
    std::vector<Row> rows;
    for (const kv::NodeRow &node : kv::kNodeRows) {
        // Nodes that cannot be read have no content to compare.
        if (!kv::Readable(node.direction)) continue;
        Row row{node.path, "\"path\": " + JsonString(node.path), {}, {}, {}, false};
        std::optional<std::pair<SafeFolder::Entry, std::string>> first;
        for (const SafeFolder &folder : folders) {
            std::string bytes;
            // Skipping the first character of the path makes the lookup relative to the opened
            // folder.
            SafeFolder::Entry e = folder.Look(node.path + 1, &bytes, kMaxCaptureFileSize);
            switch (e) {
                case SafeFolder::Entry::kFile: {
                    // The text column shows the first 40 bytes, cut before TableCell escapes them,
                    // so the result can be longer. The JSON value and the comparison keep all
                    // bytes: "50" with and without a newline look the same here but differ.
                    std::string shown = TableCell(WithoutTrailingNewline(bytes).substr(0, 40));
                    if (WithoutTrailingNewline(bytes).size() > 40) shown += "...";
                    row.texts.push_back("\"" + shown + "\"");
                    row.values.push_back(JsonString(bytes));
                    row.errors.push_back("null");
                    break;
                }
                case SafeFolder::Entry::kFolder:
                    row.texts.push_back("stand-in (fails to read)");
                    row.values.push_back("null");
                    row.errors.push_back(ErrorJson(
                        "stand_in", "an empty folder: the node opened but failed to read"));
                    // Without content, the kind of entry alone decides the comparison.
                    bytes.clear();
                    break;
                case SafeFolder::Entry::kMissing:
                    row.texts.push_back("missing");
                    row.values.push_back("null");
                    row.errors.push_back(ErrorJson("missing", "the capture has no file for it"));
                    bytes.clear();
                    break;
                case SafeFolder::Entry::kOther:
                    row.texts.push_back("unreadable");
                    row.values.push_back("null");
                    row.errors.push_back(
                        ErrorJson("unreadable", "no regular file, or larger than a capture keeps"));
                    bytes.clear();
                    break;
            }
            // The kind is compared as well as the bytes, so an empty file and a missing one differ
            // although both have no bytes. This has to come before bytes is moved into first
            // below.
            if (first && (first->first != e || first->second != bytes)) row.differ = true;
            if (!first) first.emplace(e, std::move(bytes));
        }
        if (row.differ) rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- output

// Characters, not bytes: a UTF-8 unit (°C) takes one column.
size_t Columns(std::string_view text) {
    size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top bits and are not counted: "°C" is three bytes
    // but two columns.
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Text that is already wide enough is returned whole, never cut.
std::string PaddedText(const std::string &text, size_t width) {
    const size_t n = Columns(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

// Every row must hold one text per directory. The two leading blanks of the head line match the
// width of the "* " mark on the rows.
std::string TextTable(const std::vector<std::string> &dirs, const std::vector<Row> &rows) {
    size_t label = 8;
    for (const Row &r : rows) label = std::max(label, r.label.size());
    std::vector<size_t> widths;
    for (size_t d = 0; d < dirs.size(); ++d) {
        // The 3 leaves room for the letter, colon and blank before the directory name.
        size_t w = dirs[d].size() + 3;
        for (const Row &r : rows) w = std::max(w, Columns(r.texts[d]));
        // The cap keeps one long cell from widening the whole column; a cell beyond 48 pushes only
        // its own line to the right.
        widths.push_back(std::min<size_t>(w, 48));
    }
    std::string out = "  " + Padded("", label);
    for (size_t d = 0; d < dirs.size(); ++d) {
        // Letters start again after Z, so a 27th directory is headed A.
        std::string head = std::string(1, static_cast<char>('A' + d % 26)) + ": " + dirs[d];
        out += "  " + (d + 1 == dirs.size() ? head : Padded(head, widths[d]));
    }
    out += "\n";
    for (const Row &r : rows) {
        std::string line = (r.differ ? "* " : "  ") + Padded(r.label, label);
        for (size_t d = 0; d < dirs.size(); ++d) {
            // The last column is not padded, which avoids trailing blanks.
            line += "  " + (d + 1 == dirs.size() ? r.texts[d] : PaddedText(r.texts[d], widths[d]));
        }
        out += line + "\n";
    }
    return out;
}

std::string JsonRows(const std::vector<Row> &rows) {
    std::string out = "[";
    for (const Row &r : rows) {
        // The row's address tells whether it is the first, so the comma goes in front of the later
        // ones.
        out += (&r == &rows.front() ? "\n    " : ",\n    ");
        // The key is ready-made JSON members and goes in as it is, like the values and errors
        // below; only the label still needs quoting.
        out += "{" + r.key + ", \"label\": " + JsonString(r.label) +
               ", \"differ\": " + (r.differ ? "true" : "false") + ", \"values\": [";
        for (size_t i = 0; i < r.values.size(); ++i) out += (i ? ", " : "") + r.values[i];
        out += "], \"errors\": [";
        for (size_t i = 0; i < r.errors.size(); ++i) out += (i ? ", " : "") + r.errors[i];
        out += "]}";
    }
    return out + (rows.empty() ? "]" : "\n  ]");
}

size_t Differing(const std::vector<Row> &rows) {
    size_t n = 0;
    for (const Row &r : rows) n += r.differ ? 1 : 0;
    return n;
}

std::string Operands(const std::vector<SessionData> &data) {
    std::string out = "[";
    for (const SessionData &d : data) {
        out += (&d == &data.front() ? "" : ", ");
        out += "{\"dir\": " + JsonString(d.dir) + ", \"kind\": \"" +
               (d.session ? "session" : "capture") + "\"}";
    }
    return out + "]";
}

// The document on one line, as --compact gives every JSON output: a newline
// never stands inside a JSON string, so each newline goes with the
// indentation after it, ", " kept between members.
std::string OnOneLine(const std::string &pretty) {
    std::string out;
    for (size_t i = 0; i < pretty.size(); ++i) {
        // The final newline is kept, so the one line still ends as a line.
        if (pretty[i] != '\n' || i + 1 == pretty.size()) {
            out += pretty[i];
            continue;
        }
        while (i + 1 < pretty.size() && pretty[i + 1] == ' ') ++i;
        // A comma before the dropped newline gets one blank back: "1,", newline, two blanks and
        // "\"b\"" become "1, \"b\"", while a bracket is joined directly to what follows.
        if (!out.empty() && out.back() == ',') out += ' ';
    }
    return out;
}

}  // namespace

// Needs at least one directory, since both kinds of comparison take the first as reference.
int CompareDirs(const std::vector<std::string> &dirs, bool json, bool compact) {
    std::vector<SessionData> data(dirs.size());
    bool allSessions = true;
    for (size_t i = 0; i < dirs.size(); ++i) {
        std::string error;
        // The first directory that fails to load ends the command with its reason.
        if (!LoadSession(dirs[i], data[i], error)) {
            PrintError("cannot compare '" + dirs[i] + "': " + error);
            return kExitChart;
        }
        // A single capture among the operands turns the whole comparison into one of scenes and
        // nodes. The loaded data then only names each operand's kind.
        allSessions = allSessions && data[i].session;
    }
    std::string out;
    if (allSessions) {
        std::vector<Row> notRead;
        const std::vector<Row> rows = CompareSessions(data, notRead);
        // Rows of unread items count as differences too, beside the figures.
        const size_t differ = Differing(rows) + Differing(notRead);
        if (json) {
            out = "{\n  \"schema_version\": 1,\n  \"kind\": \"sessions\",\n  \"operands\": " +
                  Operands(data) + ",\n  \"figures\": " + JsonRows(rows) +
                  ",\n  \"not_read\": " + JsonRows(notRead) +
                  ",\n  \"differences\": " + std::to_string(differ) + "\n}\n";
        } else {
            // Joined into one table so that figures and unread items share the same column widths.
            std::vector<Row> all = rows;
            all.insert(all.end(), notRead.begin(), notRead.end());
            out = "sessions: " + std::to_string(dirs.size()) +
                  "; '*' marks a figure that differs\n" + TextTable(dirs, all) +
                  std::to_string(differ) +
                  (differ == 1 ? " figure differs\n" : " figures differ\n");
        }
    } else {
        bool compared = false;
        std::string why, error;
        const std::vector<Row> scenes = SceneRows(dirs, compared, why);
        const std::vector<Row> nodes = NodeRows(dirs, error);
        if (!error.empty()) {
            PrintError("cannot compare " + error);
            return kExitChart;
        }
        const size_t differ = Differing(scenes) + Differing(nodes);
        if (json) {
            // Scenes that were not compared are written as null with scenes_error beside them, so
            // a reader does not take them for an empty list of differences.
            out = "{\n  \"schema_version\": 1,\n  \"kind\": \"captures\",\n  \"operands\": " +
                  Operands(data) + ",\n  \"scenes\": " + (compared ? JsonRows(scenes) : "null");
            if (!compared) out += ",\n  \"scenes_error\": " + ErrorJson("device_build", why);
            out += ",\n  \"nodes\": " + JsonRows(nodes) +
                   ",\n  \"differences\": " + std::to_string(differ) + "\n}\n";
        } else {
            out = "scenes whose values differ";
            if (!compared) {
                out += ": not compared: " + why + "\n";
            } else if (scenes.empty()) {
                out += ": none\n";
            } else {
                out += ":\n" + TextTable(dirs, scenes);
            }
            out += "nodes whose contents differ" +
                   (nodes.empty() ? std::string(": none\n") : ":\n" + TextTable(dirs, nodes));
        }
    }
    // JSON is emitted as built or on one line, and only the text form passes through ForOutput.
    // The exit status depends on whether the output could be written, not on the number of
    // differences.
    return Emit(json ? (compact ? OnOneLine(out) : out) : ForOutput(out)) ? kExitOk : kExitOutput;
}

}  // namespace chargerctl
