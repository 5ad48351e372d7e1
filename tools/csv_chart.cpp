#include "csv_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "battery_status.h"
#include "catalog/scenes.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

using enum FigureForm;

// The unit a form is shown in, and what the scene's number is divided by.
struct FormUnit {
    FigureForm form;
    const char *unit;
    double divisor;
};

// A form that is not listed here is plotted as the scene gives it, without a unit. With these
// divisors 3812000 microvolts become 3.812 V and 315 tenths become 31.5 °C.
constexpr FormUnit kFormUnits[] = {
    {kPercent, "%", 1},           {kMicroVolts, "V", 1e6},
    {kMicroAmps, "A", 1e6},       {kTenthsCelsius, "\u00b0C", 10},
    {kMicroAmpHours, "mAh", 1e3},
};

// unit points at a string literal and is never null, so the writer looks at its first character to
// learn whether there is a unit.
struct Scale {
    const char *unit = "";  // empty: the number as the scene gives it
    double divisor = 1;
};

// The unit of the first status figure computed from the column's scene that
// has one; none for any other column.
Scale ScaleOf(std::string_view column) {
    const kv::Scene *record = kv::FindSceneByName(column);
    if (record == nullptr) return {};
    for (const StatusField &field : StatusFields()) {
        if (KvIdNumber(field.scene) != KvIdNumber(record->id)) continue;
        for (const FormUnit &u : kFormUnits) {
            if (u.form == field.form) return {u.unit, u.divisor};
        }
    }
    return {};
}

constexpr std::string_view kHeaderForm = "\"time,elapsed_s,SCENE...\"";

std::string LinePrefix(size_t line) { return "line " + std::to_string(line) + ": "; }

// At most this many bytes of a refused cell are quoted in an error.
constexpr size_t kShownBytes = 40;

// The limit counts bytes of the input, not of what TableCell makes of them: a cell of 41 bytes
// shows its first 40 and then "...".
std::string Shown(std::string_view text) {
    std::string shown = "'" + TableCell(text.substr(0, kShownBytes));
    if (text.size() > kShownBytes) shown += "...";
    return shown + "'";
}

// Beyond this magnitude numbers are written in %g form (1e+100), never as
// long rows of digits.
constexpr double kFixedLimit = 1e12;

// v with the decimals given, or in %g form with as many significant digits
// when v is too large for fixed notation. decimals at most 12.
std::string Number(double v, int decimals) {
    char buf[64];
    if (std::fabs(v) < kFixedLimit) {
        std::snprintf(buf, sizeof(buf), "%.*f", decimals, v);
    } else {
        std::snprintf(buf, sizeof(buf), "%.*g", std::max(decimals, 6), v);
    }
    return buf;
}

// Seconds as a span: at most three decimals, no trailing zeros.
std::string Seconds(double s) {
    if (!(std::fabs(s) < kFixedLimit)) return Number(s, 6);
    std::string text = Number(s, 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// RFC 4180 records, one at a time, with the line each begins on.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // The next record into fields; false at the end of the input or on an
    // error (error then says why). Blank lines are passed over.
    bool Next(std::vector<std::string> &fields, size_t &line, std::string &error) {
        // A line break after the last record leaves nothing to read, so it makes no extra record.
        // After an error, fields may hold part of a record and must not be used.
        while (at_ < text_.size()) {
            line = line_;
            fields.clear();
            if (!ReadRecord(fields, error)) return false;
            // A blank line parses as one empty field. A line that holds just a pair of quotes does
            // too, but quoted_ marks it as a real record.
            if (fields.size() == 1 && fields[0].empty() && !quoted_) continue;
            return true;
        }
        return false;
    }

  private:
    // Each turn reads one field and then looks at what stopped it. A comma always starts another
    // field, so "a," gives two fields, the second one empty.
    bool ReadRecord(std::vector<std::string> &fields, std::string &error) {
        quoted_ = false;
        for (;;) {
            // The reference is good only until the next turn adds a field, which may move the
            // strings.
            std::string &field = fields.emplace_back();
            if (at_ < text_.size() && text_[at_] == '"') {
                if (!ReadQuoted(field, error)) return false;
            } else {
                while (at_ < text_.size() && text_[at_] != ',' && !AtLineEnd()) {
                    if (text_[at_] == '"') {
                        error = LinePrefix(line_) + "a quote inside a field that is not quoted";
                        return false;
                    }
                    field += text_[at_++];
                }
            }
            if (at_ == text_.size()) return true;
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (AtLineEnd()) {
                // CRLF takes two bytes and a bare newline one; AtLineEnd has already checked that
                // a carriage return here has its newline.
                at_ += text_[at_] == '\r' ? 2 : 1;
                ++line_;
                return true;
            }
            // Only a quoted field can lead here, since an unquoted one stops at a comma, a line
            // end or the end of the input. An x right after the closing quote is such a case.
            error = LinePrefix(line_) + "text after the closing quote of a field";
            return false;
        }
    }

    bool ReadQuoted(std::string &field, std::string &error) {
        // A quoted field may span many lines, so an unclosed one is reported at the line where it
        // opened, not at the end of the input where the lack is noticed.
        const size_t opened = line_;
        quoted_ = true;
        ++at_;
        for (;;) {
            if (at_ == text_.size()) {
                error = LinePrefix(opened) + "a quoted field is not closed";
                return false;
            }
            const char c = text_[at_++];
            if (c == '"') {
                // A doubled quote stands for one: the second is skipped and c is still appended
                // below. A quote that is the last byte of the input closes the field.
                if (at_ == text_.size() || text_[at_] != '"') return true;
                ++at_;
            } else if (c == '\n') {
                // Newlines inside quotes are counted as well, or the errors for later records
                // would name too low a line.
                ++line_;
            }
            field += c;
        }
    }

    // Needs at_ < text_.size(), which the callers test first. A carriage return without a newline
    // after it is no line end, so an unquoted field keeps it as data.
    bool AtLineEnd() const {
        return text_[at_] == '\n' ||
               (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n');
    }

    // A view, not a copy: the input must outlive the reader.
    std::string_view text_;
    size_t at_ = 0;
    size_t line_ = 1;
    bool quoted_ = false;  // the record read last had a quoted field
};

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // The second search cannot fail, because the first has found a character that is not blank.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A finite decimal number, blanks and newlines around it allowed.
bool ParseNumber(std::string_view text, double &value) {
    text = Trimmed(text);
    // from_chars takes a leading minus but no plus, so one plus is dropped. "+-5" keeps its plus
    // and is refused, as is a lone "+".
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole text must be used up, which refuses "12 mV". from_chars also reads "inf" and
    // "nan", and the last test refuses those.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The layout, in pixels.
constexpr double kWidth = 960;
constexpr double kLeft = 104;  // tick labels and the unit
constexpr double kRight = 24;
constexpr double kTop = 70;      // the title's two lines
constexpr double kHeading = 24;  // a panel's name above its plot
constexpr double kPlotHeight = 120;
constexpr double kGap = 18;
constexpr double kBottom = 54;  // the time labels and "time (s)"
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kStride = kHeading + kPlotHeight + kGap;
// A chart is at most this high: the largest surface that common renderers
// draw. It holds kMaxPanels panels.
constexpr double kMaxHeight = 32767;
constexpr size_t kMaxPanels = static_cast<size_t>((kMaxHeight - kTop + kGap - kBottom) / kStride);
static_assert(kMaxPanels >= 119, "a panel for every scene of the table");
// Points are thinned to the plot's pixel columns.
constexpr size_t kPixelColumns = static_cast<size_t>(kPlotWidth);

// ParseNumber lets only finite numbers through, so a plotted value cannot be mistaken for this
// mark. Test for it with isnan, since NaN is not equal even to itself.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

struct Column {
    std::string name;
    Scale scale;
    std::vector<double> values;  // one per row; kMissing where nothing is plotted
    size_t failed = 0;           // empty cells: failed reads
    size_t text = 0;             // cells that are not numbers
    // With lo above hi at the start, the first number sets both, and a column that never gets one
    // keeps lo > hi, which is what HasNumbers tests.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    bool HasNumbers() const { return lo <= hi; }
};

struct Run {
    std::vector<std::string> header;
    std::vector<Column> columns;
    // Never decreasing, and not empty once ReadRun has succeeded; the writer takes the first and
    // last entries as the ends of the time axis.
    std::vector<double> seconds;  // elapsed_s of each row
    std::string firstTime, lastTime;
};

std::string ReadRun(std::string_view csv, Run &run) {
    CsvReader reader(csv);
    std::vector<std::string> fields;
    size_t line = 0;
    std::string error;
    if (!reader.Next(run.header, line, error)) {
        return error.empty() ? "no header: expected " + std::string(kHeaderForm) : error;
    }
    if (run.header.size() < 2 || run.header[0] != "time" || run.header[1] != "elapsed_s") {
        return LinePrefix(line) + "the header is not " + std::string(kHeaderForm);
    }
    if (run.header.size() == 2) return LinePrefix(line) + "the header names no scene";
    if (run.header.size() - 2 > kMaxPanels) {
        return LinePrefix(line) + "the header names " + std::to_string(run.header.size() - 2) +
               " scenes, more than the " + std::to_string(kMaxPanels) + " panels a chart holds";
    }
    for (size_t i = 2; i < run.header.size(); ++i) {
        run.columns.push_back({run.header[i], ScaleOf(run.header[i]), {}});
    }
    while (reader.Next(fields, line, error)) {
        if (fields.size() != run.header.size()) {
            return LinePrefix(line) + std::to_string(fields.size()) +
                   " fields where the header has " + std::to_string(run.header.size());
        }
        double seconds = 0;
        if (!ParseNumber(fields[1], seconds) || seconds < 0) {
            return LinePrefix(line) + "elapsed_s " + Shown(fields[1]) +
                   " is not a number of seconds";
        }
        if (!run.seconds.empty() && seconds < run.seconds.back()) {
            return LinePrefix(line) + "elapsed_s goes back, from " + Seconds(run.seconds.back()) +
                   " to " + Seconds(seconds);
        }
        run.seconds.push_back(seconds);
        if (run.firstTime.empty()) run.firstTime = fields[0];
        run.lastTime = fields[0];
        for (size_t i = 2; i < fields.size(); ++i) {
            Column &c = run.columns[i - 2];
            double v = 0;
            if (Trimmed(fields[i]).empty()) {
                ++c.failed;
                v = kMissing;
            } else if (!ParseNumber(fields[i], v)) {
                ++c.text;
                v = kMissing;
            } else {
                v /= c.scale.divisor;
                c.lo = std::min(c.lo, v);
                c.hi = std::max(c.hi, v);
            }
            c.values.push_back(v);
        }
    }
    if (!error.empty()) return error;
    if (run.seconds.empty()) return "no sample: the header is not followed by any row";
    return {};
}

// At most this many characters of a name or a time are shown in the chart;
// a longer one ends in "...".
constexpr size_t kShownCharacters = 80;

// The two characters that valid UTF-8 may hold and XML does not allow,
// U+FFFE and U+FFFF, and U+FFFD, which stands for them.
constexpr std::string_view kNotXml[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Text for XML character data and attribute values: printable one-line text
// (TableCell, which leaves valid UTF-8 and writes every control byte and
// every byte that is no UTF-8 as an escape), U+FFFE and U+FFFF replaced by
// U+FFFD, the five markup characters escaped, at most kShownCharacters.
std::string Xml(std::string_view bytes) {
    const std::string cell = TableCell(bytes);
    std::string out;
    size_t characters = 0;
    for (size_t at = 0; at < cell.size(); ++at) {
        const char c = cell[at];
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && characters++ == kShownCharacters) {
            out += "...";
            break;
        }
        const std::string_view rest = std::string_view(cell).substr(at);
        if (rest.starts_with(kNotXml[0]) || rest.starts_with(kNotXml[1])) {
            out += kReplacement;
            at += kReplacement.size() - 1;
            continue;
        }
        const std::string_view entity = MarkupEntity(c);
        if (entity.empty()) {
            out += c;
        } else {
            out += entity;
        }
    }
    return out;
}

// The digits after the point that a step of ticks needs.
int DecimalsFor(double step) {
    if (step >= 1) return 0;
    // A step of 0.05 has -log10 of about 1.3 and gets 2 decimals; a step of 0.1 gets 1. Taking off
    // 1e-9 keeps a rounding error in the logarithm from adding a digit to an exact power of ten.
    return std::min(12, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

std::string TickLabel(double v, double step, double largest) {
    // largest belongs to the whole axis, so the labels of one axis share a form. Four significant
    // digits keep big numbers short: 2500000000000 is written 2.5e+12.
    if (largest >= 1e12) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%.4g", v);
        return buf;
    }
    return Number(v, DecimalsFor(step));
}

// Write picks a colour by i % 8, so that modulus has to match the number of entries here. The
// ninth panel has the first colour again.
constexpr const char *kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                    "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

class SvgWriter {
  public:
    explicit SvgWriter(const Run &run) : run_(run) {
        t0_ = run.seconds.front();
        t1_ = run.seconds.back();
        // One second, or more where a second is below the times' precision.
        if (t1_ <= t0_) t1_ = t0_ + std::max(1.0, std::fabs(t0_) * 1e-9);
        for (double t : RoundTicks(t0_, t1_)) {
            const double slack = (t1_ - t0_) * 1e-9;
            if (t >= t0_ - slack && t <= t1_ + slack) timeTicks_.push_back(t);
        }
        if (timeTicks_.size() >= 2) timeStep_ = timeTicks_[1] - timeTicks_[0];
    }

    std::string Write() {
        const double height =
            kTop + kStride * static_cast<double>(run_.columns.size()) - kGap + kBottom;
        std::string names;
        for (const Column &c : run_.columns) names += (names.empty() ? "" : ", ") + Xml(c.name);
        const std::string span = Xml(run_.firstTime) + " to " + Xml(run_.lastTime) + ": " +
                                 std::to_string(run_.seconds.size()) +
                                 (run_.seconds.size() == 1 ? " sample" : " samples") + " over " +
                                 Seconds(run_.seconds.back() - run_.seconds.front()) + " s";
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth, 0) +
                "\" height=\"" + Number(height, 0) + "\" viewBox=\"0 0 " + Number(kWidth, 0) + " " +
                Number(height, 0) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
        out_ += "<title>" + names + "</title>\n";
        out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        out_ += "<text class=\"title\" x=\"" + Number(kLeft, 0) +
                "\" y=\"26\" font-size=\"16\" font-weight=\"bold\">" + names + "</text>\n";
        out_ += "<text class=\"span\" x=\"" + Number(kLeft, 0) + "\" y=\"48\" fill=\"#444444\">" +
                span + "</text>\n";
        for (size_t i = 0; i < run_.columns.size(); ++i) {
            Panel(run_.columns[i], kTop + kStride * static_cast<double>(i), kColours[i % 8],
                  i + 1 == run_.columns.size());
        }
        out_ += "<text x=\"" + Number(kLeft + kPlotWidth / 2, 1) + "\" y=\"" +
                Number(height - 12, 1) + "\" text-anchor=\"middle\">time (s)</text>\n";
        out_ += "</svg>\n";
        return std::move(out_);
    }

  private:
    // Maps t0_ to 104, the left edge of the plot, and t1_ to 104 + 832 = 936, its right edge.
    double X(double t) const { return kLeft + (t - t0_) / (t1_ - t0_) * kPlotWidth; }

    void Panel(const Column &c, double top, const char *colour, bool last) {
        const double plotTop = top + kHeading;
        const double plotBottom = plotTop + kPlotHeight;
        out_ += "<g class=\"panel\" data-column=\"" + Xml(c.name) + "\">\n";
        std::string heading = Xml(c.name);
        if (*c.scale.unit != '\0') heading += " (" + std::string(c.scale.unit) + ")";
        out_ += "<text class=\"heading\" x=\"" + Number(kLeft, 0) + "\" y=\"" +
                Number(plotTop - 7, 1) + "\" font-size=\"13\" font-weight=\"bold\" fill=\"" +
                colour + "\">" + heading + "</text>\n";
        std::string note;
        if (c.failed > 0)
            note += std::to_string(c.failed) + (c.failed == 1 ? " failed read" : " failed reads");
        if (c.text > 0) {
            note += (note.empty() ? "" : ", ") + std::to_string(c.text) +
                    (c.text == 1 ? " value not a number" : " values not numbers");
        }
        if (!note.empty()) {
            out_ += "<text class=\"note\" x=\"" + Number(kLeft + kPlotWidth, 0) + "\" y=\"" +
                    Number(plotTop - 7, 1) + "\" text-anchor=\"end\" fill=\"#666666\">" + note +
                    "</text>\n";
        }
        // Time grid, with labels under the last panel only.
        for (double t : timeTicks_) {
            const std::string x = Number(X(t), 2);
            out_ += "<line x1=\"" + x + "\" y1=\"" + Number(plotTop, 1) + "\" x2=\"" + x +
                    "\" y2=\"" + Number(plotBottom, 1) + "\" stroke=\"#e4e4e4\"/>\n";
            if (last) {
                out_ += "<text class=\"tick-x\" x=\"" + x + "\" y=\"" + Number(plotBottom + 16, 1) +
                        "\" text-anchor=\"middle\">" + TickLabel(t, timeStep_, t1_) + "</text>\n";
            }
        }
        if (!c.HasNumbers()) {
            Frame(plotTop);
            const char *why = c.text > 0 ? "no numbers to plot: the values are text"
                                         : "no numbers to plot: every read failed";
            out_ += "<text class=\"empty\" x=\"" + Number(kLeft + kPlotWidth / 2, 1) + "\" y=\"" +
                    Number(plotTop + kPlotHeight / 2 + 4, 1) +
                    "\" text-anchor=\"middle\" fill=\"#666666\">" + why + "</text>\n</g>\n";
            return;
        }
        double lo = c.lo, hi = c.hi;
        if (hi <= lo) {
            const double pad = std::max(1.0, std::fabs(lo) * 0.01);
            if (std::isfinite(lo - pad) && std::isfinite(hi + pad)) {
                lo -= pad;
                hi += pad;
            }
        }
        std::vector<double> ticks = hi > lo ? RoundTicks(lo, hi) : std::vector<double>{lo};
        if (std::isfinite(std::max(hi, ticks.back()) - std::min(lo, ticks.front()))) {
            lo = std::min(lo, ticks.front());
            hi = std::max(hi, ticks.back());
        } else {
            ticks = {lo, hi};  // round ticks would reach beyond the doubles
        }
        const double step = ticks.size() >= 2 ? ticks[1] - ticks[0] : 1;
        const double largest = std::max(std::fabs(lo), std::fabs(hi));
        // A value alone at the edge of the doubles is drawn halfway up.
        auto y = [&](double v) {
            return hi > lo ? plotBottom - (v - lo) / (hi - lo) * kPlotHeight
                           : plotTop + kPlotHeight / 2;
        };
        for (double v : ticks) {
            const std::string at = Number(y(v), 2);
            out_ += "<line x1=\"" + Number(kLeft, 0) + "\" y1=\"" + at + "\" x2=\"" +
                    Number(kLeft + kPlotWidth, 0) + "\" y2=\"" + at + "\" stroke=\"#e4e4e4\"/>\n";
            out_ += "<text class=\"tick-y\" x=\"" + Number(kLeft - 6, 0) + "\" y=\"" +
                    Number(y(v) + 4, 2) + "\" text-anchor=\"end\">" + TickLabel(v, step, largest) +
                    "</text>\n";
        }
        if (*c.scale.unit != '\0') {
            const std::string cy = Number(plotTop + kPlotHeight / 2, 1);
            out_ += "<text class=\"unit\" x=\"34\" y=\"" + cy + "\" transform=\"rotate(-90 34 " +
                    cy + ")\" text-anchor=\"middle\" font-size=\"13\">" + c.scale.unit +
                    "</text>\n";
        }
        Frame(plotTop);
        Series(c, colour, y);
        out_ += "</g>\n";
    }

    void Frame(double plotTop) {
        out_ += "<rect x=\"" + Number(kLeft, 0) + "\" y=\"" + Number(plotTop, 1) + "\" width=\"" +
                Number(kPlotWidth, 0) + "\" height=\"" + Number(kPlotHeight, 0) +
                "\" fill=\"none\" stroke=\"#999999\"/>\n";
    }

    // One polyline for each unbroken run of values; a run of one value is
    // also drawn as a dot, which a polyline of one point is not.
    //
    // The points are thinned to the plot's pixel columns, keeping in each
    // column the shape of every run that crosses it: the first and the last
    // row of the run's stretch in the column and the rows of its least and
    // greatest values, in row order. Runs that begin and end inside one
    // column, between two breaks, are drawn together as one mark from their
    // least to their greatest value. A column thus gives at most ten points
    // and two new elements, whatever the number of rows; a chart whose rows
    // fall in distinct columns draws every row's point.
    template <typename Y>
    void Series(const Column &c, const char *colour, const Y &y) {
        SeriesDrawer<Y> draw(*this, c, colour, y);
        const size_t n = c.values.size();
        for (size_t i = 0; i < n; ++i) draw.Row(i, PixelColumn(run_.seconds[i]));
        draw.End();
    }

    size_t PixelColumn(double t) const {
        const double at = (X(t) - kLeft) / kPlotWidth * static_cast<double>(kPixelColumns);
        return std::min(kPixelColumns - 1, static_cast<size_t>(std::max(0.0, at)));
    }

    // The rows of one run inside one pixel column that are drawn.
    struct Stretch {
        size_t first = 0, last = 0, least = 0, greatest = 0;
        bool empty = true;

        void Add(size_t row, const std::vector<double> &values) {
            if (empty) {
                first = least = greatest = row;
                empty = false;
            }
            last = row;
            if (values[row] < values[least]) least = row;
            if (values[row] > values[greatest]) greatest = row;
        }
        // The least and greatest rows of other.
        void Merge(const Stretch &other, const std::vector<double> &values) {
            if (other.empty) return;
            Add(other.least, values);
            Add(other.greatest, values);
        }
    };

    template <typename Y>
    class SeriesDrawer {
      public:
        SeriesDrawer(SvgWriter &writer, const Column &c, const char *colour, const Y &y)
            : w_(writer), values_(c.values), colour_(colour), y_(y) {}

        void Row(size_t row, size_t column) {
            if (column != column_) {
                EndColumn();
                column_ = column;
            }
            if (!std::isnan(values_[row])) {
                open_.Add(row, values_);
            } else if (!brokenInColumn_) {
                // The open stretch ends the line that came into the column.
                Extend(open_);
                EndLine();
                open_ = {};
                brokenInColumn_ = true;
            } else {
                inside_.Merge(open_, values_);
                open_ = {};
            }
        }

        void End() {
            EndColumn();
            EndLine();
        }

      private:
        void EndColumn() {
            if (!brokenInColumn_) {
                Extend(open_);
            } else {
                if (!inside_.empty) {
                    Stretch mark = inside_;  // from the least value to the greatest
                    mark.first = mark.least;
                    mark.last = mark.greatest;
                    Extend(mark);
                    EndLine();
                }
                Extend(open_);  // the last run goes on into the next column
            }
            open_ = {};
            inside_ = {};
            brokenInColumn_ = false;
        }

        // The stretch's rows after the line's points, in row order, each once.
        void Extend(const Stretch &s) {
            if (s.empty) return;
            size_t rows[] = {s.first, s.least, s.greatest, s.last};
            std::sort(std::begin(rows), std::end(rows));
            for (size_t i = 0; i < std::size(rows); ++i) {
                if (i > 0 && rows[i] == rows[i - 1]) continue;
                if (points_ > 0) line_ += ' ';
                line_ += Number(w_.X(w_.run_.seconds[rows[i]]), 2) + "," +
                         Number(y_(values_[rows[i]]), 2);
                if (points_++ == 0) firstRow_ = rows[i];
            }
        }

        void EndLine() {
            if (points_ == 0) return;
            w_.out_ += "<polyline class=\"series\" points=\"" + line_ +
                       "\" fill=\"none\" stroke=\"" + colour_ +
                       "\" stroke-width=\"1.6\" stroke-linejoin=\"round\"/>\n";
            if (points_ == 1) {
                w_.out_ += "<circle class=\"dot\" cx=\"" +
                           Number(w_.X(w_.run_.seconds[firstRow_]), 2) + "\" cy=\"" +
                           Number(y_(values_[firstRow_]), 2) + "\" r=\"2.5\" fill=\"" + colour_ +
                           "\"/>\n";
            }
            line_.clear();
            points_ = 0;
        }

        SvgWriter &w_;
        const std::vector<double> &values_;
        const char *colour_;
        const Y &y_;
        size_t column_ = 0;
        bool brokenInColumn_ = false;  // a failed read or text in this column
        Stretch open_;                 // the run under way in this column
        Stretch inside_;               // runs that began and ended in this column
        std::string line_;             // the points of the line under way
        size_t points_ = 0;
        size_t firstRow_ = 0;
    };

    // A reference to the caller's run, which must outlive the writer.
    const Run &run_;
    std::string out_;
    double t0_ = 0, t1_ = 1;
    std::vector<double> timeTicks_;
    double timeStep_ = 1;
};

}  // namespace

std::vector<double> RoundTicks(double lo, double hi) {
    const double raw = (hi - lo) / 5;
    // Written as a negation so that a NaN is caught as well as a range that is empty or reversed.
    // The two ends then serve as the ticks.
    if (!(raw > 0) || !std::isfinite(raw)) return {lo, hi};
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // norm is raw brought to between 1 and 10, then rounded to 1, 2, 5 or 10. For 20 to 95, raw is
    // 15, magnitude 10 and norm 1.5, so the step is 20 and the ticks run from 20 to 100.
    const double step = magnitude * (norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10);
    // For an extremely narrow range pow can round to zero, and a zero step could not be divided by
    // below.
    if (!(step > 0) || !std::isfinite(step)) return {lo, hi};
    // first and last count steps; they are not values. The 1e-9 absorbs rounding: 0.3 / 0.1 comes
    // out just under 3, and floor alone would start one tick too low.
    const double first = std::floor(lo / step + 1e-9);
    const double last = std::ceil(hi / step - 1e-9);
    // Values far from zero over a narrow range leave no whole step between them.
    if (last - first > 100 || first + 1 == first) return {lo, hi};
    std::vector<double> ticks;
    for (int k = 0; k <= static_cast<int>(last - first); ++k) {
        // Each tick is multiplied out afresh, because adding step again and again would pile up
        // rounding errors.
        double v = (first + k) * step;
        if (std::fabs(v) < step * 1e-9) v = 0;  // no "-0.00"
        ticks.push_back(v);
    }
    return ticks;
}

CsvChart ChartFromWatchCsv(std::string_view csv) {
    Run run;
    if (std::string error = ReadRun(csv, run); !error.empty()) return {{}, std::move(error)};
    for (const Column &c : run.columns) {
        // Both ends are finite, yet their difference can overflow: from -1e308 to 1e308 it is
        // infinite, and the value axis could not be scaled.
        if (c.HasNumbers() && !std::isfinite(c.hi - c.lo)) {
            return {{}, "column " + Shown(c.name) + ": values too far apart to plot"};
        }
    }
    return {SvgWriter(run).Write(), {}};
}

std::string ReadWatchTable(std::string_view csv, WatchTable &table) {
    table = {};
    Run run;
    if (std::string error = ReadRun(csv, run); !error.empty()) return error;
    CsvReader reader(csv);
    std::vector<std::string> fields;
    size_t line = 0;
    std::string error;
    reader.Next(table.header, line, error);
    while (reader.Next(fields, line, error)) table.rows.push_back(fields);
    table.seconds = std::move(run.seconds);
    return error;
}

}  // namespace chargerctl
