#pragma once
// A small reader of rich text (RTF) for showing documents: the text with its line breaks,
// tabs and bold and italic runs. It reads groups, \par, \line, \tab, \'hh in the document's
// \ansicpg code page, \uN with its \ucN fallback count, \b, \i and \plain, and skips the
// font, colour and style tables, the info group, pictures and every \* destination.
//
// Error model: ReadRtf returns false for text that is no well-formed RTF (no "{\rtf" start,
// groups left open or closed too often, nesting deeper than 1000, a \u value outside
// -32768..65535); callers then show the bytes as plain text. It reads each byte once, so
// any input ends in time proportional to its length.
// Thread-safety: a pure function.
#include <QByteArray>
#include <QString>
#include <vector>

struct TRtfRun {
    // Text with "\n" line breaks and "\t" tabs.
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TRtfRun&) const = default;
};

// True for bytes that start with "{\rtf" (any case).
bool LooksLikeRtf(const QByteArray& data);
// Reads data into runs (neighbouring runs of the same format are joined).
bool ReadRtf(const QByteArray& data, std::vector<TRtfRun>& runs);
