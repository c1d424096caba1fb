#pragma once
// Whether a text is wider than a width, without measuring a long text whole.
#include <QString>
#include <QtGlobal>

// Whether text, measured by measure (a width in pixels for a text), is wider than width. Its
// first 256, 512, 1024, ... characters are measured first: a start wider than width by more
// than slack (the most shaping at the cut can take back) settles it. So a text far wider than
// width costs about twice the part that fits and is not measured whole, and a text that fits
// costs about twice the text. A character made of two units is measured whole.
template <class Measure>
bool TextWiderThan(const QString& text, qint64 width, qint64 slack, Measure measure)
{
    for (qsizetype length = 256; length < text.size(); length *= 2) {
        const qsizetype end = text.at(length - 1).isHighSurrogate() ? length + 1 : length;
        if (end < text.size() && qint64(measure(text.left(end))) > width + slack)
            return true;
    }
    return qint64(measure(text)) > width;
}
