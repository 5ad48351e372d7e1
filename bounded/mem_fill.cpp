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

// Fill path of memset_s: small blocks inline, larger ones by the platform.
SEC_INLINE void Fill(void *dest, int value, size_t count) {
    auto *d = static_cast<unsigned char *>(dest);
    const auto byte = static_cast<unsigned char>(value);
    if (count <= sec::kSmallBlock) [[likely]] {
        sec::FillSmallBlock(d, byte, count);
    } else {
        memset(d, byte, count);
    }
}

// Fill path of the Opt entries: up to kOptInline bytes inline, by stores
// from both ends, for every value and alignment; larger blocks by the platform.
SEC_INLINE void OptFill(void *dest, int value, size_t count) {
    auto *d = static_cast<unsigned char *>(dest);
    const auto byte = static_cast<unsigned char>(value);
    if (count <= sec::kOptInline) [[likely]] {
        sec::FillSmallBlock(d, byte, count);
    } else {
        memset(d, byte, count);
    }
}

}  // namespace

extern "C" SEC_HOT_ENTRY int memset_s(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && destSize <= sec::kMaxSize && count <= destSize) [[likely]] {
        Fill(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}

extern "C" SEC_HOT_ENTRY int memset_sOptAsm(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && destSize <= sec::kMaxSize && count <= destSize) [[likely]] {
        OptFill(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}

extern "C" SEC_HOT_ENTRY int memset_sOptTc(void *dest, size_t destSize, int value, size_t count) {
    if (dest != nullptr && count <= destSize) [[likely]] {
        OptFill(dest, value, count);
        return CHARGER_EOK;
    }
    return SecMemsetError(dest, destSize, value, count);
}
