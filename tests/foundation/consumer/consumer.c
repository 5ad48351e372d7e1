/* An outside program using the installed library through its public header. */
#include <charger_interface.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    char text[32];
    if (snprintf_s(text, sizeof(text), sizeof(text) - 1, "%s=%d", "capacity", 87) != 11) {
        fprintf(stderr, "snprintf_s failed\n");
        return 1;
    }
    char copy[32];
    if (memcpy_s(copy, sizeof(copy), text, strlen(text) + 1) != 0) return 1;
    unsigned short version = 0;
    if (GetKvSecureCVersion(&version) == NULL || version == 0) return 1;
    printf("%s\n", copy);
    return 0;
}
