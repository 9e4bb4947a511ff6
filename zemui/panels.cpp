// The save and open panels: the dialog program in save, open-file or open-folder mode, with no
// file-type filters and no default name. The dialog itself asks before replacing a file.
#include "zem_dialog.h"
#include "zemui.h"

#include <string.h>
#include <sys/stat.h>

// The longest path an answer may have; a longer one is refused, never cut.
enum { PANEL_PATH_MAX = 1023 };

static const char* const SAVE_ZENITY[] = {"--file-selection", "--save", "--confirm-overwrite", nullptr};
static const char* const SAVE_KDIALOG[] = {"--getsavefilename", nullptr};
static const char* const FILE_ZENITY[] = {"--file-selection", nullptr};
static const char* const FILE_KDIALOG[] = {"--getopenfilename", nullptr};
static const char* const FOLDER_ZENITY[] = {"--file-selection", "--directory", nullptr};
static const char* const FOLDER_KDIALOG[] = {"--getexistingdirectory", nullptr};

static const ZemDialogArgs SAVE_ARGS = {SAVE_ZENITY, SAVE_KDIALOG};
static const ZemDialogArgs FILE_ARGS = {FILE_ZENITY, FILE_KDIALOG};
static const ZemDialogArgs FOLDER_ARGS = {FOLDER_ZENITY, FOLDER_KDIALOG};

enum PanelKind { PANEL_SAVE, PANEL_FILE, PANEL_FOLDER };

static int stat_kind(const char* path, mode_t kind) {
    struct stat st;
    return stat(path, &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The answer is a path the program can use as it stands: absolute (never resolved against the
// working folder) and, for saving, inside an existing folder and not a folder itself.
static int answer_fits(const char* path, PanelKind kind) {
    size_t len = strlen(path);
    if (len == 0 || len > PANEL_PATH_MAX || path[0] != '/') return 0;
    if (kind == PANEL_FILE) return stat_kind(path, S_IFREG);
    if (kind == PANEL_FOLDER) return stat_kind(path, S_IFDIR);
    if (path[len - 1] == '/' || stat_kind(path, S_IFDIR)) return 0;
    char dir[PANEL_PATH_MAX + 1];
    memcpy(dir, path, len + 1);
    char* slash = strrchr(dir, '/');
    slash[slash == dir ? 1 : 0] = 0;
    return stat_kind(dir, S_IFDIR);
}

static void run_panel(const ZemDialogArgs* args, PanelKind kind, char* out, size_t cap) {
    if (zem_dialog_run(args, out, cap) != 0 || !answer_fits(out, kind)) out[0] = 0;
}

static void save_panel_into(char* out, size_t cap) { run_panel(&SAVE_ARGS, PANEL_SAVE, out, cap); }

// Answers are read into buffers larger than any accepted path, so an overlong one is seen whole
// and refused.
static char g_save_path[ZEM_DIALOG_ANSWER_MAX];
static char g_file_path[ZEM_DIALOG_ANSWER_MAX];
static char g_folder_path[ZEM_DIALOG_ANSWER_MAX];

const char* zemui_save_panel(void) {
    save_panel_into(g_save_path, sizeof g_save_path);
    return g_save_path;
}

const char* zemui_open_file_panel(void) {
    run_panel(&FILE_ARGS, PANEL_FILE, g_file_path, sizeof g_file_path);
    return g_file_path;
}

const char* zemui_open_folder_panel(void) {
    run_panel(&FOLDER_ARGS, PANEL_FOLDER, g_folder_path, sizeof g_folder_path);
    return g_folder_path;
}

static ZemDialogJob g_save_job;
static char g_save_taken[ZEM_DIALOG_ANSWER_MAX];

int zemui_save_panel_start(void) { return zem_dialog_job_start(&g_save_job, save_panel_into); }

int zemui_save_panel_running(void) { return g_save_job.running.load(); }

const char* zemui_save_panel_take(void) {
    zem_dialog_job_take(&g_save_job, g_save_taken, sizeof g_save_taken);
    return g_save_taken;
}
