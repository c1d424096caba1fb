#pragma once
// One picture read out of a stream as its format lays it out, for every picture loader: the
// header first, then the picture's parts in their order, never more than the header and the
// parts say the picture holds.
//
// Formats whose end is known here: BMP (its file size, else its pixels), PNG (up to IEND), GIF
// (up to its trailer), JPEG (up to EOI), TIFF (the furthest byte its directories name), icons
// (the furthest image of the directory), placeable and enhanced metafiles (their size fields).
//
// Error model: nothing raises but the stream's own errors; data that is no picture is told by
// the result. Thread-safety: none of its own (the stream is the caller's).
#include <QByteArray>
#include <QtGlobal>

class TStream;

// The most bytes a picture may take: a picture whose layout reaches further is no picture.
constexpr qint64 LargestPictureSize = qint64(1) << 30;

// What a loader reads of data before it knows whether the data is a picture (the header's
// share of a read): data of no known layout that the stream holds within this many bytes is
// still taken whole by the loaders that keep a file's bytes as they are; larger data is no
// picture.
constexpr qint64 PictureHeaderRead = 64 * 1024;

enum class TPictureRead {
    Picture,   // the bytes are one picture's (what the stream holds of it when it ends early)
    NoPicture, // not of a known format, or a layout no picture has; the stream is as it was
};

// Reads the picture that starts at the stream's position into bytes, as its format lays it out,
// and leaves the stream where that picture ends (data after it stays for the next reader). A
// picture cut short by the stream's end is what the stream holds of it. Data of no format known
// here, a header or a part that contradicts its format, or a picture that would reach past
// LargestPictureSize or past what its own header says it can hold gives NoPicture at the cost
// of its header: bytes are empty and the stream's position is back where it was.
TPictureRead ReadPictureData(TStream& stream, QByteArray& bytes);
