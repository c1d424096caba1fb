// The edit-mask rules: parsing, the edit text and the edits.
#include "ui/controls/EditMask.h"

#include <QStringList>
#include <algorithm>

// Turns a mask string into a row of positions, each a fixed literal or a digit slot, and keeps the
// typed digits in those slots. SetEditMask builds the row and has to come first, since with an
// empty row TypeChar refuses the character. EditText and Text read the same row, one for display
// and one as the value. TypeChar, Backspace and Paste return the new cursor for the caller to
// keep, because none is stored here.
void TEditMaskText::SetEditMask(const QString& editMask)
{
    FEditMask = editMask;
    FPositions.clear();
    FSaveLiterals = true;
    FBlank = QLatin1Char('_');
    if (editMask.isEmpty())
        return;

    // The fields come from the end: "mask;save;blank", where the mask itself may hold an
    // escaped ';'.
    QString maskPart = editMask;
    // Searching from the end leaves an escaped ';' in the mask: "00\;00;0" splits at the last ';',
    // and the next search finds none in "00\;00".
    auto unescapedSeparator = [](const QString& text) {
        for (int i = text.size() - 1; i >= 0; --i) {
            if (text.at(i) == QLatin1Char(';') && (i == 0 || text.at(i - 1) != QLatin1Char('\\')))
                return i;
        }
        return -1;
    };
    int separator = unescapedSeparator(maskPart);
    QStringList fields;
    while (separator >= 0 && fields.size() < 2) {
        fields.prepend(maskPart.mid(separator + 1));
        maskPart = maskPart.left(separator);
        separator = unescapedSeparator(maskPart);
    }
    if (fields.size() >= 1 && !fields.at(0).isEmpty())
        FSaveLiterals = fields.at(0).at(0) != QLatin1Char('0');
    if (fields.size() >= 2 && !fields.at(1).isEmpty())
        FBlank = fields.at(1).at(0);

    for (int i = 0; i < maskPart.size(); ++i) {
        const QChar c = maskPart.at(i);
        Position position;
        if (c == QLatin1Char('\\') && i + 1 < maskPart.size()) {
            position.MaskChar = maskPart.at(++i);
            position.Literal = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            position.MaskChar = c;
        } else {
            position.MaskChar = c;
            position.Literal = true;
        }
        FPositions.push_back(position);
    }
}

QString TEditMaskText::EditText() const
{
    QString text;
    for (const Position& p : FPositions)
        text += p.Literal ? p.MaskChar : (p.Value.isNull() ? FBlank : p.Value);
    return text;
}

// A blank becomes a space so that later characters keep their places: 1 and 4 typed at the ends of
// "00/00;0" give 1, two spaces and 4, which SetText puts back in the same slots.
QString TEditMaskText::Text() const
{
    QString text;
    for (const Position& p : FPositions) {
        if (p.Literal) {
            if (FSaveLiterals)
                text += p.MaskChar;
        } else {
            text += p.Value.isNull() ? QLatin1Char(' ') : p.Value;
        }
    }
    return text;
}

void TEditMaskText::SetText(const QString& value)
{
    for (Position& p : FPositions)
        p.Value = QChar();
    int source = 0;
    for (int i = 0; i < Length() && source < value.size(); ++i) {
        Position& p = FPositions[size_t(i)];
        if (p.Literal) {
            if (FSaveLiterals)
                ++source; // the value holds the literal here
            continue;
        }
        // The character is used up even when it is refused, so a space in the value leaves this
        // slot blank and the next character still goes to the next slot.
        const QChar c = value.at(source++);
        if (CharFits(i, c))
            p.Value = c;
    }
}

bool TEditMaskText::IsLiteral(int position) const
{
    return position >= 0 && position < Length() && FPositions[size_t(position)].Literal;
}

bool TEditMaskText::CharFits(int position, QChar ch) const
{
    if (position < 0 || position >= Length() || IsLiteral(position))
        return false;
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

int TEditMaskText::NextInputPosition(int position) const
{
    position = std::max(position, 0);
    while (position < Length() && IsLiteral(position))
        ++position;
    return position;
}

int TEditMaskText::PriorInputPosition(int position) const
{
    --position;
    while (position >= 0 && IsLiteral(position))
        --position;
    return position;
}

// With "00/00" and the cursor at 1, a digit goes to position 1 and the result is 3, past the '/'.
// At the end of the mask CharFits refuses the position before it is used as an index.
int TEditMaskText::TypeChar(int cursor, QChar ch)
{
    const int position = NextInputPosition(cursor);
    if (!CharFits(position, ch))
        return -1;
    FPositions[size_t(position)].Value = ch;
    return NextInputPosition(position + 1);
}

void TEditMaskText::Clear(int start, int length)
{
    for (int i = std::max(start, 0); i < std::min(start + length, Length()); ++i)
        FPositions[size_t(i)].Value = QChar();
}

// From 3 in "00/00" the search passes the '/' and blanks position 1, which is the new cursor.
int TEditMaskText::Backspace(int cursor)
{
    const int position = PriorInputPosition(cursor);
    if (position < 0)
        return cursor;
    FPositions[size_t(position)].Value = QChar();
    return position;
}

QString PastedLine(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            return text.left(i);
    }
    return text;
}

int TEditMaskText::Paste(int start, int selectionLength, const QString& text)
{
    Clear(start, selectionLength);
    const QString line = PastedLine(text);
    int cursor = start;
    for (const QChar c : line) {
        if (cursor >= Length())
            break;
        // This matters when start is on a literal. TypeChar already passes later ones, so when
        // "12/34" is pasted at 0 into "00/00" the '/' is refused at position 3 and skipped, and
        // the result is 5.
        if (IsLiteral(cursor) && FPositions[size_t(cursor)].MaskChar == c) {
            ++cursor;
            continue;
        }
        const int next = TypeChar(cursor, c);
        if (next >= 0)
            cursor = next;
    }
    return cursor;
}

int TEditMaskText::FirstInvalidPosition() const
{
    for (int i = 0; i < Length(); ++i) {
        const Position& p = FPositions[size_t(i)];
        if (!p.Literal && p.MaskChar == QLatin1Char('0') && p.Value.isNull())
            return i;
    }
    return -1;
}
