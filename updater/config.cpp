// update.conf, the data folder and the paths of one run.
#include "config.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

// Builds the one global configuration that the commands read. Loading runs in a fixed order,
// because each step needs the one before: the program's own path gives its folder, that or the
// given argument gives the install folder, update.conf is read from there, and the data folder
// then yields the paths of the state, lock and manifest files. The parser itself doesn't fail:
// missing or unusable input leaves empty strings and the normal timeout scale. Loading returns 1
// as soon as a needed path can't be built.
UpdConfig g_ucfg;

// Environment values of 2,048 characters or more are ignored.
static const char* env_value(const char* name) {
    const char* v = getenv(name);
    // An empty variable counts as unset, so the next candidate gets its turn.
    if (!v || !v[0] || strlen(v) >= 2048) return nullptr;
    return v;
}

// Cuts the value to cap - 1 bytes and always terminates it; cap must be at least 1.
static void keep(char* out, size_t cap, const char* value, size_t len) {
    if (len > cap - 1) len = cap - 1;
    memcpy(out, value, len);
    out[len] = 0;
}

int ucfg_app_valid(const char* app) {
    size_t n = strlen(app);
    if (n < 1 || n > 16) return 0;
    for (size_t i = 0; i < n; i++) {
        char c = app[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_')) return 0;
    }
    return 1;
}

// Takes the first line for each key, even if its value is empty, and ignores later duplicates and
// unknown keys. The text needs no terminating NUL, as each access is bounded by len.
void ucfg_parse_conf(const char* text, size_t len, UpdConfFile* out) {
    memset(out, 0, sizeof *out);
    out->timeout_permille = 1000;
    int seen_app = 0, seen_version = 0, seen_url = 0, seen_key = 0, seen_ca = 0, seen_scale = 0;
    size_t pos = 0;
    while (pos < len) {
        const char* line = text + pos;
        const char* nl = (const char*)memchr(line, '\n', len - pos);
        size_t n = nl ? (size_t)(nl - line) : len - pos;
        pos += n + (nl ? 1 : 0);
        // Done after pos has moved on, so dropping the '\r' shortens the value without shifting
        // the start of the next line.
        if (n > 0 && line[n - 1] == '\r') n--;
        struct {
            const char* key;
            int* seen;
            char* dst;
            size_t cap;
        } fields[] = {
            {"app=", &seen_app, out->app, sizeof out->app},
            {"version=", &seen_version, out->version, sizeof out->version},
            {"base_url=", &seen_url, out->base_url, sizeof out->base_url},
            {"key_file=", &seen_key, out->key_file, sizeof out->key_file},
            {"ca_file=", &seen_ca, out->ca_file, sizeof out->ca_file},
        };
        for (auto& f : fields) {
            size_t kl = strlen(f.key);
            // The length test must precede memcmp, which could otherwise read past the end of the
            // text on a short last line.
            if (*f.seen || n < kl || memcmp(line, f.key, kl) != 0) continue;
            *f.seen = 1;
            keep(f.dst, f.cap, line + kl, n - kl);
        }
        const char* scale_key = "test_timeout_permille=";
        size_t sl = strlen(scale_key);
        if (!seen_scale && n >= sl && memcmp(line, scale_key, sl) == 0) {
            seen_scale = 1;
            char num[8];
            // At most 7 characters are kept, so the sum below can't overflow an int. "10000000" is
            // cut to "1000000", which the range test still refuses.
            keep(num, sizeof num, line + sl, n - sl);
            int v = 0, digits = 0;
            for (const char* p = num; *p >= '0' && *p <= '9'; p++, digits++) v = v * 10 + (*p - '0');
            // Digits must fill the whole value: "250" is taken, "250x" and an empty value leave
            // 1000 in force.
            if (digits > 0 && digits == (int)strlen(num) && v >= 1 && v <= 1000) out->timeout_permille = v;
        }
    }
    // A value with a NUL byte in it is cut there; `app` must then still be valid.
    if (!ucfg_app_valid(out->app)) out->app[0] = 0;
}

void ucfg_read_conf(const char* install_dir, UpdConfFile* out) {
    char path[UFILE_PATH_MAX];
    std::string text;
    // An unreadable file is parsed as empty text, which gives the defaults rather than an error.
    if (ufile_join(path, sizeof path, install_dir, "update.conf") != 0 || ufile_read(path, 65536, &text) < 0)
        text.clear();
    ucfg_parse_conf(text.data(), text.size(), out);
}

// The first usable variable wins, and the first two are taken as they are, without an added
// "vemora" folder. Returns -1 when none is usable and -2 when the path doesn't fit.
int ucfg_data_dir(char* out, size_t cap) {
    const char* dir = env_value("VEMORA_DATA_DIR");
    const char* state = env_value("ZEMUI_STATE_DIR");
    const char* xdg = env_value("XDG_DATA_HOME");
    const char* home = env_value("HOME");
    int n;
    if (dir)
        n = snprintf(out, cap, "%s", dir);
    else if (state)
        n = snprintf(out, cap, "%s", state);
    else if (xdg && xdg[0] == '/')  // relative XDG values are invalid by the XDG rules
        n = snprintf(out, cap, "%s/vemora", xdg);
    else if (home && home[0] == '/')
        n = snprintf(out, cap, "%s/.local/share/vemora", home);
    else
        return -1;
    if (n < 0 || (size_t)n >= cap || n > UFILE_PATH_MAX - 1) return -2;
    return 0;
}

// A relative seam path names a file in the install folder.
static int resolve_in_install(char* value) {
    // An empty value stays empty; joining it would turn "not set" into the install folder itself.
    if (!value[0] || value[0] == '/') return 0;
    char joined[UFILE_PATH_MAX];
    if (ufile_join(joined, sizeof joined, g_ucfg.install_dir, value) != 0) return -1;
    memcpy(value, joined, strlen(joined) + 1);
    return 0;
}

static void strip_trailing_slashes(char* s) {
    // Stops at one character so that "/" survives.
    size_t n = strlen(s);
    while (n > 1 && s[n - 1] == '/') s[--n] = 0;
}

int ucfg_load(const char* install_dir) {
    UpdConfig* c = &g_ucfg;
    memset(c, 0, sizeof *c);
    ssize_t n = readlink("/proc/self/exe", c->own_path, sizeof c->own_path - 1);
    if (n <= 0 || n >= (ssize_t)sizeof c->own_path - 1) {
        fputs("vemora-update: can't find my own path\n", stderr);
        return 1;
    }
    c->own_path[n] = 0;
    const char* slash = strrchr(c->own_path, '/');
    size_t dir_len = slash ? (size_t)(slash - c->own_path) : 0;
    // For "/vemora-update" the slash is at index 0, so one character is kept and the folder
    // becomes "/".
    if (dir_len == 0) dir_len = 1;  // the root folder
    if (dir_len >= sizeof c->own_dir || dir_len > UFILE_PATH_MAX - 1 - 32) {
        fputs("vemora-update: install path too long\n", stderr);
        return 1;
    }
    memcpy(c->own_dir, c->own_path, dir_len);
    c->own_dir[dir_len] = 0;
    if (install_dir) {
        if (strlen(install_dir) >= sizeof c->install_dir) {
            fputs("vemora-update: install path too long\n", stderr);
            return 1;
        }
        // The installer is handed this folder: always an absolute path.
        char resolved[PATH_MAX];
        // realpath fails for a folder that doesn't exist, for instance; the fallback then makes
        // the path absolute without resolving links.
        if (realpath(install_dir, resolved) && strlen(resolved) < sizeof c->install_dir) {
            memcpy(c->install_dir, resolved, strlen(resolved) + 1);
        } else {
            char cwd[UFILE_PATH_MAX];
            if (install_dir[0] == '/')
                snprintf(c->install_dir, sizeof c->install_dir, "%s", install_dir);
            else if (!getcwd(cwd, sizeof cwd) ||
                     ufile_join(c->install_dir, sizeof c->install_dir, cwd, install_dir) != 0) {
                fputs("vemora-update: install path too long\n", stderr);
                return 1;
            }
        }
        strip_trailing_slashes(c->install_dir);
    } else {
        memcpy(c->install_dir, c->own_dir, dir_len + 1);
    }

    UpdConfFile conf;
    ucfg_read_conf(c->install_dir, &conf);
    memcpy(c->app, conf.app, sizeof c->app);
    memcpy(c->version, conf.version, sizeof c->version);
    memcpy(c->key_file, conf.key_file, sizeof c->key_file);
    memcpy(c->ca_file, conf.ca_file, sizeof c->ca_file);
    c->timeout_permille = conf.timeout_permille;
    // Needs install_dir to be final, since relative key and CA paths are joined to it.
    if (resolve_in_install(c->key_file) != 0 || resolve_in_install(c->ca_file) != 0) return 1;
    const char* env_url = env_value("VEMORA_UPDATE_URL");
    // The environment's URL takes precedence over base_url and sets feed_local, which the check
    // passes on with each fetch request.
    if (env_url) {
        snprintf(c->feed_url, sizeof c->feed_url, "%s", env_url);
        c->feed_local = 1;
    } else {
        memcpy(c->feed_url, conf.base_url, sizeof conf.base_url);
    }
    // Feed URLs are built as "%s/%s", so trailing slashes would double up. Unlike the folder
    // paths, this may shrink to an empty string, which the check treats as no feed.
    size_t ul = strlen(c->feed_url);
    while (ul > 0 && c->feed_url[ul - 1] == '/') c->feed_url[--ul] = 0;

    int d = ucfg_data_dir(c->data_dir, sizeof c->data_dir);
    if (d == -1) {
        fputs("vemora-update: no app data directory\n", stderr);
        return 1;
    }
    if (d != 0) return 1;
    strip_trailing_slashes(c->data_dir);
    struct {
        char* dst;
        const char* name;
    } paths[] = {
        {c->state_path, "state"},           {c->log_path, "update.log"}, {c->manifest_path, "latest.json"},
        {c->sig_path, "latest.json.sig"},   {c->lock_dir, "lock"},       {c->auto_off_path, "auto-off"},
        {c->last_check_path, "last_check"}, {c->notes_path, "notes"},
    };
    // update_dir has to be joined first because the paths in the table hang below it; the pid file
    // in turn needs lock_dir from that table.
    if (ufile_join(c->update_dir, sizeof c->update_dir, c->data_dir, "update") != 0) return 1;
    for (auto& p : paths)
        if (ufile_join(p.dst, UFILE_PATH_MAX, c->update_dir, p.name) != 0) return 1;
    if (ufile_join(c->lock_pid_path, sizeof c->lock_pid_path, c->lock_dir, "pid") != 0) return 1;
    return 0;
}

// Scales a wait by the configured permille: 60000 ms at 250 gives 15000. The product is formed in
// long long so it can't overflow a 32-bit long, and a result rounded down to 0 becomes 1 ms.
long ucfg_scaled_ms(long ms) {
    long v = (long)((long long)ms * g_ucfg.timeout_permille / 1000);
    return v > 0 ? v : 1;
}
