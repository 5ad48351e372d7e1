// The out-of-line conversions of the formatted input engine: the exported
// digit and clamping steps, the floating text and its conversion.
#include "bounded/input_number.h"

#include <stdlib.h>

namespace sec_input {

// The text must already end in a null character, which SecUpdateFloatString does not add. memcpy
// lets dest have any alignment.
void StoreFloat(void *dest, int sizeClass, const char *text) {
    if (sizeClass == kScanSizeLongLong) {
        long double v = strtold(text, nullptr);
        memcpy(dest, &v, sizeof v);
    } else {
        double v = strtod(text, nullptr);
        if (sizeClass < kScanSizeLong) {
            float f = static_cast<float>(v);
            memcpy(dest, &f, sizeof f);
        } else {
            memcpy(dest, &v, sizeof v);
        }
    }
}

bool WipeUsedFloatText(FloatText *ft) {
    bool ok = memset_s(ft->local, sizeof ft->local, 0, sizeof ft->local) == 0;
    if (ft->allocated != nullptr) {
        // The wipe stands left of && so that it runs even when the first one failed.
        ok = memset_s(ft->allocated, ft->capacity, 0, ft->capacity) == 0 && ok;
        free(ft->allocated);
        ft->allocated = nullptr;
    }
    // A null text makes a later WipeFloatText return at once.
    ft->text = nullptr;
    return ok;
}

}  // namespace sec_input

using namespace sec_input;

extern "C" void SecDecodeNumberHex(ScanDirective *conv) {
    AddHex(&conv->value, &conv->overflow, DigitOf(conv->ch));
}

extern "C" void SecDecodeNumber64Hex(ScanDirective *conv) {
    AddHex(&conv->value64, &conv->overflow, DigitOf(conv->ch));
}

// The caller must have checked ch: DigitOf also accepts 8, 9 and the hex letters, and gives 255
// for a non-digit.
extern "C" void SecDecodeNumberOctal(ScanDirective *conv) {
    AddOctal(&conv->value, &conv->overflow, DigitOf(conv->ch));
}

extern "C" void SecDecodeNumber64Octal(ScanDirective *conv) {
    AddOctal(&conv->value64, &conv->overflow, DigitOf(conv->ch));
}

// After 1844674407370955161 a final 5 still fits 64 bits, while a 6 sets overflow.
extern "C" void SecDecodeNumberDecimal(ScanDirective *conv) {
    AddDecimal(&conv->value, &conv->overflow, DigitOf(conv->ch));
}

extern "C" void SecDecodeNumber64Decimal(ScanDirective *conv) {
    AddDecimal(&conv->value64, &conv->overflow, DigitOf(conv->ch));
}

// Call once per field, since a second call would negate again. A %d value of 4294967301 passes
// unclamped, and StoreInteger then keeps its low 32 bits, 5.
extern "C" void SecFinishNumber(ScanDirective *conv) {
    conv->value = ClampValue(conv->sizeClass >= kScanSizeInt ? kClampInt : kClampShortOrChar,
                             conv->writtenLetter, conv->negative, conv->overflow, conv->value);
}

extern "C" void SecFinishNumber64(ScanDirective *conv) {
    conv->value64 =
        ClampValue(kClamp64, conv->writtenLetter, conv->negative, conv->overflow, conv->value64);
}

// Needs used below capacity on entry and restores that on success, leaving room for a terminator.
// After -1 the text is full, so another append would write past its end.
extern "C" int SecUpdateFloatString(char ch, FloatText *floatText) {
    floatText->text[floatText->used++] = ch;
    if (floatText->used < floatText->capacity) return 0;
    const size_t oldCapacity = floatText->capacity;
    if (oldCapacity > (kScanFloatMax - 1) / 2) return -1;
    // Capacities run 350, 701, 1403; the check above keeps the result within kScanFloatMax.
    const size_t newCapacity = 2 * oldCapacity + 1;
    char *grown = static_cast<char *>(malloc(newCapacity));
    if (grown == nullptr) return -1;
    if (memcpy_s(grown, newCapacity, floatText->text, floatText->used) != 0 ||
        memset_s(floatText->text, oldCapacity, 0, oldCapacity) != 0) {
        free(grown);
        return -1;
    }
    // Null on the first growth, when the text was still in local.
    free(floatText->allocated);
    floatText->text = grown;
    floatText->allocated = grown;
    floatText->capacity = newCapacity;
    return 0;
}
