// RtErrCodeInfo as components see it: the record layout of the public
// header, and the exported symbol of lib_charger_interface.so with its size
// and contents, zero padding included.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstddef>
#include <cstring>

#include "charger_interface.h"

static_assert(sizeof(RtErrCodeRecord) == 44, "records are 44 bytes");
static_assert(offsetof(RtErrCodeRecord, type) == 0, "type first");
static_assert(offsetof(RtErrCodeRecord, errcode) == 32, "errcode after the 32-byte type");
static_assert(offsetof(RtErrCodeRecord, infoLow) == 36, "infoLow follows");
static_assert(offsetof(RtErrCodeRecord, infoHigh) == 40, "infoHigh last");
static_assert(sizeof(RtErrCodeInfo) == 176, "four records, no gaps");

namespace {

RtErrCodeRecord Record(const char *type, int32_t errcode, int32_t low, int32_t high) {
    RtErrCodeRecord r;
    std::memset(&r, 0, sizeof(r));
    std::strcpy(r.type, type);
    r.errcode = errcode;
    r.infoLow = low;
    r.infoHigh = high;
    return r;
}

// Only through dlsym: a direct reference would give the program its own copy.
TEST(RtErrCodeInfo, ExportedSymbolHoldsTheFourRecordsInWritableStorage) {
    void *lib = dlopen(CHARGER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    void *sym = dlsym(lib, "RtErrCodeInfo");
    ASSERT_NE(sym, nullptr) << dlerror();

    Dl_info info;
    ElfW(Sym) *entry = nullptr;
    ASSERT_NE(dladdr1(sym, &info, reinterpret_cast<void **>(&entry), RTLD_DL_SYMENT), 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->st_size, 176u);
    EXPECT_EQ(ELF64_ST_TYPE(entry->st_info), STT_OBJECT);

    const RtErrCodeRecord expected[RT_ERR_CODE_INFO_COUNT] = {
        Record("adapter protocol", 701009053, 10, 19),
        Record("charge ic", 701009054, 30, 37),
        Record("charge software", 701009055, 50, 53),
        Record("", 0, 0, 0),
    };
    EXPECT_EQ(std::memcmp(sym, expected, sizeof(expected)), 0);

    // Components may store into it: a read-only table would fault here.
    auto *table = static_cast<RtErrCodeRecord *>(sym);
    table[0].infoHigh += 1;
    EXPECT_EQ(table[0].infoHigh, 20);
    table[0].infoHigh -= 1;
    dlclose(lib);
}

}  // namespace
