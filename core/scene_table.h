// The scene table of the two entry points, generated from the scene list:
// the name records in stored order and the lookups by name and by id. The
// names, ids and routes themselves are the catalog's (catalog/scenes.h).
#pragma once

#include <stdint.h>

#include "catalog/scenes.h"

#ifdef __cplusplus

#include <string_view>

// The names in stored order.
inline constexpr KvSceneRecord kKvSceneTable[] = {
#define KV_SCENE_RECORD(ident, id, name, read, write) {id, name},
    KV_SCENE_LIST(KV_SCENE_RECORD)
#undef KV_SCENE_RECORD
};
static_assert(sizeof(KvSceneRecord) == 36, "scene records are {int32 id; char name[32]}");

namespace kv {

// The record at the position of a catalog scene (both lists keep the stored order).
constexpr const KvSceneRecord *RecordOf(const Scene *scene) {
    return scene != nullptr ? &kKvSceneTable[scene - kScenes] : nullptr;
}

// Read rule: the first record, in stored order, whose name is a prefix of
// text compared without regard to case; null when none is.
constexpr const KvSceneRecord *SceneByPrefix(const char *text) {
    return RecordOf(FindSceneByPrefix(text));
}

// Write rule: the record whose name equals text exactly; null when none does.
constexpr const KvSceneRecord *SceneByName(std::string_view text) {
    return RecordOf(FindSceneByName(text));
}

// The record of a scene id; null for an id outside 0 to KV_SCENE_COUNT - 1.
constexpr const KvSceneRecord *SceneById(int32_t id) { return RecordOf(SceneOf(id)); }

constexpr bool SameText(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The records are the catalog's scenes, row for row.
constexpr bool RecordsAreTheCatalogs() {
    for (int pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        if (kKvSceneTable[pos].id != KvIdNumber(kScenes[pos].id) ||
            !SameText(kKvSceneTable[pos].name, kScenes[pos].name)) {
            return false;
        }
    }
    return true;
}

}  // namespace kv

static_assert(kv::RecordsAreTheCatalogs(), "the scene table holds the catalog's scenes in order");

#endif  // __cplusplus
