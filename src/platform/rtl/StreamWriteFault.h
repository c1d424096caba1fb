#pragma once
// Test hook of the file streams (THandleStream, Classes.h): writes fail as on a full disk
// (nothing written, errno ENOSPC) from the write numbered failAt, counted from 1 since the
// hook was set, for failCount writes. failAt 0 turns the hook off; a failAt past every write
// only counts them. While off it costs one relaxed atomic load per write.
#include <QtGlobal>

void SetHandleStreamWriteFault(qint64 failAt, qint64 failCount = 1);
// The writes counted since the hook was last set.
qint64 HandleStreamWritesCounted();
