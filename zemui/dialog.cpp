// The file dialogs' child program: which one runs, with which arguments, and the thread that
// waits for it while the frames go on.
#include "zem_dialog.h"
#include "zem_spawn.h"
#include "zemui.h"

#include <stdio.h>
#include <string.h>

#include <thread>

// The first one found runs. yad stands in for zenity with the same options.
static const struct {
    const char* name;
    int kde;
} DIALOG_PROGRAMS[] = {{"zenity", 0}, {"yad", 0}, {"kdialog", 1}};

static int find_dialog(char* exe, size_t cap, int* kde) {
    for (const auto& p : DIALOG_PROGRAMS) {
        if (zem_find_program(p.name, exe, cap) == 0) {
            *kde = p.kde;
            return 0;
        }
    }
    return -1;
}

int zem_dialog_available(void) {
    char exe[1024];
    int kde;
    return find_dialog(exe, sizeof exe, &kde) == 0;
}

int zem_dialog_run(const ZemDialogArgs* args, char* out, size_t cap) {
    if (!cap) return 1;
    out[0] = 0;
    char exe[1024];
    int kde = 0;
    if (find_dialog(exe, sizeof exe, &kde) != 0) return -1;
    const char* const* list = kde ? args->kdialog : args->zenity;
    const char* argv[ZEM_DIALOG_ARGS_MAX + 2] = {exe};
    int n = 1;
    for (int i = 0; list && list[i] && n <= ZEM_DIALOG_ARGS_MAX; i++) argv[n++] = list[i];
    argv[n] = nullptr;
    int truncated = 0;
    int code = zem_spawn_capture(argv, out, cap, &truncated);
    size_t len = strlen(out);
    while (len && (out[len - 1] == '\n' || out[len - 1] == '\r')) out[--len] = 0;
    // Cancel, a failed start or a cut-off answer all mean "nothing": a cut path names another file.
    if (code != 0 || truncated || len == 0) {
        out[0] = 0;
        return 1;
    }
    return 0;
}

int zem_dialog_job_start(ZemDialogJob* job, ZemDialogFill fill) {
    if (!zem_dialog_available()) return 0;
    if (job->running.exchange(1)) return -1;
    // The dialog is another process: waiting for it on its own thread keeps frames coming (the
    // window repaints, the stall watchdog stays quiet) while the user chooses.
    try {
        std::thread([job, fill] {
            char answer[ZEM_DIALOG_ANSWER_MAX];
            fill(answer, sizeof answer);
            {
                std::lock_guard<std::mutex> hold(job->lock);
                snprintf(job->answer, sizeof job->answer, "%s", answer);
            }
            job->running.store(0);
            zemui_invalidate();
        }).detach();
    } catch (...) {
        job->running.store(0);
        return 0;
    }
    return 1;
}

void zem_dialog_job_take(ZemDialogJob* job, char* out, size_t cap) {
    std::lock_guard<std::mutex> hold(job->lock);
    // An answer that does not fit is dropped whole, never cut to another path.
    if (cap) out[0] = 0;
    if (cap && strlen(job->answer) < cap) memcpy(out, job->answer, strlen(job->answer) + 1);
    job->answer[0] = 0;
}
