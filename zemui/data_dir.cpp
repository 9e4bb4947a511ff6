// The per-user data directory and the program's own path.
#include "zem.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char g_exe_path[1024];
static char g_exe_dir[1024];
static char g_data_dir[1024];

const char* zemui_exe_path(void) {
    ssize_t n = readlink("/proc/self/exe", g_exe_path, sizeof g_exe_path - 1);
    g_exe_path[n > 0 && n < (ssize_t)sizeof g_exe_path - 1 ? n : 0] = 0;
    return g_exe_path;
}

const char* zemui_exe_dir(void) {
    snprintf(g_exe_dir, sizeof g_exe_dir, "%s", zemui_exe_path());
    char* slash = strrchr(g_exe_dir, '/');
    if (slash)
        *slash = 0;
    else
        g_exe_dir[0] = 0;
    return g_exe_dir;
}

// The executable's file name without its last extension ("vemora" for the installed program).
static void exe_base_name(char* out, size_t cap) {
    const char* path = zemui_exe_path();
    const char* slash = strrchr(path, '/');
    snprintf(out, cap, "%s", slash ? slash + 1 : path);
    char* dot = strrchr(out, '.');
    if (dot && dot != out) *dot = 0;
}

const char* zemui_app_data_dir(void) {
    const char* state = getenv("ZEMUI_STATE_DIR");
    int n;
    if (state && *state) {
        n = snprintf(g_data_dir, sizeof g_data_dir, "%s", state);
    } else {
        char base[256];
        exe_base_name(base, sizeof base);
        // Relative XDG values are invalid by the XDG rules and would depend on the working folder.
        const char* xdg = getenv("XDG_DATA_HOME");
        const char* home = getenv("HOME");
        if (!base[0])
            n = -1;
        else if (xdg && xdg[0] == '/')
            n = snprintf(g_data_dir, sizeof g_data_dir, "%s/%s", xdg, base);
        else if (home && home[0] == '/')
            n = snprintf(g_data_dir, sizeof g_data_dir, "%s/.local/share/%s", home, base);
        else
            n = -1;
    }
    if (n <= 0 || n >= (int)sizeof g_data_dir) {
        g_data_dir[0] = 0;
        return g_data_dir;
    }
    // A folder that cannot be made is still returned; the files written into it fail on their own.
    zemui_mkdir_p(g_data_dir);
    return g_data_dir;
}
