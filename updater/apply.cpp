// The apply command: hand over to a staged copy, wait for the editor, run the verified installer,
// confirm the result through update.conf and start the editor again.
#include "commands.h"

#include "config.h"
#include "hash.h"
#include "lock.h"
#include "log.h"
#include "manifest.h"
#include "proc.h"
#include "state.h"
#include "version.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

enum { EDITOR_WAIT_MS = 60000, INSTALLER_WAIT_MS = 300000 };

static const char STAGED_NAME[] = "vemora-update-apply";

static int same_folder(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies the running executable to path (0700), through a temporary file and a move.
static int stage_copy(const char* path) {
    int in = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    char tmp[UFILE_PATH_MAX + 32];
    snprintf(tmp, sizeof tmp, "%s.%ld.tmp", path, (long)getpid());
    int out = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
    int ok = out >= 0;
    unsigned char digest[32];
    if (ok) ok = uhash_fd(in, out, digest) == 0 && fsync(out) == 0;
    if (out >= 0 && close(out) != 0) ok = 0;
    close(in);
    if (ok) ok = ufile_rename(tmp, path) == 0;
    if (!ok) unlink(tmp);
    return ok ? 0 : -1;
}

// Hands the work to a copy of this program in the update folder: the installer replaces the
// files of the install folder, this one included. 0 when the copy runs, 1 on failure.
static int hand_over(unsigned long pid, const char* version) {
    char staged[UFILE_PATH_MAX];
    if (ufile_join(staged, sizeof staged, g_ucfg.update_dir, STAGED_NAME) != 0 || stage_copy(staged) != 0) {
        ustate_write("error", version, "couldn't stage the update helper");
        ucmd_relaunch();
        return 1;
    }
    char pid_text[16];
    snprintf(pid_text, sizeof pid_text, "%lu", pid);
    const char* argv[] = {staged, "apply", pid_text, "--install-dir", g_ucfg.install_dir, nullptr};
    if (uproc_start_detached(argv) != 0) {
        ustate_write("error", version, "couldn't start the update helper");
        ucmd_relaunch();
        return 1;
    }
    return 0;
}

static int fail(const char* msg) {
    ustate_write("error", g_ucfg.manifest_version, msg);
    ucmd_relaunch();
    return 1;
}

static void remove_tree_flat(const char* dir) {
    DIR* d = opendir(dir);
    if (d) {
        while (struct dirent* e = readdir(d)) {
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
            char path[UFILE_PATH_MAX];
            if (ufile_join(path, sizeof path, dir, e->d_name) == 0) unlink(path);
        }
        closedir(d);
    }
    rmdir(dir);
}

// Opens the downloaded installer once, hashes that open file and copies exactly the hashed bytes
// into a fresh private folder: what runs is what was checked, whatever happens to the download
// afterwards. 0 with the copy's path and folder, -1 for a hash mismatch, -2 when no copy could
// be made.
static int private_installer(const char* installer, const char* sha, const char* name, char* run_dir,
                             char* run_path) {
    // Folders left by a run that was killed while its installer ran.
    if (DIR* d = opendir(g_ucfg.update_dir)) {
        while (struct dirent* e = readdir(d)) {
            char old[UFILE_PATH_MAX];
            if (strncmp(e->d_name, "run.", 4) == 0 &&
                ufile_join(old, sizeof old, g_ucfg.update_dir, e->d_name) == 0)
                remove_tree_flat(old);
        }
        closedir(d);
    }
    int in = open(installer, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return -1;
    char templ[UFILE_PATH_MAX];
    if (ufile_join(templ, sizeof templ, g_ucfg.update_dir, "run.XXXXXX") != 0 || !mkdtemp(templ)) {
        close(in);
        return -2;
    }
    snprintf(run_dir, UFILE_PATH_MAX, "%s", templ);
    if (ufile_join(run_path, UFILE_PATH_MAX, run_dir, name) != 0) {
        close(in);
        rmdir(run_dir);
        return -2;
    }
    int out = open(run_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    unsigned char digest[32];
    char hex[65] = "";
    int copied = out >= 0 && uhash_fd(in, out, digest) == 0;
    if (out >= 0 && close(out) != 0) copied = 0;
    close(in);
    if (copied) uhash_hex(digest, hex);
    if (!copied || strcmp(hex, sha) != 0) {
        remove_tree_flat(run_dir);
        return copied ? -1 : -2;
    }
    return 0;
}

int ucmd_apply(unsigned long pid) {
    UpdState st;
    ustate_read(&st);
    const char* slash = strrchr(g_ucfg.own_path, '/');
    const char* own_name = slash ? slash + 1 : g_ucfg.own_path;
    if (strcmp(own_name, STAGED_NAME) != 0 && same_folder(g_ucfg.own_dir, g_ucfg.install_dir))
        return hand_over(pid, st.version);

    if (!ulock_take()) return 0;
    if (!uproc_wait_gone(pid, ucfg_scaled_ms(EDITOR_WAIT_MS))) {
        ulog("editor %lu never exited; aborting", pid);
        return 0;
    }
    ustate_read(&st);
    if (strcmp(st.state, "ready") != 0) {
        ulog("apply without a ready update");
        ucmd_relaunch();
        return 1;
    }
    UJson manifest;
    if (uman_verify_pair(g_ucfg.manifest_path, g_ucfg.sig_path, &manifest) != 0)
        return fail(g_ucfg.verify_msg[0] ? g_ucfg.verify_msg : "manifest rejected");
    const char* mv = g_ucfg.manifest_version;
    // The state line is not signed: only the version the verified manifest names is installed.
    if (!uver_newer(mv, g_ucfg.version)) return fail("manifest is not newer than this build");
    if (strcmp(st.version, mv) != 0) return fail("downloaded update failed re-verification");
    std::string sha;
    if (!uman_artifact(&manifest, "sha256", &sha) || !uhash_hex_valid(sha.c_str()))
        return fail("downloaded update failed re-verification");

    char name[256], installer[UFILE_PATH_MAX], run_dir[UFILE_PATH_MAX], run_path[UFILE_PATH_MAX];
    snprintf(name, sizeof name, "vemora-%s-setup" UMAN_INSTALLER_SUFFIX, mv);
    if (ufile_join(installer, sizeof installer, g_ucfg.update_dir, name) != 0)
        return fail("data path too long");
    int staged = private_installer(installer, sha.c_str(), name, run_dir, run_path);
    if (staged == -1) return fail("downloaded update failed re-verification");
    if (staged != 0) return fail("couldn't start the installer");

    // The installer's contract: silent, the target folder last as one "/D=" argument.
    std::string target = std::string("/D=") + g_ucfg.install_dir;
    const char* argv[] = {run_path, "/S", target.c_str(), nullptr};
    int code = 0;
    int ran = uproc_run_wait(argv, ucfg_scaled_ms(INSTALLER_WAIT_MS), &code);
    remove_tree_flat(run_dir);
    if (ran == -2) return fail("the installer took too long and was stopped");
    if (ran != 0) return fail("couldn't start the installer");
    ulog("installer exit %d", code);
    if (code != 0) {
        char msg[64];
        snprintf(msg, sizeof msg, "the installer failed (exit code %d)", code);
        return fail(msg);
    }
    UpdConfFile conf;
    ucfg_read_conf(g_ucfg.install_dir, &conf);
    if (strcmp(conf.version, mv) != 0) return fail("the installer didn't update Vemora");
    ucmd_delete_installers(nullptr);
    char msg[256];
    snprintf(msg, sizeof msg, "Updated to Vemora %s", mv);
    ustate_write("updated", mv, msg);
    ucmd_relaunch();
    return 0;
}
