// The forms chargerctl prints the scene table, the node list and readings in:
// the meaning of a result code, a scene's routes, the get line, the dump
// table, the JSON rows of get, dump and watch, and the CSV header of watch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battery_status.h"
#include "catalog/scenes.h"
#include "json_value.h"

namespace chargerctl {

// "error CODE (MEANING)".
std::string ErrorText(int code);

// The library's result codes with their meanings, as the help lists them.
std::string ResultCodesHelp();

std::string_view NameOf(const kv::Scene &scene);

// The scene whose value a read of this scene returns, when it is another one.
const kv::Scene *ReadsAs(const kv::Scene &scene);

// "SCENE: VALUE", or "SCENE: error CODE (MEANING)" for a non-zero code.
std::string GetLine(const kv::Scene &scene, const Reading &reading);

struct DumpRow {
    const kv::Scene *scene;
    const kv::Scene *readsAs;  // null unless the scene reads as another one
    Reading reading;
};

// The members of one scene's object added to object, in a fixed order:
// "scene", "id", "reads_as" (null unless the scene reads as another one),
// "result", "value" (null after a non-zero result) and, after one, "error".
void AddRowMembers(const DumpRow &row, JsonTree &object);

// {"schema_version", "scenes": [one object per row]}.
std::string JsonRows(const std::vector<DumpRow> &rows, bool compact);

// The table of dump: SCENE, ID, RESULT and VALUE.
std::string DumpTable(const std::vector<DumpRow> &rows);

// "time,elapsed_s,SCENE...".
std::string CsvHeader(const std::vector<const kv::Scene *> &scenes);

// The scene table in stored order with read routes and write families.
std::string SceneTable();

// The node list (catalog/nodes.h) in its order: path, direction and scenes,
// as a table or as a JSON array.
std::string NodeTable();
std::string NodesJson(bool compact);

// The scene table as {"schema_version", "scenes": [{"position", "id", "name",
// "read", "reads_as", "write"}]}.
std::string SceneTableJson(bool compact);

}  // namespace chargerctl
