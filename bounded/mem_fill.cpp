// memset_s and its Opt entries. Nothing here allocates or logs.
#include <string.h>

#include "bounded/mem_internal.h"

namespace {

// Result of a fill that its entry refused. Only three refusals exist: a bad
// destSize, a null dest, or a count beyond destSize.
__attribute__((cold, noinline)) int SecMemsetError(void *dest, size_t destSize, int value,
                                                   size_t count) {
    if (destSize == 0 || destSize > sec::kMaxSize) return CHARGER_ERANGE;
    if (dest == nullptr) return CHARGER_EINVAL;
    if (count > destSize) {
        memset(dest, value, destSize);  // the whole destination, with the value itself
        return CHARGER_ERANGE_AND_RESET;
    }
    return CHARGER_EOK;
}

// The fill path: blocks up to kInline bytes inline, by stores from both
// ends, for every value and alignment; larger blocks by the platform.
// memset_s keeps up to kSmallBlock inline, the Opt entries up to kOptInline.
template <size_t kInline>
SEC_INLINE void Fill(void *dest, int value, size_t count) {
    static_assert(kInline <= sec::kSmallBlock, "FillSmallBlock stores at most kSmallBlock bytes");
    auto *d = static_cast<unsigned char *>(dest);
    const auto byte = static_cast<unsigned char>(value);
    if (count <= kInline) [[likely]] {
        sec::FillSmallBlock(d, byte, count);
    } else {
        memset(d, byte, count);
    }
}

}  // namespace

extern "C" SEC_HOT_ENTRY int memset_s(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && destSize <= sec::kMaxSize && count <= destSize) [[likely]] {
        Fill<sec::kSmallBlock>(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}

extern "C" SEC_HOT_ENTRY int memset_sOptAsm(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && destSize <= sec::kMaxSize && count <= destSize) [[likely]] {
        Fill<sec::kOptInline>(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}

extern "C" SEC_HOT_ENTRY int memset_sOptTc(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && count <= destSize) [[likely]] {
        Fill<sec::kOptInline>(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}
