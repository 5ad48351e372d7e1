// Version of the bounded family.
#include "bounded/mem_internal.h"

namespace {
constexpr unsigned short kSecureCVersionNumber = 0x0509;
constexpr const char kSecureCVersionText[] = "Zunra Secure C V100R001C01SPC009B003";
}  // namespace

// A null verNumber skips the number. The text is a static constant, valid for the program's life
// and not to be freed.
extern "C" const char *GetKvSecureCVersion(unsigned short *verNumber) {
    if (verNumber != nullptr) *verNumber = kSecureCVersionNumber;
    return kSecureCVersionText;
}
