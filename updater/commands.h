// commands.h — the updater's commands, one per run (files: `basic.cpp` for the state, notes,
// auto and detach commands, `check.cpp`, `download.cpp`, `apply.cpp`).
//
// Every command works on g_ucfg (filled at start-up) and answers the program's exit code:
// 0 success (also "nothing to do"), 1 failure written into the state line, 2 bad arguments.
#pragma once

int ucmd_check(int auto_mode);
int ucmd_download(void);
int ucmd_apply(unsigned long pid);
// `state`: the state word; a checking or downloading state whose lock owner is gone becomes an
// error first.
int ucmd_state(void);
// `version`, `message`: one field of the state line (1 version, 2 message).
int ucmd_field(int which);
int ucmd_ack(void);
int ucmd_auto(int on);
int ucmd_notes(int all);
// `--detach <arguments>`: starts this program again in a session of its own and returns.
int ucmd_detach(int argc, const char* const* argv);
// Deletes the installer files of the update folder ("vemora-…-setup.run" and their ".part"), all
// but keep_name (NULL: all).
void ucmd_delete_installers(const char* keep_name);
// Starts "vemora" of the install folder, detached, without arguments.
void ucmd_relaunch(void);
