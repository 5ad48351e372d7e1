// A recorded session (or a capture) read back, and the figures compare and
// report give of a session: duration, start and end level, when each 10 %
// step was reached, the mean current in each 10 % band, the peak
// temperature, the charger's plug and unplug, the status word's changes and
// what could not be read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "csv_chart.h"
#include "json_reader.h"

namespace chargerctl {

struct SessionData {
    std::string dir;
    bool session = false;  // else a capture only
    JsonValue manifest;    // session.json
    JsonValue capture;     // capture.json
    std::string csv;       // scenes.csv, as recorded
    WatchTable table;      // its cells
    double intervalS = 1;
};

// Reads DIR as a session (session.json, scenes.csv, capture.json) or as a
// capture (capture.json); false with the reason for anything else, an
// unfinished session or a damaged file.
bool LoadSession(const std::string &dir, SessionData &out, std::string &error);

// A figure of one session: a number, or none with an error code and reason.
struct FigureValue {
    std::optional<double> number;
    std::string code;    // "not_recorded", "not_reached", ...
    std::string reason;  // for a person
};

struct SessionEvent {
    double seconds;
    std::string what;  // the new status word; empty for plug and unplug
};

// What could not be read: "node PATH" or "scene NAME", its code and reason.
struct NotReadItem {
    std::string item;
    std::string code;
    std::string reason;
};

struct SessionFigures {
    FigureValue duration;                  // s
    FigureValue startLevel;                // %
    FigureValue endLevel;                  // %
    FigureValue peakTemperature;           // °C
    double peakAt = 0;                     // s
    std::vector<int> steps;                // the levels of stepReached, in order
    std::vector<FigureValue> stepReached;  // s after the start
    std::vector<int> bands;                // the lower ends of bandCurrent, in order
    std::vector<FigureValue> bandCurrent;  // A, positive while charging
    bool hasOnline = false;
    std::vector<SessionEvent> plugged, unplugged;
    bool hasStatus = false;
    std::vector<SessionEvent> statusChanges;
    std::vector<NotReadItem> notRead;
};

SessionFigures FiguresOf(const SessionData &session);

// The values of one scene's column, in row order; empty when not recorded.
int ColumnOf(const WatchTable &table, const char *scene);

}  // namespace chargerctl
