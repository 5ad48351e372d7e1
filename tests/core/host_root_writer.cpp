// A program that writes one node with the library's write primitive, below
// CHARGER_DEVICE_ROOT as the library places it: for the tests that need a
// writer in a process of its own, such as one in another pid namespace.
//   host_root_writer DEVICE_PATH VALUE
// Exit status: the primitive's code (0 written, 1 open failed, 3 write
// failed), 100 for a wrong command line.
#include <cstdio>

#include "core/kv_node.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: host_root_writer DEVICE_PATH VALUE\n", stderr);
        return 100;
    }
    return KvPwrWriteStr(argv[1], argv[2], KV_NODE_READ_WRITE);
}
