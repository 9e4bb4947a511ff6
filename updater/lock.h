// lock.h — the lock that keeps two runs of `check`, `download` and `apply` apart: the folder
// `lock` in the update folder, holding a file `pid` with the owner's process id and a newline.
//
// A lock whose owner is gone (crashed, killed) is taken over. Taking the lock, including a
// take-over, happens under an exclusive flock on "lock.guard" beside it, so a second run can
// never see the folder before its `pid` is written nor remove a lock that was just taken.
//
// RESULTS
//   ulock_take: 1 held, 0 busy (or the lock cannot be made).
#pragma once

int ulock_take(void);
// Only when held: deletes `pid`, removes the folder.
void ulock_release(void);
// 1 when the lock folder names a running owner.
int ulock_owner_alive(void);
