#pragma once
// Test hook of the file streams (THandleStream, Classes.h): writes fail as on a full disk
// (nothing written, errno ENOSPC) from the write numbered failAt, counted from 1 since the
// hook was set, for failCount writes. failAt 0 turns the hook off; a failAt past every write
// only counts them. While off it costs one relaxed atomic load per write.
#include <QtGlobal>

void SetHandleStreamWriteFault(qint64 failAt, qint64 failCount = 1);
// The writes counted since the hook was last set.
qint64 HandleStreamWritesCounted();
// With the hook set: the process raises signal (SIGKILL, SIGSTOP) just before it makes the
// write numbered at, so a test stops or kills it at an exact moment of its writing. Setting
// the hook anew (or at 0) turns this off.
void SetHandleStreamWriteSignal(qint64 at, int signal);
