// write_sample PATH — writes the built-in sample drawing (used by the run script and benchmarks).
#include <cstdio>

#include "tut_sample.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: write_sample out.pdf\n");
        return 2;
    }
    int n = tut_write_sample(argv[1]);
    if (n <= 0) {
        fprintf(stderr, "write_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    printf("%s\n", argv[1]);
    return 0;
}
