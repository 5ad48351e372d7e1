// RtErrCodeInfo: the exported classification of charge-test failure codes.
#include "charger_interface.h"

// Writable storage: components that link the library may change it.
extern "C" {
RtErrCodeRecord RtErrCodeInfo[RT_ERR_CODE_INFO_COUNT] = {
    {"adapter protocol", 701009053, 10, 19},
    {"charge ic", 701009054, 30, 37},
    {"charge software", 701009055, 50, 53},
    {"", 0, 0, 0},
};
}
