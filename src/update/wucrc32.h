#pragma once
// The update engine's file checksum: the CRC-32 table (reflected polynomial 0xEDB88320)
// with each step added to the running value instead of replacing it, so it is not the
// usual CRC-32. Control files carry this value as newchecksum.
#include <QString>

// The checksum of a file's bytes; 0 for an empty file or one that cannot be read.
int FileCRC32(const QString& fileName);
