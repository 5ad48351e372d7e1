/*
 * Turns the scene and node tables of the catalog, and readings already taken, into text, CSV and
 * JSON; nothing here reads the device. Scene names pass through NameOf and alias routes through
 * ReadsAs, so the tables and the JSON agree on both. The plain-text tables first measure their
 * widest cell and then pad each row to it. The JSON forms fill one JsonTree document and print it
 * at the end.
 */
#include "scene_forms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "catalog/nodes.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

struct ResultMeaning {
    int code;
    const char *meaning;
};

// ErrorText looks codes up here and ResultCodesHelp prints the rows in this order, so a new code
// needs only a row.
constexpr ResultMeaning kResultMeanings[] = {
    {0, "success"},
    {1, "a node failed to open, or an operation or a read case failed"},
    {2, "a missing argument, or a failed read system call"},
    {3, "an unknown scene, a bad value, or a failed write system call"},
    {-1, "a failed OEM-information access"},
};

const char *MeaningOf(int code) {
    for (const ResultMeaning &r : kResultMeanings) {
        if (r.code == code) return r.meaning;
    }
    // A code without a row still gets words, so ErrorText has a text for any int.
    return "unknown result code";
}

// An alias shows the scene it reads as with that scene's id, in the form "as NAME (ID)"; other
// routes show the word of their read route.
std::string ReadRouteText(const kv::Scene &scene) {
    if (const kv::Scene *other = ReadsAs(scene)) {
        return "as " + std::string(NameOf(*other)) + " (" + std::to_string(KvIdNumber(other->id)) +
               ")";
    }
    return kv::WordOf(kv::RouteOf(scene).read);
}

std::string SceneLabel(const DumpRow &row) {
    std::string label(NameOf(*row.scene));
    if (row.readsAs != nullptr) label += " (as " + std::string(NameOf(*row.readsAs)) + ")";
    return label;
}

// The views point into the scenes' own name arrays, so nothing is copied. Each id in the row must
// belong to a scene, since the result of SceneOf is dereferenced.
std::vector<std::string_view> SceneNames(const kv::NodeRow &row) {
    std::vector<std::string_view> names;
    for (size_t i = 0; i < row.sceneCount; ++i) {
        names.push_back(NameOf(*kv::SceneOf(row.scenes[i])));
    }
    return names;
}

}  // namespace

std::string ResultCodesHelp() {
    std::string text = "Result codes of the library:\n";
    for (const ResultMeaning &r : kResultMeanings) {
        char line[128];
        // The width of 2 lines -1 up with the one-digit codes.
        std::snprintf(line, sizeof(line), "  %2d  %s\n", r.code, r.meaning);
        text += line;
    }
    return text;
}

// Code 2 gives "error 2 (a missing argument, or a failed read system call)".
std::string ErrorText(int code) {
    return "error " + std::to_string(code) + " (" + MeaningOf(code) + ")";
}

// The length is bounded by the array's size, so a name that fills it without a closing zero is
// still read correctly. The view lives no longer than the scene.
std::string_view NameOf(const kv::Scene &scene) {
    return {scene.name, strnlen(scene.name, KV_SCENE_NAME_SIZE)};
}

const kv::Scene *ReadsAs(const kv::Scene &scene) {
    const KvSceneRoute &route = kv::RouteOf(scene);
    // The route's readAs is used for alias routes alone; for the others the answer is null, which
    // callers test for.
    return route.read == KvReadRoute::kAlias ? kv::SceneOf(route.readAs) : nullptr;
}

// The text of a failed reading is left out. No newline is added at the end, so the caller ends the
// line.
std::string GetLine(const kv::Scene &scene, const Reading &reading) {
    std::string line(NameOf(scene));
    line += ": ";
    if (reading.code == 0) {
        line += WithoutTrailingNewline(reading.text);
    } else {
        line += ErrorText(reading.code);
    }
    return line;
}

void AddRowMembers(const DumpRow &row, JsonTree &object) {
    object.Add("scene", JsonTree::String(NameOf(*row.scene)));
    object.Add("id", JsonTree::Number(KvIdNumber(row.scene->id)));
    object.Add("reads_as",
               row.readsAs != nullptr ? JsonTree::String(NameOf(*row.readsAs)) : JsonTree::Null());
    object.Add("result", JsonTree::Number(row.reading.code));
    // A zero result ends here, so "error" appears only after a failure; there the value is null
    // and any text read is dropped.
    if (row.reading.code == 0) {
        object.Add("value", JsonTree::String(WithoutTrailingNewline(row.reading.text)));
        return;
    }
    object.Add("value", JsonTree::Null());
    std::string reason = ErrorText(row.reading.code);
    // The reading's own problem, when it has one, follows the general meaning of the code.
    if (!row.reading.problem.empty()) reason += ": " + row.reading.problem;
    object.Add("error", JsonError("read_failed", reason));
}

std::string JsonRows(const std::vector<DumpRow> &rows, bool compact) {
    JsonTree document = JsonTree::Document();
    JsonTree &scenes = document.Add("scenes", JsonTree::Array());
    // Push hands back the new element inside the array, which AddRowMembers fills in place.
    for (const DumpRow &row : rows) AddRowMembers(row, scenes.Push(JsonTree::Object()));
    return document.Text(compact);
}

// The width starts at the heading's own, so an empty list still gives an aligned heading. The
// value is printed whatever the result code, beside its RESULT.
std::string DumpTable(const std::vector<DumpRow> &rows) {
    size_t width = std::string_view("SCENE").size();
    for (const DumpRow &row : rows) width = std::max(width, SceneLabel(row).size());
    std::string out = Padded("SCENE", width) + "   ID  RESULT  VALUE\n";
    for (const DumpRow &row : rows) {
        out += Padded(SceneLabel(row), width) + "  " +
               RightAligned(std::to_string(KvIdNumber(row.scene->id)), 3) + "  " +
               RightAligned(std::to_string(row.reading.code), 6) + "  " +
               TableCell(WithoutTrailingNewline(row.reading.text)) + "\n";
    }
    return out;
}

// Rows under this header must keep its order: time, elapsed seconds, then one field per scene in
// the order given here.
std::string CsvHeader(const std::vector<const kv::Scene *> &scenes) {
    std::string header = "time,elapsed_s";
    for (const kv::Scene *scene : scenes) header += "," + CsvField(NameOf(*scene));
    return header + "\n";
}

// Both variable columns are measured over the whole table before a line is built, since the
// heading needs the widths too.
std::string SceneTable() {
    size_t width = std::string_view("SCENE").size();
    for (const kv::Scene &scene : kv::kScenes) width = std::max(width, NameOf(scene).size());
    size_t readWidth = std::string_view("READ").size();
    for (const kv::Scene &scene : kv::kScenes) {
        readWidth = std::max(readWidth, ReadRouteText(scene).size());
    }
    // The heading's fixed blanks match the cells below: POS and ID are each 3 wide, right-aligned,
    // with two blanks between columns.
    std::string out =
        "POS   ID  " + Padded("SCENE", width) + "  " + Padded("READ", readWidth) + "  WRITE\n";
    for (size_t pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const kv::Scene &scene = kv::kScenes[pos];
        out += RightAligned(std::to_string(pos), 3) + "  " +
               RightAligned(std::to_string(KvIdNumber(scene.id)), 3) + "  " +
               Padded(NameOf(scene), width) + "  " + Padded(ReadRouteText(scene), readWidth) +
               "  " + kv::WordOf(kv::RouteOf(scene).write) + "\n";
    }
    return out;
}

std::string NodeTable() {
    size_t width = std::string_view("PATH").size();
    for (const kv::NodeRow &row : kv::kNodeRows) width = std::max(width, strlen(row.path));
    std::string out = Padded("PATH", width) + "  DIRECTION   SCENES\n";
    for (const kv::NodeRow &row : kv::kNodeRows) {
        // The 10 columns of the direction and two blanks match "DIRECTION" and its three blanks in
        // the heading.
        out += Padded(row.path, width) + "  " + Padded(kv::WordOf(row.direction), 10) + "  ";
        const std::vector<std::string_view> names = SceneNames(row);
        for (size_t i = 0; i < names.size(); ++i) out += (i > 0 ? " " : "") + std::string(names[i]);
        out += "\n";
    }
    return out;
}

// Uses the same SceneNames as NodeTable, so both list a node's scenes in the same order.
std::string NodesJson(bool compact) {
    JsonTree document = JsonTree::Document();
    JsonTree &nodes = document.Add("nodes", JsonTree::Array());
    for (const kv::NodeRow &row : kv::kNodeRows) {
        JsonTree &node = nodes.Push(JsonTree::Object());
        node.Add("path", JsonTree::String(row.path));
        node.Add("direction", JsonTree::String(kv::WordOf(row.direction)));
        JsonTree &scenes = node.Add("scenes", JsonTree::Array());
        for (std::string_view name : SceneNames(row)) scenes.Push(JsonTree::String(name));
    }
    return document.Text(compact);
}

std::string SceneTableJson(bool compact) {
    JsonTree document = JsonTree::Document();
    JsonTree &scenes = document.Add("scenes", JsonTree::Array());
    // The position is the index in kScenes, which is separate from the scene's id.
    for (size_t pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const kv::Scene &scene = kv::kScenes[pos];
        const kv::Scene *other = ReadsAs(scene);
        JsonTree &item = scenes.Push(JsonTree::Object());
        item.Add("position", JsonTree::Number(static_cast<long long>(pos)));
        item.Add("id", JsonTree::Number(KvIdNumber(scene.id)));
        item.Add("name", JsonTree::String(NameOf(scene)));
        item.Add("read", JsonTree::String(kv::WordOf(kv::RouteOf(scene).read)));
        item.Add("reads_as",
                 other != nullptr ? JsonTree::String(NameOf(*other)) : JsonTree::Null());
        item.Add("write", JsonTree::String(kv::WordOf(kv::RouteOf(scene).write)));
    }
    return document.Text(compact);
}

}  // namespace chargerctl
