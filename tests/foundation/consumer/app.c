#include <charger_interface.h>
#include <stdio.h>

int main(void) {
    char value[CHARGER_RESULT_SIZE + 1] = {0};     /* one extra byte that stays zero */
    int rc = KvCommGetPowerState("capacity", value);
    if (rc == 0) printf("capacity: %s", value);
    return rc;
}
