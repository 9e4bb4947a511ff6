// The commands that do not fetch: state, version, message, ack, auto, notes, --detach; and the
// relaunch of the main program.
#include "commands.h"

#include "config.h"
#include "lock.h"
#include "log.h"
#include "manifest.h"
#include "proc.h"
#include "state.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Serves the quick commands that work from the saved state line and files, and starts programs
// detached. The query commands reread the state line and print to stdout without a trailing
// newline, so a caller gets the bare value. Automatic checks are switched by a marker file: its
// presence means off. A busy state counts as real only while the lock has a living owner;
// otherwise it is rewritten as an error, then read back for printing.
int ucmd_state(void) {
    UpdState st;
    ustate_read(&st);
    if ((strcmp(st.state, "checking") == 0 || strcmp(st.state, "downloading") == 0) && !ulock_owner_alive()) {
        ustate_write("error", st.version, "the last update attempt was interrupted \xe2\x80\x94 try again");
        ustate_read(&st);
    }
    fputs(st.state, stdout);
    return 0;
}

int ucmd_field(int which) {
    UpdState st;
    ustate_read(&st);
    fputs(which == 1 ? st.version : st.message, stdout);
    return 0;
}

int ucmd_ack(void) {
    ustate_write("idle", "", "");
    return 0;
}

int ucmd_auto(int on) {
    if (on) {
        unlink(g_ucfg.auto_off_path);
        return 0;
    }
    ufile_touch(g_ucfg.auto_off_path);
    return 0;
}

int ucmd_notes(int all) {
    UJson manifest;
    if (!ufile_exists(g_ucfg.manifest_path) || !ufile_exists(g_ucfg.sig_path)) return 0;
    // The saved pair is verified again on each run; when it is absent or rejected, nothing is
    // printed and the exit code stays 0.
    if (uman_verify_pair(g_ucfg.manifest_path, g_ucfg.sig_path, &manifest) != 0) return 0;
    std::string notes = uman_notes(&manifest, g_ucfg.version, all);
    fwrite(notes.data(), 1, notes.size(), stdout);
    return 0;
}

int ucmd_detach(int argc, const char* const* argv) {
    // 63 arguments plus the program path and the closing null take 65 of the 66 slots.
    if (argc > 63) return 2;
    char self[UFILE_PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink neither terminates the string nor reports truncation, so a completely filled buffer
    // is refused.
    if (n <= 0 || n >= (ssize_t)sizeof self - 1) return 1;
    self[n] = 0;
    const char* args[66];
    int k = 0;
    args[k++] = self;
    for (int i = 0; i < argc; i++) args[k++] = argv[i];
    args[k] = nullptr;
    return uproc_start_detached(args) == 0 ? 0 : 1;
}

void ucmd_relaunch(void) {
    char path[UFILE_PATH_MAX];
    if (ufile_join(path, sizeof path, g_ucfg.install_dir, "vemora") != 0) {
        ulog("relaunch failed");
        return;
    }
    const char* argv[] = {path, nullptr};
    if (uproc_start_detached(argv) == 0)
        ulog("relaunch %s", path);
    else
        ulog("relaunch failed");
}
