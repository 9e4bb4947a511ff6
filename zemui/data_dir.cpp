// The per-user data directory (with the one-time copy from an earlier build's folder) and the
// program's own path and name.
#include "zem.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char g_exe_path[1024];
static char g_exe_dir[1024];
static char g_data_dir[1024];
static char g_base_pretend[256];
static int g_legacy_checked;  // this process has looked for earlier data folders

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

const char* zemui_app_display_name(void) { return "Vemora"; }

void zem_data_dir_pretend(const char* base) {
    snprintf(g_base_pretend, sizeof g_base_pretend, "%s", base ? base : "");
    g_legacy_checked = 0;
}

// The executable's file name without its last extension ("vemora" for the installed program).
static void exe_base_name(char* out, size_t cap) {
    const char* path = g_base_pretend[0] ? g_base_pretend : zemui_exe_path();
    const char* slash = strrchr(path, '/');
    snprintf(out, cap, "%s", slash ? slash + 1 : path);
    char* dot = strrchr(out, '.');
    if (dot && dot != out) *dot = 0;
}

// [SECTION] Earlier data folders ----------------------------------------------------------------

// Folders of earlier builds beside the data folder, "<program>-<tag>", in the order they are
// tried; the tags are what "migrated_modules.txt" lists.
static const char* const LEGACY_TAGS[] = {"beta", "preview", "nightly", "dev"};
static const char* const MIGRATED_FILES[] = {"settings.txt", "projects.txt", "keybindings.json", "theme.txt",
                                             "agent_history.txt"};
enum { TAG_LIST_MAX = 63, MIGRATE_FILE_MAX = 256 << 20 };

static int exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// Copies one file into the data folder unless a file of that name is there already (then, and
// for a missing source, nothing happens).
static void copy_new(const char* from_dir, const char* to_dir, const char* name) {
    char from[2048], to[2048];
    if ((size_t)snprintf(from, sizeof from, "%s/%s", from_dir, name) >= sizeof from ||
        (size_t)snprintf(to, sizeof to, "%s/%s", to_dir, name) >= sizeof to)
        return;
    size_t size = 0;
    char* bytes = zemui_read_file(from, MIGRATE_FILE_MAX, &size);
    if (!bytes) return;
    zem_write_new_file(to, bytes, size);
    free(bytes);
}

static int is_workspace_file(const char* name) {
    size_t n = strlen(name);
    return n >= 14 && strncmp(name, "workspace_", 10) == 0 && strcmp(name + n - 4, ".txt") == 0;
}

static void migrate_legacy(const char* roaming, const char* base, const char* data_dir) {
    char tags[TAG_LIST_MAX + 1] = "";
    char winner[1024] = "";
    int newest = -1;
    for (const char* tag : LEGACY_TAGS) {
        char dir[1024];
        if ((size_t)snprintf(dir, sizeof dir, "%s/%s-%s", roaming, base, tag) >= sizeof dir) continue;
        if (!zemui_is_dir(dir)) continue;
        // A tag that does not fit in the list is left out, never cut.
        size_t used = strlen(tags), len = strlen(tag);
        if (used + (used ? 1 : 0) + len <= TAG_LIST_MAX) {
            if (used) tags[used++] = ',';
            memcpy(tags + used, tag, len + 1);
        }
        // The folder used last wins; on equal times the one found first stays.
        for (const char* name : {"settings.txt", "projects.txt"}) {
            char file[2048];
            snprintf(file, sizeof file, "%s/%s", dir, name);
            int t = zemui_file_mtime(file);
            if (t > newest) {
                newest = t;
                snprintf(winner, sizeof winner, "%s", dir);
            }
        }
    }
    if (!winner[0]) return;
    zemui_mkdir_p(data_dir);
    for (const char* name : MIGRATED_FILES) copy_new(winner, data_dir, name);
    ZemuiDir* it = zemui_dir_open(winner);
    for (const char* name; it && *(name = zemui_dir_next(it));)
        if (is_workspace_file(name)) copy_new(winner, data_dir, name);
    zemui_dir_close(it);
    char record[2048];
    snprintf(record, sizeof record, "%s/migrated_modules.txt", data_dir);
    zemui_write_file(record, tags, strlen(tags));
}

// [SECTION] Data directory ----------------------------------------------------------------------

const char* zemui_app_data_dir(void) {
    const char* state = getenv("ZEMUI_STATE_DIR");
    int n;
    char base[256] = "", roaming[1024] = "";
    if (state && *state) {
        n = snprintf(g_data_dir, sizeof g_data_dir, "%s", state);
    } else {
        exe_base_name(base, sizeof base);
        // Relative XDG values are invalid by the XDG rules and would depend on the working folder.
        const char* xdg = getenv("XDG_DATA_HOME");
        const char* home = getenv("HOME");
        if (xdg && xdg[0] == '/')
            snprintf(roaming, sizeof roaming, "%s", xdg);
        else if (home && home[0] == '/')
            snprintf(roaming, sizeof roaming, "%s/.local/share", home);
        n = base[0] && roaming[0] ? snprintf(g_data_dir, sizeof g_data_dir, "%s/%s", roaming, base) : -1;
    }
    if (n <= 0 || n >= (int)sizeof g_data_dir) {
        g_data_dir[0] = 0;
        return g_data_dir;
    }
    // Only the installed program copies in an earlier build's files, and only into a folder that
    // holds none of its own yet.
    if (base[0] && strcmp(base, "vemora") == 0 && !g_legacy_checked) {
        g_legacy_checked = 1;
        char settings[1100], projects[1100];
        snprintf(settings, sizeof settings, "%s/settings.txt", g_data_dir);
        snprintf(projects, sizeof projects, "%s/projects.txt", g_data_dir);
        if (!exists(settings) && !exists(projects)) migrate_legacy(roaming, base, g_data_dir);
    }
    // A folder that cannot be made is still returned; the files written into it fail on their own.
    zemui_mkdir_p(g_data_dir);
    return g_data_dir;
}
