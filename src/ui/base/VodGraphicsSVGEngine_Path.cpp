// SVG path data, point lists, arcs and transforms.
#include "ui/base/VodGraphicsSVGEngine.h"

#include "platform/rtl/XMLDoc.h"
#include "ui/base/VodUtils.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The exponent letters "e" and "E" are not in this set, so Run does not cut "1e5" into two
// segments.
bool IsCommandLetter(QChar c)
{
    switch (c.unicode()) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
    case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
        return true;
    default:
        return false;
    }
}

// The letters after which S and T reflect the last control point.
bool IsCurveLetter(QChar c)
{
    // Cubic and quadratic letters count alike, so S after Q and T after C also reflect the control
    // point left by the other kind.
    switch (c.unicode()) {
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
        return true;
    default:
        return false;
    }
}

// How many numbers one pass of a command consumes. The result is 0 for Z and for any other
// character, and Expand divides by it, so it has to sort out 0 first.
int GroupSize(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case 'A': return 7;
    case 'C': return 6;
    case 'Q':
    case 'S': return 4;
    case 'L':
    case 'M':
    case 'T': return 2;
    case 'H':
    case 'V': return 1;
    default: return 0;
    }
}

// Reads a number from ASCII text: '.' as separator, a leading '+' allowed; false for text
// that is no number, for infinities, NaN and values beyond the Single range.
bool ReadNumber(const char* first, const char* last, float& value)
{
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    double v = 0;
    // from_chars ignores the locale and also accepts "inf" and "nan", which is why the next test
    // asks for a finite value. It stops at the first character it cannot use; comparing its end
    // with last rejects "2px". The range test runs on the double, before the narrowing to float.
    const std::from_chars_result read = std::from_chars(first, last, v, std::chars_format::general);
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return false;
    // The value is written on success alone. Callers rely on this to keep their default or their
    // previous number when the text is unreadable.
    value = float(v);
    return true;
}

// SVG's number grammar over a run of characters: where one number ends and the next begins.
// White space and commas separate numbers; a sign begins a number except right after the
// "e" of an exponent; a second decimal point, a decimal point in the exponent and a second
// "e" begin the next number. So "10-20", "0.5.5" and "1e-5-3" are two numbers each, and
// "1e-5" is one. Any other character is reported to the caller and leaves the state.
class TSVGNumberScanner {
public:
    // Begin ends the running number and starts a new one with this character. Continue adds the
    // character to the running number, or starts one when a separator came before.
    enum TStep { Separator, Begin, Continue, Other };

    // Keeps just enough state to classify one character at a time. For "1e-5-3" the "e" arms
    // FExponentSign, the first "-" uses it up and continues the number, the "5" continues, and the
    // second "-" finds the flag cleared and begins "-3".
    TStep Step(char16_t c)
    {
        switch (c) {
        case ' ': case '\t': case '\n': case '\r': case '\f': case '\v': case ',':
            Reset();
            return Separator;
        case '+':
        case '-':
            if (FExponentSign) {
                FExponentSign = false;
                return Continue;
            }
            Reset();
            return Begin;
        case '.':
            if (FPoint || FExponent) {
                Reset();
                // The new number starts with its point already used, so ".5.5.5" is cut into three
                // numbers.
                FPoint = true;
                return Begin;
            }
            FPoint = true;
            return Continue;
        case 'e':
        case 'E': {
            // Read before Reset clears it: a second "e" has to be recognised by the exponent the
            // number already has.
            const bool begin = FExponent;
            Reset();
            FExponent = FExponentSign = true;
            return begin ? Begin : Continue;
        }
        default:
            if (c < '0' || c > '9')
                return Other;
            // After the first exponent digit a sign no longer belongs to the exponent and begins
            // the next number.
            FExponentSign = false;
            return Continue;
        }
    }

    void Reset() { FPoint = FExponent = FExponentSign = false; }

private:
    bool FPoint = false;
    bool FExponent = false;
    // Directly after the "e": a sign here belongs to the exponent.
    bool FExponentSign = false;
};

// One item of the token list: a character that stands in a letter's place (the command
// letters, the repeat letters made explicit, and whatever character begins the data) or a
// number text with its value. Text is kept only when the caller asks for the list of texts.
struct TPathToken {
    QChar Letter; // null for a number text
    // False for a number text that could not be read. The token stays in the list all the same, so
    // that the numbers after it keep their places in the group.
    bool Readable = false;
    float Value = 0;
    // An offset into the tokenizer's collected text, not a pointer, because that string may move
    // in memory as it grows. It stays 0 when texts are not kept.
    qsizetype TextStart = 0;
    qsizetype TextLength = 0;
};

// Turns path data into a flat token list in two stages: Tokenize fills FSegment with one letter
// and its numbers, then Expand copies them to Tokens with repeat letters added. ParsePathData asks
// for the texts, ReadPathData does without them and saves the copying.
class TPathTokenizer {
public:
    explicit TPathTokenizer(bool keepText) : FKeepText(keepText) {}

    // Cuts the text into segments at the command letters; each segment's tokens go through
    // the implicit-repeat expansion into Tokens.
    void Run(QStringView text)
    {
        // Numbers with their separators take two characters or more, so this spares the
        // list most of its regrowth.
        Tokens.reserve(size_t(text.size() / 2) + 8);
        qsizetype start = 0;
        while (start < text.size()) {
            // The first character of a segment is taken without a test, so each pass moves forward
            // by at least one. Just the first segment can start with something other than a
            // command letter, for example the blank in " M0 0"; ReadPathData passes over such a
            // token.
            qsizetype next = start + 1;
            while (next < text.size() && !IsCommandLetter(text[next]))
                ++next;
            FSegment.clear();
            Tokenize(text[start], text.mid(start + 1, next - start - 1));
            if (IsCommandLetter(text[start]))
                Expand();
            else
                Tokens.insert(Tokens.end(), FSegment.begin(), FSegment.end());
            start = next;
        }
    }

    // Needs a tokenizer built with keepText and one of its own tokens. Number texts hold nothing
    // but ASCII characters from the number grammar, so reading them as Latin-1 is exact.
    QString Text(const TPathToken& token) const
    {
        if (!token.Letter.isNull())
            return QString(token.Letter);
        return QString::fromLatin1(FText.data() + token.TextStart, token.TextLength);
    }

    std::vector<TPathToken> Tokens;

private:
    void AddLetter(QChar c)
    {
        TPathToken token;
        token.Letter = c;
        // A digit at the very start of the data reads as a number.
        if (c >= u'0' && c <= u'9') {
            token.Readable = true;
            token.Value = float(c.unicode() - '0');
        }
        FSegment.push_back(token);
    }

    void Flush()
    {
        // Runs of separators, as in "1, ,2", end here without adding empty tokens.
        if (FToken.empty())
            return;
        TPathToken token;
        token.Readable = ReadNumber(FToken.data(), FToken.data() + FToken.size(), token.Value);
        if (FKeepText) {
            token.TextStart = qsizetype(FText.size());
            token.TextLength = qsizetype(FToken.size());
            FText += FToken;
        }
        FSegment.push_back(token);
        FToken.clear();
    }

    void Tokenize(QChar letter, QStringView segment)
    {
        // The letter takes index 0 of FSegment, so the numbers start at index 1. The flag test
        // below and Expand both count on this.
        AddLetter(letter);
        FToken.clear();
        TSVGNumberScanner scanner;
        // An arc's two flags are single characters, so "00" or "01" written without
        // separators are two flags, not one number.
        const bool arc = letter == u'A' || letter == u'a';
        for (qsizetype i = 0; i < segment.size(); ++i) {
            const char16_t c = segment[i].unicode();
            if (arc && FToken.empty() && (c == '0' || c == '1') && i + 1 < segment.size() && segment[i + 1] >= u'0'
                && segment[i + 1] <= u'9') {
                // The numbers finished so far, modulo the seven of an arc group; 3 and 4 are the
                // places of the two flags. In "a5 5 0 0110 20" the "0" is met at position 3 and
                // the first "1" at position 4, each cut off as a flag, and what remains reads as x
                // = 10 and y = 20. The modulo makes this work in repeated groups too.
                const size_t position = (FSegment.size() - 1) % 7;
                if (position == 3 || position == 4) {
                    FToken.push_back(char(c));
                    Flush();
                    // The flag did not pass through the scanner, so its state is cleared before
                    // the next number starts.
                    scanner.Reset();
                    continue;
                }
            }
            // Characters outside the number grammar are skipped.
            switch (scanner.Step(c)) {
            case TSVGNumberScanner::Separator:
                Flush();
                break;
            case TSVGNumberScanner::Begin:
                Flush();
                FToken.push_back(char(c));
                break;
            case TSVGNumberScanner::Continue:
                FToken.push_back(char(c));
                break;
            case TSVGNumberScanner::Other:
                break;
            }
        }
        // The last number of a segment has no separator behind it.
        Flush();
    }

    // Appends the segment (its letter first) with the repeat letters made explicit.
    void Expand()
    {
        const QChar letter = FSegment.front().Letter;
        Tokens.push_back(FSegment.front());
        const size_t n = FSegment.size() - 1;
        // Numbers after Z are dropped, as the command takes none.
        if (letter == u'Z' || letter == u'z')
            return;
        const size_t a = size_t(GroupSize(letter));
        // With exactly one group there is nothing to repeat. With one number left over the segment
        // is copied without repeat letters: of "L 1 2 3 4 5" ReadPathData draws the line to (1, 2)
        // and passes over the other numbers.
        if (a == 0 || n == a || n % a == 1) {
            Tokens.insert(Tokens.end(), FSegment.begin() + 1, FSegment.end());
            return;
        }
        TPathToken repeat;
        // Further pairs after a move are lines: "M 0 0 10 10" becomes M 0 0 L 10 10, and "m" turns
        // into "l" so that they stay relative.
        repeat.Letter = letter == u'M' ? QChar(u'L') : letter == u'm' ? QChar(u'l') : letter;
        for (size_t i = 0; i < n; ++i) {
            const size_t k = i / a;
            // A repeat letter goes in front of complete groups. Eight numbers after C give one
            // curve and two trailing numbers without a letter, which ReadPathData skips instead of
            // running out of numbers.
            if (i > 0 && i % a == 0 && (k + 1) * a <= n)
                Tokens.push_back(repeat);
            Tokens.push_back(FSegment[i + 1]);
        }
    }

    const bool FKeepText;
    std::vector<TPathToken> FSegment;
    // The number text being collected. It is empty between numbers, which is how the flag test
    // knows that a digit would start a new one.
    std::string FToken;
    std::string FText;
};

bool Finite(const TPointF& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

bool FiniteMatrix(const TVodGraphicsMatrix& m)
{
    // Walks the nine entries as one run of floats from m11, so it depends on the matrix type
    // storing them next to each other with m11 first.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite((&m.m11)[i]))
            return false;
    return true;
}

// Reads path-data numbers from the token list; the index error of a string list when the
// list ends.
class TPathReader {
public:
    // Keeps a reference, so the token list must outlive the reader and must not change while it is
    // in use.
    explicit TPathReader(const std::vector<TPathToken>& tokens) : FTokens(tokens) {}

    bool AtEnd() const { return FIndex >= FTokens.size(); }
    const TPathToken& Next()
    {
        if (FIndex >= FTokens.size())
            throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(FIndex));
        return FTokens[FIndex++];
    }
    void Read(float& value)
    {
        // The position moves on even if the number is unreadable, and the variable then keeps what
        // it held. With "L 10 20 L 1e99 30" the second x is beyond the Single range, x stays 10
        // and the line goes to (10, 30).
        const TPathToken& token = Next();
        if (token.Readable)
            value = token.Value;
    }

private:
    const std::vector<TPathToken>& FTokens;
    size_t FIndex = 0;
};

TPointF Reflect(const TPointF& current, const TPointF& control)
{
    // The control point mirrored through the current point: for current (10, 10) and control (8,
    // 4) the result is (12, 16), which continues the curve in the same direction.
    return {2 * current.X - control.X, 2 * current.Y - control.Y};
}

} // namespace

bool SVGStrToFloat(QStringView AText, float& AValue)
{
    const QStringView text = AText.trimmed();
    // Numbers are ASCII; short texts are read from a buffer on the stack.
    char small[64];
    std::string large;
    char* buffer = small;
    // No terminator is needed, since ReadNumber gets the end of the text, so exactly 64 characters
    // still fit the stack buffer.
    if (text.size() > qsizetype(sizeof small)) {
        large.resize(size_t(text.size()));
        buffer = large.data();
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return false;
        buffer[i] = char(c);
    }
    return ReadNumber(buffer, buffer + text.size(), AValue);
}

// The pieces are views into AText and stay valid no longer than the text they were cut from.
// Repeated separators give no empty pieces, so "1,,2" has two.
std::vector<QStringView> SVGNumberList(QStringView AText)
{
    std::vector<QStringView> pieces;
    TSVGNumberScanner scanner;
    // -1 means that no piece is open; any other value is where the open piece starts.
    qsizetype start = -1;
    auto end = [&](qsizetype at) {
        if (start >= 0)
            pieces.push_back(AText.mid(start, at - start));
        start = -1;
    };
    for (qsizetype i = 0; i < AText.size(); ++i) {
        switch (scanner.Step(AText[i].unicode())) {
        case TSVGNumberScanner::Separator:
            end(i);
            break;
        case TSVGNumberScanner::Begin:
            end(i);
            start = i;
            break;
        case TSVGNumberScanner::Continue:
        case TSVGNumberScanner::Other:
            if (start < 0)
                start = i;
            break;
        }
    }
    end(AText.size());
    return pieces;
}

QStringList TVodGraphicsSVGImport::ParsePathData(const QString& AText)
{
    TPathTokenizer tokenizer(true);
    tokenizer.Run(AText);
    QStringList result;
    result.reserve(qsizetype(tokenizer.Tokens.size()));
    for (const TPathToken& token : tokenizer.Tokens)
        result.append(tokenizer.Text(token));
    return result;
}

// Letters drive the loop, and each command reads its own numbers through the reader. Number tokens
// still lying between commands are passed over. If the reader raises at the end of the list, the
// paths and steps added before that remain in the element.
void TVodGraphicsSVGImport::ReadPathData(TVodGraphicsSVGElement* AElement, const QString& AText)
{
    TPathTokenizer tokenizer(false);
    tokenizer.Run(AText);
    TPathReader reader(tokenizer.Tokens);
    TPointF current;
    TPointF control;
    QChar previous;
    // Declared outside the loop on purpose: a number that cannot be read keeps the value from an
    // earlier command. They hold the raw numbers, without the relative offset.
    float x = 0, y = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, rx = 0, ry = 0, angle = 0, large = 0, sweep = 0;
    // The element is asked again at each step because every M adds another path.
    auto path = [&]() { return AElement->ActivePath(); };
    // Adds a drawing step only with an active path and finite points.
    auto draw = [&](auto&& step) {
        if (TVodGraphicsPath* p = path())
            step(p);
    };
    while (!reader.AtEnd()) {
        const QChar letter = reader.Next().Letter;
        if (letter.isNull() || !IsCommandLetter(letter))
            continue;
        const bool relative = letter.isLower();
        // Fixed before the command's numbers are read, so all points of a relative curve are
        // measured from where the command starts, not from each other.
        const float ox = relative ? current.X : 0;
        const float oy = relative ? current.Y : 0;
        auto readX = [&](float& v) { reader.Read(v); return v + ox; };
        auto readY = [&](float& v) { reader.Read(v); return v + oy; };
        const bool smoothAfterCurve = IsCurveLetter(previous);
        switch (letter.toUpper().unicode()) {
        case 'M': {
            // The braces matter: a braced list is evaluated from left to right, so x is read
            // before y. Function arguments in parentheses would not guarantee that order.
            const TPointF p{readX(x), readY(y)};
            AElement->Paths().push_back(std::make_unique<TVodGraphicsPath>());
            if (Finite(p))
                path()->MoveTo(p);
            current = p;
            break;
        }
        case 'L': {
            const TPointF p{readX(x), readY(y)};
            if (Finite(p))
                draw([&](TVodGraphicsPath* q) { q->LineTo(p); });
            // The position moves on even if nothing was drawn. After an overflow such as 3e38 plus
            // 3e38, relative steps are dropped as well, until absolute coordinates make the
            // position finite again.
            current = p;
            break;
        }
        case 'H': {
            const TPointF p{readX(x), current.Y};
            if (Finite(p))
                draw([&](TVodGraphicsPath* q) { q->LineTo(p); });
            current = p;
            break;
        }
        case 'V': {
            const TPointF p{current.X, readY(y)};
            if (Finite(p))
                draw([&](TVodGraphicsPath* q) { q->LineTo(p); });
            current = p;
            break;
        }
        case 'C': {
            const TPointF c1{readX(x1), readY(y1)};
            const TPointF c2{readX(x2), readY(y2)};
            const TPointF p{readX(x), readY(y)};
            if (Finite(c1) && Finite(c2) && Finite(p))
                draw([&](TVodGraphicsPath* q) { q->CurveTo(c1, c2, p); });
            control = c2;
            current = p;
            break;
        }
        case 'S': {
            // Without a curve before it, the first control point falls on the current point. After
            // a curve that ended at (10, 10) with its second control point at (8, 4), it is (12,
            // 16).
            const TPointF c1 = smoothAfterCurve ? Reflect(current, control) : current;
            const TPointF c2{readX(x2), readY(y2)};
            const TPointF p{readX(x), readY(y)};
            if (Finite(c1) && Finite(c2) && Finite(p))
                draw([&](TVodGraphicsPath* q) { q->CurveTo(c1, c2, p); });
            control = c2;
            current = p;
            break;
        }
        case 'Q': {
            const TPointF c{readX(x1), readY(y1)};
            const TPointF p{readX(x), readY(y)};
            if (Finite(c) && Finite(p))
                draw([&](TVodGraphicsPath* q) { q->CurveTo(c, c, p); });
            control = c;
            current = p;
            break;
        }
        case 'T': {
            const TPointF c = smoothAfterCurve ? Reflect(current, control) : current;
            const TPointF p{readX(x), readY(y)};
            if (Finite(c) && Finite(p))
                draw([&](TVodGraphicsPath* q) { q->CurveTo(c, c, p); });
            // The reflected point is kept as the control point, so in a chain of T commands each
            // one mirrors the one before.
            control = c;
            current = p;
            break;
        }
        case 'A': {
            reader.Read(rx);
            reader.Read(ry);
            reader.Read(angle);
            reader.Read(large);
            reader.Read(sweep);
            const TPointF p{readX(x), readY(y)};
            // Flags are read as ordinary numbers and truncated: 0.5 counts as not set, 1 and 2 as
            // set.
            const bool fA = std::trunc(large) != 0;
            const bool fS = std::trunc(sweep) != 0;
            // Has to run before current is moved, as the arc starts there. Negative radii count by
            // their size.
            draw([&](TVodGraphicsPath* q) { AppendArc(q, current, p, std::fabs(rx), std::fabs(ry), angle, fA, fS); });
            current = p;
            break;
        }
        case 'Z':
            draw([&](TVodGraphicsPath* q) {
                q->ClosePath();
                // A relative command after Z continues from the point the path reports once it is
                // closed. Without an active path the position stays as it was.
                current = q->LastPoint();
            });
            break;
        }
        // Set for every command, Z and the lines included, so S or T after one of those does not
        // reflect an old control point.
        previous = letter;
    }
}

void TVodGraphicsSVGImport::ReadPoints(TVodGraphicsSVGElement* AElement, const QString& AText, bool AClose)
{
    const std::vector<QStringView> pieces = SVGNumberList(AText);
    // An odd count leaves the element without a new path, while an empty list still adds an empty
    // one.
    if (pieces.size() % 2 != 0)
        return;
    AElement->Paths().push_back(std::make_unique<TVodGraphicsPath>());
    TVodGraphicsPath* path = AElement->ActivePath();
    TPointF previous;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        TPointF p;
        if (!SVGStrToFloat(pieces[i], p.X))
            p.X = 0;
        if (!SVGStrToFloat(pieces[i + 1], p.Y))
            p.Y = 0;
        // The first pair just sets the starting point. A list with a single pair therefore adds no
        // line.
        if (i > 0)
            path->AddLine(previous, p);
        previous = p;
    }
    if (AClose && path->Count() > 0)
        path->ClosePath();
}

// Finds the centre and angles of the ellipse through both end points, then draws it as one to four
// cubic curves. Example: from (10, 0) to (0, 10) with radii 10, no rotation, small arc and sweep
// set, the centre comes out as (0, 0) and the arc is a quarter turn drawn as one curve.
void TVodGraphicsSVGImport::AppendArc(TVodGraphicsPath* APath, const TPointF& AStart, const TPointF& AEnd, float ARx,
                                      float ARy, float AAngle, bool ALargeArc, bool ASweep)
{
    if (!APath || (AStart.X == AEnd.X && AStart.Y == AEnd.Y) || !Finite(AStart) || !Finite(AEnd))
        return;
    // A flat ellipse is drawn as a straight line; the divisions by the radii below also need them
    // to be other than zero.
    if (ARx == 0 || ARy == 0) {
        APath->AddLine(AStart, AEnd);
        return;
    }
    // Computed in double: radii and coordinates up to the Single range stay finite here.
    const double phi = double(AAngle) * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    double rx = ARx, ry = ARy;
    const double x1 = AStart.X, y1 = AStart.Y, x2 = AEnd.X, y2 = AEnd.Y;
    // Half the vector from end to start, turned into the axes of the ellipse. In the example it is
    // (5, -5).
    const double x1p = cosPhi * (x1 - x2) / 2 + sinPhi * (y1 - y2) / 2;
    const double y1p = -sinPhi * (x1 - x2) / 2 + cosPhi * (y1 - y2) / 2;
    const double rx2 = rx * rx, ry2 = ry * ry;
    // Negative when the ellipse is too small to reach both points.
    const double d = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    double c = 0;
    if (d >= 0) {
        // Two ellipses of the same size pass through both points, and the flags pick one. In the
        // example the flags differ, so c is 1 and the centre is (0, 0); with equal flags c is -1
        // and the centre is (10, 10).
        const double s = ALargeArc == ASweep ? -1 : 1;
        c = s * std::sqrt(d / (rx2 * y1p * y1p + ry2 * x1p * x1p));
    } else {
        // Enlarges both radii by the same factor until the ellipse just reaches. From (0, 0) to
        // (20, 0) with radii 5, d is 625 - 2500 = -1875 and f is 2, so the radii become 10. c
        // stays 0, which puts the centre midway at (10, 0).
        const double f = std::sqrt(1 - d / (rx2 * ry2));
        rx *= f;
        ry *= f;
    }
    const double cxp = c * rx * y1p / ry;
    const double cyp = -c * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
    auto angleBetween = [](double ux, double uy, double vx, double vy) {
        // The difference of two atan2 results can be negative; adding a full turn brings it into
        // the range from 0 up to a full turn.
        const double a = std::atan2(vy, vx) - std::atan2(uy, ux);
        return a >= 0 ? a : 2 * std::numbers::pi + a;
    };
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double theta1 = angleBetween(1, 0, ux, uy);
    double delta = angleBetween(ux, uy, vx, vy);
    // The angle is not negative at this point, so without sweep a full turn is taken off and the
    // arc runs the other way: a quarter turn becomes minus three quarters.
    if (!ASweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (ASweep && delta < 0)
        delta += 2 * std::numbers::pi;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(delta) || !std::isfinite(rx)
        || !std::isfinite(ry)) {
        APath->AddLine(AStart, AEnd);
        return;
    }
    // Each curve covers a quarter turn at most, which keeps it close to the ellipse. The lower
    // limit avoids a division by zero for a zero angle, the upper one a fifth piece caused by
    // rounding.
    const int n = std::clamp(int(std::ceil(std::fabs(delta) / (std::numbers::pi / 2))), 1, 4);
    const double step = delta / n;
    // The length of the control arms as a share of the radius, about 0.5523 for a quarter turn. It
    // takes the sign of step, so the arms point the right way in both directions.
    const double k = (8.0 / 3.0) * std::pow(std::sin(step / 4), 2) / std::sin(step / 2);
    TPointF p = AStart;
    // A path that already has points is continued with a line to the start of the arc, so no new
    // subpath begins.
    if (APath->Count() > 0)
        APath->LineTo(p);
    else
        APath->MoveTo(p);
    double a = theta1;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        const TPointF e{float(cosPhi * rx * std::cos(b) - sinPhi * ry * std::sin(b) + cx),
                        float(sinPhi * rx * std::cos(b) + cosPhi * ry * std::sin(b) + cy)};
        // c1 lies ahead of p along the tangent at angle a, and c2 behind e along the tangent at b.
        // In the example they are about (10, 5.52) and (5.52, 10).
        const TPointF c1{float(p.X + k * (-cosPhi * rx * std::sin(a) - sinPhi * ry * std::cos(a))),
                         float(p.Y + k * (-sinPhi * rx * std::sin(a) + cosPhi * ry * std::cos(a)))};
        const TPointF c2{float(e.X + k * (cosPhi * rx * std::sin(b) + sinPhi * ry * std::cos(b))),
                         float(e.Y + k * (sinPhi * rx * std::sin(b) - cosPhi * ry * std::cos(b)))};
        // The doubles may overflow when narrowed to float. The rest of the arc is then replaced by
        // a line to its end point.
        if (!Finite(e) || !Finite(c1) || !Finite(c2)) {
            APath->LineTo(AEnd);
            return;
        }
        APath->CurveTo(c1, c2, e);
        p = e;
        a = b;
    }
}

// Returns radians and takes a number without a unit as degrees. "100grad" gives 100 * pi / 200, a
// right angle; text that is no number gives 0.
float TVodGraphicsSVGImport::ParseAngle(const QString& AText)
{
    QString text = AText;
    double factor = std::numbers::pi / 180;
    qsizetype unit = -1;
    // The order of the tests matters: "grad" contains "rad", so it must be looked for first.
    // Degrees need no factor of their own because the initial one already fits.
    if ((unit = text.indexOf(QStringLiteral("deg"))) >= 0) {
    } else if ((unit = text.indexOf(QStringLiteral("grad"))) >= 0) {
        factor = std::numbers::pi / 200;
    } else if ((unit = text.indexOf(QStringLiteral("rad"))) >= 0) {
        factor = 1;
    }
    if (unit >= 0)
        text.truncate(unit);
    float value = 0;
    if (!SVGStrToFloat(text, value))
        return 0;
    return float(value * factor);
}

TVodGraphicsMatrix TVodGraphicsSVGImport::ParseTransform(const QString* AText)
{
    if (!AText)
        return MakeZeroMatrix();
    // An attribute that is present but empty ends up as the identity, distinct from the zero
    // matrix of a missing one. For "translate(10) scale(2)" the point (1, 0) is first scaled to
    // (2, 0) and then moved to (12, 0).
    TVodGraphicsMatrix result = MakeIdentityMatrix();
    QString text = AText->trimmed();
    int guard = 0;
    while (text.contains(u'(') && text.contains(u')') && ++guard <= 10000) {
        const qsizetype open = text.indexOf(u'(');
        const qsizetype close = text.indexOf(u')');
        const QString name = text.left(open);
        // A ")" in front of the "(" gives no arguments and an identity matrix. The pass then
        // removes the text up to that ")", and the item behind it is still read.
        const std::vector<QStringView> args =
            close > open ? SVGNumberList(QStringView(text).mid(open + 1, close - open - 1)) : std::vector<QStringView>();
        // Stays the identity for an unknown name or an argument count that does not fit, so such
        // an item changes nothing.
        TVodGraphicsMatrix m = MakeIdentityMatrix();
        if (name == QLatin1String("matrix")) {
            if (args.size() == 6) {
                // The six arguments fill the first two columns row by row, with the translation in
                // the third row. An entry that cannot be read keeps its identity value.
                float* entries[6] = {&m.m11, &m.m12, &m.m21, &m.m22, &m.m31, &m.m32};
                for (int i = 0; i < 6; ++i)
                    SVGStrToFloat(args[size_t(i)], *entries[i]);
            }
        } else if (name == QLatin1String("translate")) {
            if (args.size() == 1 || args.size() == 2) {
                float tx = 0, ty = 0;
                SVGStrToFloat(args[0], tx);
                if (args.size() == 2)
                    SVGStrToFloat(args[1], ty);
                m = MakeTranslationMatrix(tx, ty);
            }
        } else if (name == QLatin1String("scale")) {
            if (args.size() == 1 || args.size() == 2) {
                float sx = 1;
                SVGStrToFloat(args[0], sx);
                // One argument scales both axes, and an unreadable second one falls back to the
                // first as well.
                float sy = sx;
                if (args.size() == 2)
                    SVGStrToFloat(args[1], sy);
                m = MakeScaleMatrix(sx, sy);
            }
        } else if (name == QLatin1String("rotate")) {
            if (args.empty())
                throw EStringListError(QStringLiteral("List index out of bounds (0)"));
            const float angle = ParseAngle(args[0].toString());
            TPointF centre;
            // The centre counts when both of its coordinates are given; otherwise the rotation is
            // about the origin.
            if (args.size() == 3) {
                SVGStrToFloat(args[1], centre.X);
                SVGStrToFloat(args[2], centre.Y);
            }
            // Moves the centre to the origin, rotates, and moves it back, so the centre itself
            // stays in place.
            m = MultiplyMatrix(MultiplyMatrix(MakeTranslationMatrix(-centre.X, -centre.Y), MakeRotationMatrix(angle)),
                               MakeTranslationMatrix(centre.X, centre.Y));
        } else if (name == QLatin1String("skewX") || name == QLatin1String("skewY")) {
            if (args.size() == 1) {
                float degrees = 0;
                SVGStrToFloat(args[0], degrees);
                // With row vectors m21 adds a share of y to x, and m12 a share of x to y:
                // skewX(45) takes (0, 10) to (10, 10).
                const float t = float(std::tan(double(degrees) * std::numbers::pi / 180));
                (name == QLatin1String("skewX") ? m.m21 : m.m12) = t;
            }
        }
        // The last-listed transform acts on the element first, the first-listed one is
        // outermost: with row vectors each further item is multiplied on the left.
        result = MultiplyMatrix(m, result);
        // Each pass removes the text up to and including the first ")", so the loop gets shorter
        // input every time.
        text = text.mid(close + 1).trimmed();
    }
    // A product beyond the Single range would put infinities into paths and the view.
    if (!FiniteMatrix(result))
        result = MakeIdentityMatrix();
    return result;
}
