/*
 * Counts strong references inside the object itself: the first incStrong also runs onFirstRef, and
 * the decStrong that takes the count from 1 to 0 runs onLastStrongRef and deletes the object.
 */
#include <utils/RefBase.h>

namespace android {

// The count starts at a sentinel so that onFirstRef runs exactly once.
namespace {
constexpr int32_t kInitialStrong = 1 << 28;
}

RefBase::RefBase() : mStrong(kInitialStrong) {}
RefBase::~RefBase() = default;
void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void *) {}

void RefBase::incStrong(const void *) const {
    int32_t old = mStrong.fetch_add(1, std::memory_order_relaxed);
    if (old == kInitialStrong) {
        // Subtracting the sentinel, rather than storing 1, keeps references other threads added
        // meanwhile: 2^28 + 2 becomes 2.
        mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
        const_cast<RefBase *>(this)->onFirstRef();
    }
}

void RefBase::decStrong(const void *id) const {
    if (mStrong.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const_cast<RefBase *>(this)->onLastStrongRef(id);
        delete this;
    }
}

int32_t RefBase::getStrongCount() const {
    int32_t n = mStrong.load(std::memory_order_relaxed);
    // An object not yet referenced still holds the sentinel and reads as 0.
    return n >= kInitialStrong ? n - kInitialStrong : n;
}

}  // namespace android
