#include <cstdio>

#include "loader/crash_log.h"

int main() {
    recomp::install_failure_hook("Sporewake");
    std::fputs("the start-up is not built yet\n", stderr);
    return 1;
}
