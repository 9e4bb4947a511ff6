// zem_dialog.h — the file dialogs' child program and the thread a dialog waits on.
//
// A dialog is a program (zenity, else yad, else kdialog, found in absolute $PATH entries) run with
// an argument list and read back through its standard output (zem_spawn.h). Each dialog of the
// layer (open PDF, save, open file, open folder) gives its arguments and checks the answer itself.
//
// USAGE
//   static const char* const ZEN[] = {"--file-selection", "--save", nullptr};
//   static const char* const KDE[] = {"--getsavefilename", nullptr};
//   static const ZemDialogArgs SAVE = {ZEN, KDE};
//   char out[4096];
//   if (zem_dialog_run(&SAVE, out, sizeof out) == 0) use(out);
//
//   Without blocking: a ZemDialogJob with static storage per dialog, zem_dialog_job_start(&job,
//   fill) with a function that runs the dialog into a buffer, zem_dialog_job_take when
//   job.running has dropped to 0.
#pragma once

#include <stddef.h>

#include <atomic>
#include <mutex>

// The arguments after the program's path, null-terminated, for each family of dialog programs.
struct ZemDialogArgs {
    const char* const* zenity;  // zenity and yad (yad takes zenity's file-selection options)
    const char* const* kdialog;
};

enum { ZEM_DIALOG_ANSWER_MAX = 4096, ZEM_DIALOG_ARGS_MAX = 14 };

// 1 when a dialog program can be found.
int zem_dialog_available(void);
// Runs the dialog and waits for it. 0 with the answer in out (its line end removed) when the
// program ended with code 0 and a non-empty answer that fit; 1 when it was cancelled, failed or
// answered too much (out is then empty); -1 when there is no dialog program.
int zem_dialog_run(const ZemDialogArgs* args, char* out, size_t cap);

// A dialog run on a thread of its own, so the window keeps drawing while the user chooses.
struct ZemDialogJob {
    std::mutex lock;  // guards answer
    char answer[ZEM_DIALOG_ANSWER_MAX];
    std::atomic<int> running;
};
typedef void (*ZemDialogFill)(char* out, size_t cap);

// Starts `fill` on a thread: 1 started, 0 no dialog program, -1 the job is still running. When
// fill returns, its answer is kept in the job, running drops to 0 and a frame is asked for.
int zem_dialog_job_start(ZemDialogJob* job, ZemDialogFill fill);
// Moves the kept answer into out (empty when none, or when it does not fit in cap bytes): each
// answer is taken once.
void zem_dialog_job_take(ZemDialogJob* job, char* out, size_t cap);
