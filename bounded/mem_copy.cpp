// memcpy_s and its Opt entries, with the error classification they share.
// Nothing here allocates or logs: every outcome is the returned code.
#include <string.h>

#include "bounded/mem_internal.h"

namespace {

// The copy path of memcpy_s, less the size limit on destSize.
SEC_INLINE bool CopyAccepted(void *dest, size_t destSize, const void *src, size_t count) {
    return count - 1 < destSize && dest != nullptr && src != nullptr &&  // 1 <= count <= destSize
           sec::BlocksApart(dest, src, count);
}

// The copy path: blocks up to kInline bytes inline, by moves from both ends
// that leave the bytes a copy in order leaves, at any alignment (which spares
// the call into the platform); larger blocks by the platform. memcpy_s keeps
// up to kSmallBlock inline, the Opt entries up to kOptInline.
template <size_t kInline>
SEC_INLINE void Copy(void *dest, const void *src, size_t count) {
    static_assert(kInline <= sec::kSmallBlock, "CopySmallBlock moves at most kSmallBlock bytes");
    auto *d = static_cast<unsigned char *>(dest);
    const auto *s = static_cast<const unsigned char *>(src);
    if (count <= kInline) [[likely]] {
        sec::CopySmallBlock(d, s, count);
    } else {
        memcpy(d, s, count);
    }
}

}  // namespace

extern "C" int SecMemcpyError(void *dest, size_t destSize, const void *src, size_t count) {
    if (destSize == 0 || destSize > sec::kMaxSize) return CHARGER_ERANGE;
    if (dest == nullptr) return CHARGER_EINVAL;
    if (src == nullptr) {
        memset(dest, 0, destSize);
        return CHARGER_EINVAL_AND_RESET;
    }
    if (count > destSize) {
        memset(dest, 0, destSize);
        return CHARGER_ERANGE_AND_RESET;
    }
    if (count != 0 && dest != src && !sec::BlocksApart(dest, src, count)) {
        memset(dest, 0, destSize);
        return CHARGER_EOVERLAP_AND_RESET;
    }
    return CHARGER_EOK;  // count 0, or dest equals src: nothing to move
}

extern "C" SEC_HOT_ENTRY int memcpy_s(void *dest, size_t destSize, const void *src, size_t count) {
    if (destSize <= sec::kMaxSize && CopyAccepted(dest, destSize, src, count)) [[likely]] {
        Copy<sec::kSmallBlock>(dest, src, count);
        return CHARGER_EOK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}

extern "C" SEC_HOT_ENTRY int memcpy_sOptAsm(void *dest, size_t destSize, const void *src,
                                            size_t count) {
    if (destSize <= sec::kMaxSize && CopyAccepted(dest, destSize, src, count)) [[likely]] {
        Copy<sec::kOptInline>(dest, src, count);
        return CHARGER_EOK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}

extern "C" SEC_HOT_ENTRY int memcpy_sOptTc(void *dest, size_t destSize, const void *src,
                                           size_t count) {
    if (CopyAccepted(dest, destSize, src, count)) [[likely]] {
        Copy<sec::kOptInline>(dest, src, count);
        return CHARGER_EOK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}
