#include <charger_interface.h>
#include <stdio.h>

int main(void) {
    char value[CHARGER_RESULT_BUFFER_SIZE] = {0}; /* 1024 + 1: the last byte stays zero */
    int rc = KvCommGetPowerState("capacity", value);
    if (rc == 0) printf("capacity: %s", value);
    return rc;
}
