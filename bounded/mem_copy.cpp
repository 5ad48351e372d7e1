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

// Copy path of the Opt entries: small blocks inline, larger ones by the platform.
SEC_INLINE int OptCopy(void *dest, const void *src, size_t count) {
    auto *d = static_cast<unsigned char *>(dest);
    const auto *s = static_cast<const unsigned char *>(src);
    if (count > sec::kOptCopyInline) {
        memcpy(d, s, count);
        return CHARGER_EOK;
    }
    if (sec::Aligned8(d) && sec::Aligned8(s)) [[likely]] {
        sec::MoveWordSequence(d, s, count);
    } else {
        sec::MoveBytes(d, s, count);
    }
    return CHARGER_EOK;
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

// Small blocks are moved inline, which spares the call into the platform.
extern "C" int memcpy_s(void *dest, size_t destSize, const void *src, size_t count) {
    if (destSize <= sec::kMaxSize && CopyAccepted(dest, destSize, src, count)) [[likely]] {
        if (count <= sec::kSmallBlock) [[likely]] {
            sec::CopySmallBlock(static_cast<unsigned char *>(dest),
                                static_cast<const unsigned char *>(src), count);
        } else {
            memcpy(dest, src, count);
        }
        return CHARGER_EOK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}

extern "C" int memcpy_sOptAsm(void *dest, size_t destSize, const void *src, size_t count) {
    if (destSize <= sec::kMaxSize && CopyAccepted(dest, destSize, src, count)) [[likely]] {
        return OptCopy(dest, src, count);
    }
    return SecMemcpyError(dest, destSize, src, count);
}

extern "C" int memcpy_sOptTc(void *dest, size_t destSize, const void *src, size_t count) {
    if (CopyAccepted(dest, destSize, src, count)) [[likely]] {
        return OptCopy(dest, src, count);
    }
    return SecMemcpyError(dest, destSize, src, count);
}
