// The check command: fetch the manifest and its signature, verify them, report what is there.
#include "commands.h"

#include "config.h"
#include "fetch.h"
#include "hash.h"
#include "lock.h"
#include "log.h"
#include "manifest.h"
#include "state.h"
#include "version.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Fetches the feed's manifest and signature, verifies them as a pair and turns the result into a
// state line. Both downloads go to ".new" names and replace the saved pair only after
// verification, so a failed fetch or a rejected manifest leaves the earlier pair in place. The
// update lock is taken before the first state write. An automatic run exits silently when it isn't
// applicable and treats an unreachable server as no error.
enum { FEED_LIMIT_MS = 20000 };

static int fetch_feed_file(const char* name, const char* target, long long max_bytes) {
    char url[UFILE_PATH_MAX + 64];
    int n = snprintf(url, sizeof url, "%s/%s", g_ucfg.feed_url, name);
    // A URL that didn't fit would name something else, so it counts as a failed fetch.
    if (n < 0 || (size_t)n >= sizeof url) return -1;
    UFetchRequest req = {url, target, 0, FEED_LIMIT_MS, g_ucfg.feed_local, max_bytes, g_ucfg.ca_file};
    return ufetch(&req);
}

// Writes the notes of the newer versions to `notes` (through a temporary file and a move).
static void write_notes(const UJson* manifest) {
    std::string notes = uman_notes(manifest, g_ucfg.version, 0);
    if (ufile_replace(g_ucfg.notes_path, notes.data(), notes.size()) != 0) ulog("couldn't write the notes");
}

int ucmd_check(int auto_mode) {
    if (!g_ucfg.feed_url[0]) {
        if (auto_mode) return 0;
        ustate_write("error", "", "this build has no update feed");
        return 1;
    }
    if (!uver_valid(g_ucfg.version)) {
        if (auto_mode) return 0;
        ustate_write("error", "", "unknown current version");
        return 1;
    }
    // Builds numbered like "1.2" are never checked automatically.
    if (auto_mode && (ufile_exists(g_ucfg.auto_off_path) || uver_groups(g_ucfg.version) < 3)) return 0;
    // When the lock isn't obtained, the run ends with success and leaves the state line untouched.
    if (!ulock_take()) return 0;

    // The raw line must be saved before "checking" overwrites it; the offline branch below writes
    // it back unchanged.
    char before[1024];
    ustate_read_line(before, sizeof before);
    UpdState before_state;
    ustate_parse(before, &before_state);
    ustate_write("checking", "", "Checking for updates\xe2\x80\xa6");
    ufile_touch(g_ucfg.last_check_path);

    char manifest_new[UFILE_PATH_MAX], sig_new[UFILE_PATH_MAX];
    if (ufile_join(manifest_new, sizeof manifest_new, g_ucfg.update_dir, "latest.json.new") != 0 ||
        ufile_join(sig_new, sizeof sig_new, g_ucfg.update_dir, "latest.json.sig.new") != 0) {
        ustate_write("error", "", "data path too long");
        return 1;
    }
    // The size limits are 16 MiB (16 << 20 = 16,777,216 bytes) for the manifest and 64 KiB for the
    // signature.
    if (fetch_feed_file("latest.json", manifest_new, 16ll << 20) != 0 ||
        fetch_feed_file("latest.json.sig", sig_new, 65536) != 0) {
        unlink(manifest_new);
        unlink(sig_new);
        if (!auto_mode) {
            ustate_write("error", "", "couldn't reach the update server");
            return 1;
        }
        // Offline, an automatic run keeps a found or downloaded update on offer; another earlier
        // state, such as "error", becomes "idle".
        if (strcmp(before_state.state, "available") == 0 || strcmp(before_state.state, "ready") == 0) {
            ustate_write_line(before);
            ulog("offline auto-check; kept state=%s", before_state.state);
        } else {
            ustate_write("idle", "", "");
        }
        return 0;
    }

    UJson manifest;
    if (uman_verify_pair(manifest_new, sig_new, &manifest) != 0) {
        unlink(manifest_new);
        unlink(sig_new);
        ustate_write("error", "", g_ucfg.verify_msg[0] ? g_ucfg.verify_msg : "manifest rejected");
        return 1;
    }
    if (ufile_rename(manifest_new, g_ucfg.manifest_path) != 0 ||
        ufile_rename(sig_new, g_ucfg.sig_path) != 0) {
        unlink(manifest_new);
        unlink(sig_new);
        ustate_write("error", "", "couldn't save the download");
        return 1;
    }

    const char* mv = g_ucfg.manifest_version;
    char msg[512];
    if (uver_newer(mv, g_ucfg.version)) {
        std::string sha;
        // A newer version counts as available only if the manifest holds a well-formed sha256 for
        // it; otherwise the state is "uptodate", though it still carries the newer version number.
        if (uman_artifact(&manifest, "sha256", &sha) && uhash_hex_valid(sha.c_str())) {
            write_notes(&manifest);
            snprintf(msg, sizeof msg, "Vemora %s is available (you have %s)", mv, g_ucfg.version);
            ustate_write("available", mv, msg);
        } else {
            ustate_write("uptodate", mv, "No " UMAN_PLATFORM " build for this app yet");
        }
    } else {
        snprintf(msg, sizeof msg, "Vemora %s is up to date", g_ucfg.version);
        ustate_write("uptodate", mv, msg);
    }
    return 0;
}
