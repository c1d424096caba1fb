#pragma once
// The edit-mask rules a masked edit applies: a mask "chars;save;blank" with
//   0  a required digit          9  an optional digit
//   \  the next character is a literal
//   any other character: a literal shown in its place
// the save-literals field ("1" or absent: literals are part of Text; "0": they are not) and
// the blank character shown for an empty position ("_" when absent). An empty mask accepts
// any text unchanged.
//
// TEditMaskText holds the edit text of one mask (one character per mask position, blanks
// where nothing was typed) and performs the edits a masked edit makes: typing overwrites
// one position and skips literals, deleting blanks positions, pasting types a text from
// the cursor. Positions are indices into the edit text.
//
// Error model: nothing raises; a character the mask does not accept is refused (false).
// Thread-safety: a value type; one thread at a time per instance.
#include <QString>
#include <vector>

// The part of a pasted text an edit takes: what stands before its first line break, a
// carriage return or a line feed.
QString PastedLine(const QString& text);

class TEditMaskText {
public:
    TEditMaskText() = default;
    explicit TEditMaskText(const QString& editMask) { SetEditMask(editMask); }

    // Parses the mask and blanks every input position.
    void SetEditMask(const QString& editMask);
    QString EditMask() const { return FEditMask; }
    bool IsMasked() const { return !FPositions.empty(); }
    bool SaveLiterals() const { return FSaveLiterals; }
    QChar BlankChar() const { return FBlank; }
    // Number of positions of the edit text.
    int Length() const { return int(FPositions.size()); }

    // What the edit shows: literals in place, blank characters where nothing was typed.
    QString EditText() const;
    // The value: the edit text with blanks as spaces, without literals unless saved.
    QString Text() const;
    // Fills the positions from a value as Text gives it (literals included when saved;
    // otherwise only input characters); characters the mask refuses leave blanks.
    void SetText(const QString& value);

    bool IsLiteral(int position) const;
    // True when ch may stand at the input position.
    bool CharFits(int position, QChar ch) const;
    // The first input position at or after position (Length when none).
    int NextInputPosition(int position) const;
    // The last input position before position (-1 when none).
    int PriorInputPosition(int position) const;

    // Types ch at the cursor: the next input position takes it when it fits. Returns the new
    // cursor (the next input position after the typed character, Length after the last),
    // or -1 when refused.
    int TypeChar(int cursor, QChar ch);
    // Blanks the input positions in [start, start + length).
    void Clear(int start, int length);
    // Blanks the input position before the cursor; returns the new cursor.
    int Backspace(int cursor);
    // Pastes text at start after blanking the selection: its first line (PastedLine) is
    // typed from start; characters equal to the literal at their place
    // pass over it, others the mask refuses are skipped. Returns the new cursor.
    int Paste(int start, int selectionLength, const QString& text);

    // The first position whose content does not satisfy the mask (a required digit still
    // blank); -1 when the text is valid.
    int FirstInvalidPosition() const;
    // True when every required position is filled.
    bool Valid() const { return FirstInvalidPosition() < 0; }

private:
    struct Position {
        QChar MaskChar; // '0', '9', or the literal itself
        bool Literal = false;
        QChar Value;    // the typed character, or null when blank
    };

    QString FEditMask;
    std::vector<Position> FPositions;
    bool FSaveLiterals = true;
    QChar FBlank = QLatin1Char('_');
};
