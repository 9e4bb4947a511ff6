// vemora-update: checks the signed release manifest, downloads and installs releases. One command
// per run; see commands.h for the commands and config.h for the files it reads.
#include "commands.h"
#include "config.h"
#include "fileio.h"
#include "lock.h"
#include "log.h"
#include "manifest.h"
#include "proc.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

static const char USAGE[] =
    "usage: vemora-update check|download|apply <pid>|state|version|message|ack|auto on|off|notes [all]\n";

enum Command {
    CMD_CHECK,
    CMD_DOWNLOAD,
    CMD_APPLY,
    CMD_STATE,
    CMD_VERSION,
    CMD_MESSAGE,
    CMD_ACK,
    CMD_AUTO,
    CMD_NOTES
};

static int usage(void) {
    fputs(USAGE, stderr);
    return 2;
}

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // A server that hangs up must fail the transfer, not end the program: libcurl runs without
    // signals and TLS writes would otherwise raise SIGPIPE. Children get default handlers back.
    signal(SIGPIPE, SIG_IGN);
    if (argc >= 2 && strcmp(argv[1], "--detach") == 0) return ucmd_detach(argc - 2, argv + 2);

    // "--install-dir <dir>" may stand anywhere; the rest is the command.
    const char* install_dir = nullptr;
    const char* args[64];
    int n = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--install-dir") == 0) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                fputs("vemora-update: --install-dir needs a directory\n", stderr);
                return 2;
            }
            install_dir = argv[++i];
            continue;
        }
        if (n == 64) return usage();
        args[n++] = argv[i];
    }
    if (n == 0) return usage();

    Command cmd;
    int flag = 0;
    unsigned long pid = 0;
    const char* word = args[0];
    if (strcmp(word, "check") == 0) {
        cmd = CMD_CHECK;
        flag = n >= 2 && strcmp(args[1], "--auto") == 0;
    } else if (strcmp(word, "download") == 0) {
        cmd = CMD_DOWNLOAD;
    } else if (strcmp(word, "apply") == 0) {
        cmd = CMD_APPLY;
        if (n < 2 || uproc_parse_pid(args[1], &pid) != 0) return 2;
    } else if (strcmp(word, "state") == 0) {
        cmd = CMD_STATE;
    } else if (strcmp(word, "version") == 0) {
        cmd = CMD_VERSION;
    } else if (strcmp(word, "message") == 0) {
        cmd = CMD_MESSAGE;
    } else if (strcmp(word, "ack") == 0) {
        cmd = CMD_ACK;
    } else if (strcmp(word, "auto") == 0) {
        cmd = CMD_AUTO;
        if (n < 2 || (strcmp(args[1], "on") != 0 && strcmp(args[1], "off") != 0)) return 2;
        flag = strcmp(args[1], "on") == 0;
    } else if (strcmp(word, "notes") == 0) {
        cmd = CMD_NOTES;
        flag = n >= 2 && strcmp(args[1], "all") == 0;
    } else {
        return usage();
    }

    int code = ucfg_load(install_dir);
    if (code != 0) return code;
    uman_load_key();
    if (ufile_mkdir_p(g_ucfg.update_dir) != 0) {
        fputs("vemora-update: can't create the update folder\n", stderr);
        return 1;
    }
    // The update folder holds the installer that will run: nobody else may write there.
    if (ufile_make_private(g_ucfg.update_dir) != 0) {
        fputs("vemora-update: the update folder is not private\n", stderr);
        return 1;
    }
    ulog_set_path(g_ucfg.log_path);
    ulog_trim();

    switch (cmd) {
    case CMD_CHECK: code = ucmd_check(flag); break;
    case CMD_DOWNLOAD: code = ucmd_download(); break;
    case CMD_APPLY: code = ucmd_apply(pid); break;
    case CMD_STATE: code = ucmd_state(); break;
    case CMD_VERSION: code = ucmd_field(1); break;
    case CMD_MESSAGE: code = ucmd_field(2); break;
    case CMD_ACK: code = ucmd_ack(); break;
    case CMD_AUTO: code = ucmd_auto(flag); break;
    case CMD_NOTES: code = ucmd_notes(flag); break;
    }
    ulock_release();
    fflush(stdout);
    return code;
}
