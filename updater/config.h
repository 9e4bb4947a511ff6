// config.h — one run's configuration: the install and data folders, `update.conf`, the feed,
// the update folder's paths and the update key.
//
// `update.conf` (in the install folder, read as text, at most 65,536 bytes; the first line
// "key=value" of each key wins; a trailing CR is dropped):
//   app=        the application's name in the manifest's artifact table (1-16 of 0-9 a-z _)
//   version=    the installed version
//   base_url=   the update feed (HTTPS); VEMORA_UPDATE_URL replaces it and makes the feed local
//   key_file=   a PEM public key that replaces the built-in update key (tests, private
//               deployments); a relative path is taken from the install folder
//   ca_file=    a CA bundle for HTTPS in place of the system's (same path rule)
//   test_timeout_permille=   tests only: the editor wait, the installer wait and the installer
//               download's time limit are scaled by this many thousandths (1-1000)
// The last three are read only from this file, never from the environment: whoever can change
// them can change the installed programs already.
//
// RESULTS
//   0 success, -1 failure.
#pragma once

#include "fileio.h"

#include <stddef.h>

struct UpdConfig {
    char install_dir[UFILE_PATH_MAX];
    char own_path[UFILE_PATH_MAX];
    char own_dir[UFILE_PATH_MAX];
    char app[32];
    char version[64];
    char feed_url[UFILE_PATH_MAX];
    int feed_local;  // the feed came from VEMORA_UPDATE_URL: HTTP, file:/// and any download URL
    char key_file[UFILE_PATH_MAX];
    char ca_file[UFILE_PATH_MAX];
    int timeout_permille;
    char data_dir[UFILE_PATH_MAX];
    char update_dir[UFILE_PATH_MAX];
    char state_path[UFILE_PATH_MAX];
    char log_path[UFILE_PATH_MAX];
    char manifest_path[UFILE_PATH_MAX];
    char sig_path[UFILE_PATH_MAX];
    char lock_dir[UFILE_PATH_MAX];
    char lock_pid_path[UFILE_PATH_MAX];
    char auto_off_path[UFILE_PATH_MAX];
    char last_check_path[UFILE_PATH_MAX];
    char notes_path[UFILE_PATH_MAX];
    unsigned char key_point[65];  // 0x04, X, Y
    int key_ok;
    char manifest_version[128];  // of this run's verified manifest
    char verify_msg[128];        // empty or a verification message
    int holds_lock;
};

extern UpdConfig g_ucfg;

// The values of one `update.conf` text, kept to their lengths; `app` is emptied unless valid.
struct UpdConfFile {
    char app[32];
    char version[64];
    char base_url[1024];
    char key_file[UFILE_PATH_MAX];
    char ca_file[UFILE_PATH_MAX];
    int timeout_permille;  // 1000 unless a valid test value is given
};
void ucfg_parse_conf(const char* text, size_t len, UpdConfFile* out);
// Reads `update.conf` from a folder; a missing file gives empty values.
void ucfg_read_conf(const char* install_dir, UpdConfFile* out);
// 1-16 characters from 0-9, a-z and "_".
int ucfg_app_valid(const char* app);
// The data folder: VEMORA_DATA_DIR, else the main program's own rule (ZEMUI_STATE_DIR, else
// $XDG_DATA_HOME/vemora, else ~/.local/share/vemora). -1 when there is none, -2 when too long.
int ucfg_data_dir(char* out, size_t cap);
// Fills g_ucfg from the install folder (NULL: the program's own folder). Writes the start-up
// failure's text to standard error and answers the exit code (1 or 2), or 0.
int ucfg_load(const char* install_dir);
// A long wait (the editor, the installer, the installer download) scaled for tests.
long ucfg_scaled_ms(long ms);
