#pragma once
// The bootloader component's unit: the routine that turns a stored firmware image into the
// component's byte text.
//
// Thread-safety: StreamToString may run on any thread for a stream no other thread uses.
#include <QString>

class TStream;

// The whole content of stream, read from its start, as text with one character per byte
// (Latin-1: AnsiFromString gives back every byte value unchanged); empty for nullptr. The
// stream is left at its end. Read errors of the stream pass on (EReadError).
QString StreamToString(TStream* aStream);
