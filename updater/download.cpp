// The download command: the installer of the verified manifest, resumed, size- and hash-checked.
#include "commands.h"

#include "config.h"
#include "fetch.h"
#include "hash.h"
#include "lock.h"
#include "log.h"
#include "manifest.h"
#include "state.h"
#include "version.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Turns an available update into a checked installer in the update folder. ucmd_download needs the
// state "available" and the lock, verifies the manifest pair, checks the URL, size and hash it
// names, and only then touches installer files. The bytes collect in a ".part" file that ufetch
// can resume, and the file gets its final name once both size and SHA-256 match. Progress and
// failures go out through ustate_write.
enum { DOWNLOAD_LIMIT_MS = 1800 * 1000 };

// 1 for the updater's installer files: "vemora-" … "-setup.run" (finished or partial).
static int is_installer_name(const char* name) {
    // A search instead of an end match, so a name with ".part" behind the suffix counts as well.
    return strncmp(name, "vemora-", 7) == 0 && strstr(name, "-setup" UMAN_INSTALLER_SUFFIX) != nullptr;
}

// A null keep_name spares nothing. Names outside the installer pattern stay, as does an entry
// whose joined path would be too long.
void ucmd_delete_installers(const char* keep_name) {
    DIR* dir = opendir(g_ucfg.update_dir);
    if (!dir) return;
    while (struct dirent* e = readdir(dir)) {
        if (!is_installer_name(e->d_name) || (keep_name && strcmp(e->d_name, keep_name) == 0)) continue;
        char path[UFILE_PATH_MAX];
        if (ufile_join(path, sizeof path, g_ucfg.update_dir, e->d_name) == 0) unlink(path);
    }
    closedir(dir);
}

// The URL rules: ends in the installer suffix; outside a local feed also https://, at least 13
// bytes, and no blank or control character.
static int url_acceptable(const char* url) {
    size_t n = strlen(url), sl = strlen(UMAN_INSTALLER_SUFFIX);
    // The length test comes first: with a shorter URL, url + n - sl would point before the string.
    if (n < sl || strcmp(url + n - sl, UMAN_INSTALLER_SUFFIX) != 0) return 0;
    if (g_ucfg.feed_local) return 1;
    if (strncmp(url, "https://", 8) != 0 || n < 13) return 0;
    for (size_t i = 0; i < n; i++)
        if (strchr(" \t\n\v\f\r", url[i])) return 0;
    return 1;
}

static int size_valid(const char* s) {
    size_t n = strlen(s);
    // At most 18 digits keep atoll in range: 999999999999999999 is below the long long limit of
    // about 9.2e18. An empty text, a sign or a blank is refused too.
    if (n < 1 || n > 18) return 0;
    for (size_t i = 0; i < n; i++)
        if (s[i] < '0' || s[i] > '9') return 0;
    return 1;
}

// Answers 1 so that a caller can record the error and leave in one return statement.
static int fail(const char* msg) {
    ustate_write("error", g_ucfg.manifest_version, msg);
    return 1;
}

int ucmd_download(void) {
    UpdState st;
    ustate_read(&st);
    if (strcmp(st.state, "available") != 0) {
        ustate_write("error", st.version, "no update to download \xe2\x80\x94 check for updates first");
        return 1;
    }
    // Without the lock the run ends as a success and leaves the state as it is.
    if (!ulock_take()) return 0;
    UJson manifest;
    if (uman_verify_pair(g_ucfg.manifest_path, g_ucfg.sig_path, &manifest) != 0)
        return fail(g_ucfg.verify_msg[0] ? g_ucfg.verify_msg : "manifest rejected");
    const char* mv = g_ucfg.manifest_version;
    if (!uver_newer(mv, g_ucfg.version)) return fail("manifest is not newer than this build");
    std::string url, size, sha;
    uman_artifact(&manifest, "url", &url);
    uman_artifact(&manifest, "size", &size);
    uman_artifact(&manifest, "sha256", &sha);
    if (url.size() > 1023) url.resize(1023);
    if (size.size() > 31) size.resize(31);
    if (sha.size() > 64) sha.resize(64);
    if (!url_acceptable(url.c_str())) return fail("manifest has a bad download URL");
    if (!size_valid(size.c_str()) || !uhash_hex_valid(sha.c_str()))
        return fail("manifest has a bad size/hash");
    long long want = atoll(size.c_str());

    char msg[512];
    snprintf(msg, sizeof msg, "Downloading Vemora %s\xe2\x80\xa6", mv);
    ustate_write("downloading", mv, msg);

    char part_name[256], final_name[256], part[UFILE_PATH_MAX], final_path[UFILE_PATH_MAX];
    snprintf(part_name, sizeof part_name, "vemora-%s-setup" UMAN_INSTALLER_SUFFIX ".part", mv);
    // Only part_name is spared below, so a finished installer of this same version is deleted and
    // fetched again.
    snprintf(final_name, sizeof final_name, "vemora-%s-setup" UMAN_INSTALLER_SUFFIX, mv);
    // The part of this version stays, so the download can resume.
    ucmd_delete_installers(part_name);
    if (ufile_join(part, sizeof part, g_ucfg.update_dir, part_name) != 0 ||
        ufile_join(final_path, sizeof final_path, g_ucfg.update_dir, final_name) != 0)
        return fail("data path too long");

    UFetchRequest req = {url.c_str(), part,          1, ucfg_scaled_ms(DOWNLOAD_LIMIT_MS), g_ucfg.feed_local,
                         want,        g_ucfg.ca_file};
    int fetched = ufetch(&req);
    long long got = ufile_size(part);
    // A failed fetch keeps the part for a later resume. If the file has its full size despite the
    // error, the hash decides.
    if (fetched != 0 && got != want) return fail("download failed \xe2\x80\x94 try again");
    // The fetch succeeded but the size is wrong, so resuming from these bytes would not help; the
    // next run starts from nothing.
    if (got != want) {
        unlink(part);
        return fail("download was incomplete \xe2\x80\x94 try again");
    }
    unsigned char digest[32];
    char hex[65];
    if (uhash_file(part, digest) != 0 || (uhash_hex(digest, hex), strcmp(hex, sha.c_str()) != 0)) {
        unlink(part);
        return fail("download is corrupt (checksum mismatch)");
    }
    if (ufile_rename(part, final_path) != 0) return fail("couldn't save the download");
    snprintf(msg, sizeof msg, "Vemora %s is ready \xe2\x80\x94 restart to install", mv);
    ustate_write("ready", mv, msg);
    return 0;
}
