// Version texts and their order.
#include "version.h"

#include <string.h>

int uver_groups(const char* v) {
    int groups = 1, digits = 0;
    for (const char* p = v; *p; p++) {
        if (*p == '.') {
            if (digits == 0) return 0;
            groups++;
            digits = 0;
        } else if (*p >= '0' && *p <= '9') {
            digits++;
        } else {
            return 0;
        }
    }
    return digits > 0 ? groups : 0;
}

int uver_valid(const char* v) {
    int g = uver_groups(v);
    return g >= 2 && g <= 4;
}

// The next group of *p without its leading zeros (as start and length), *p moved past its dot.
static void next_group(const char** p, const char** start, size_t* len) {
    const char* s = *p;
    size_t n = strcspn(s, ".");
    *p = s[n] == '.' ? s + n + 1 : s + n;
    while (n > 0 && *s == '0') {
        s++;
        n--;
    }
    *start = s;
    *len = n;
}

int uver_newer(const char* a, const char* b) {
    for (int i = 0; i < 4; i++) {
        const char *ga, *gb;
        size_t la, lb;
        next_group(&a, &ga, &la);
        next_group(&b, &gb, &lb);
        if (la != lb) return la > lb;
        int c = memcmp(ga, gb, la);
        if (c != 0) return c > 0;
    }
    return 0;
}
