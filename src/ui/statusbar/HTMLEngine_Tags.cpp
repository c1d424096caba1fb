// The mini-HTML renderer's tags: fonts, paragraphs, anchors, lists, bodies and their
// backgrounds, pictures, list bullets and rules.
#include "ui/statusbar/HTMLEngine_Renderer.h"

#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodTypes.h"
#include "ui/base/VodUtils.h"

namespace {

// Upper-cases the ASCII letters only, so positions stay those of the original text.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return result;
}

// Value of the attribute name in the attribute text, read as name=value pairs so that a value
// is never taken for a name: the text between the double quotes after "=", empty without
// quotes. upper is the upper-cased copy, source the text the value is taken from (the same
// text or its original letter case).
QString AttrValue(const QString& upper, const QString& source, const QString& name)
{
    Q_UNUSED(upper);
    return MarkupTagAttribute(source, name);
}

// Whether the name occurs as an attribute's name in the attribute text.
bool HasAttr(const QString& upper, const QString& name)
{
    bool present = false;
    MarkupTagAttribute(upper, name, &present);
    return present;
}

// The value of IND, OF and R: after the first letter (either case), between double quotes.
QString LetterValue(const QString& attributes, char16_t letter)
{
    int at = -1;
    for (int i = 0; i < attributes.size(); ++i)
        if (attributes[i].toLower().unicode() == letter) {
            at = i;
            break;
        }
    if (at < 0)
        return {};
    const int open = attributes.indexOf(u'"', at);
    if (open < 0)
        return {};
    const int close = attributes.indexOf(u'"', open + 1);
    if (close < 0)
        return {};
    return attributes.mid(open + 1, close - open - 1);
}

void SetStyleBit(TFont* font, TFontStyle style, bool on)
{
    TFontStyles styles = font->Style();
    if (on)
        styles |= FontStyleBit(style);
    else
        styles &= ~FontStyleBit(style);
    font->SetStyle(styles);
}

} // namespace

namespace HTMLRendering {

bool THTMLRenderer::ApplyTag(const QString& tag, bool measuring)
{
    const QString upper = AsciiUpper(tag);
    if (upper.size() > 3 && upper[1] == u'/')
        CloseTag(tag, upper, measuring);
    else if (upper.size() >= 3) {
        const QChar c1 = upper[1];
        const QChar c2 = upper[2];
        if (c1 == u'I' && c2 == u'M')
            return ImageTag(tag, upper, measuring);
        if (c1 == u'L')
            return ListItemTag(upper, measuring);
        OpenTag(tag, upper, measuring);
    }
    return true;
}

void THTMLRenderer::OpenTag(const QString& tag, const QString& upper, bool measuring)
{
    TFont* font = Canvas->Font();
    const QChar c1 = upper[1];
    const QChar c2 = upper[2];
    const bool drawing = !measuring;
    switch (c1.unicode()) {
    case 'A': {
        BaseFont.SetColor(font->Color());
        if (drawing && FocusAnchor == Tags.AnchorNum) {
            Tags.FocusRect = Rect(RunRect.Left, RunRect.Top, RunRect.Left, RunRect.Bottom);
            Tags.FocusOpen = true;
        }
        ++Tags.AnchorNum;
        AnchorCount = std::max(AnchorCount, Tags.AnchorNum);
        if (drawing) {
            const bool hovered = Hover && Tags.AnchorNum == HoverHyperLink;
            if (!Hover || hovered) {
                SetStyleBit(font, fsUnderline, true);
                if (HoverColor != clNone) {
                    Tags.AnchorSavedBrush = BrushColorOf(Canvas);
                    SetBrushColor(Canvas, HoverColor);
                }
                if (HoverFontColor != clNone) {
                    Tags.AnchorSavedColor = font->Color();
                    font->SetColor(HoverFontColor);
                }
            }
            if (!KeepColors && !(hovered && HoverFontColor != clNone))
                font->SetColor(URLColor);
        }
        const QString href = AttrValue(upper, tag, QStringLiteral("HREF"));
        if (HasAttr(upper, QStringLiteral("HREF"))) {
            Tags.InAnchor = true;
            Tags.HRef = href;
        }
        Title = AttrValue(upper, tag, QStringLiteral("TITLE"));
        AnchorStart = Point(RunRect.Left, LineRect.Top);
        break;
    }
    case 'B':
        if (c2 == u'>')
            SetStyleBit(font, fsBold, true);
        else if (c2 == u'R') {
            if (LineHeight == 0)
                LineHeight = Canvas->TextHeight(QStringLiteral("gh"));
            if (GatherPlainText)
                PlainText += u'\r';
            LineEnded = true;
        } else if (c2 == u'L') {
            if (!BlinkOn)
                font->SetColor(Background);
        } else if (c2 == u'O')
            BodyTag(tag, upper, measuring);
        break;
    case 'E':
        Tags.ErrorMark = true;
        break;
    case 'F':
        FontTag(tag, measuring);
        break;
    case 'H':
        if (c2 == u'I') {
            // The highlight's style sets the text's width: every pass takes it, so the text is
            // measured and hit as it is painted.
            Tags.HiSavedStyle = font->Style();
            font->SetStyle(HighlightStyle);
            if (drawing) {
                Tags.HiSavedColor = font->Color();
                Tags.HiSavedBrush = BrushColorOf(Canvas);
                SetBrushColor(Canvas, HighlightColor);
                font->SetColor(HighlightTextColor);
            }
        } else if (c2 == u'R') {
            LineEnded = true;
            if (TextLayer(measuring)) {
                const TColor pen = Canvas->Pen()->Color();
                const QString value = AttrValue(upper, upper, QStringLiteral("COLOR"));
                Canvas->Pen()->SetWidth(1);
                Canvas->Pen()->SetColor(value.isEmpty() ? clBlack : HTMLColorValue(value));
                Canvas->MoveTo(DrawRect.Left, RunRect.Bottom + 1);
                Canvas->LineTo(DrawRect.Right, RunRect.Bottom + 1);
                Canvas->Pen()->SetColor(pen);
            }
        }
        break;
    case 'I':
        if (c2 == u'>')
            SetStyleBit(font, fsItalic, true);
        else if (c2 == u'N') {
            bool ok = false;
            const int n = LetterValue(tag.mid(4), u'x').toInt(&ok);
            if (ok) {
                // The measuring pass counts the line's advance in its width after the offset
                // its runs start from (a closing OF does not move them back); the pass that
                // paints or hit-tests, in the run position. The width grows to the target less
                // that offset, which the line's reach adds.
                const int target = ScaleValue(n);
                const int offset = std::max(0, LineOffset);
                const long long advance =
                    measuring && !HitPass() ? 0LL + LineWidth + offset : RunRect.Left - LineRect.Left;
                if (advance < target) {
                    RunRect.Left = ClampPixels(0LL + LineRect.Left + target);
                    LineWidth = std::max(LineWidth, ClampPixels(0LL + target - offset));
                }
            }
        }
        break;
    case 'O':
        if (c2 == u'L' || c2 == u'F') {
            if (c2 == u'F') {
                // The position moves; the line's width (the text it holds) does not grow, the
                // room for wrapping shrinks by the offset instead.
                Tags.CarriedOffset = ClampPixels(StrToIntQuiet(LetterValue(tag.mid(3), u'x')));
                RunRect.Left = ClampPixels(0LL + LineRect.Left + Tags.CarriedOffset);
                if (!SecondPass)
                    LineOffset = std::max(LineOffset, Tags.CarriedOffset);
                break;
            }
            ++Tags.ListLevel;
            Tags.Ordered = true;
            Tags.OrdCounter = 1;
            if (LineWidth > 0)
                LineEnded = true;
        }
        break;
    case 'P':
        ParagraphTag(upper, measuring);
        break;
    case 'R':
        // Whole turns are dropped, so the angle in tenths of a degree stays within reach.
        Tags.Rotated = true;
        Tags.RotationAngle = StrToIntQuiet(LetterValue(tag.mid(2), u'a')) % 360 * 10;
        SetRotation(true, Tags.RotationAngle);
        break;
    case 'S':
        if (c2 == u'>')
            SetStyleBit(font, fsStrikeOut, true);
        else if (c2 == u'T')
            SetStyleBit(font, upper.size() > 4 && upper[4] == u'O' ? fsBold : fsStrikeOut, true);
        else if (c2 == u'H')
            Tags.Shadow = true;
        else if (c2 == u'P') {
            const QString style = AttrValue(upper, upper, QStringLiteral("STYLE"));
            const QString key = QStringLiteral("BACKGROUND-COLOR:");
            if (style.startsWith(key)) {
                const QString value = style.mid(key.size()).trimmed();
                if (value.startsWith(u'#')) {
                    Tags.SpanSavedBrush = BrushColorOf(Canvas);
                    SetBrushColor(Canvas, HTMLHexToColor(value));
                }
            }
        } else if (upper.startsWith(QLatin1String("<SUB>")))
            Tags.Sub = true;
        else if (upper.startsWith(QLatin1String("<SUP>")))
            Tags.Sup = true;
        break;
    case 'U':
        if (c2 == u'>')
            SetStyleBit(font, fsUnderline, true);
        else {
            ++Tags.ListLevel;
            Tags.Ordered = false;
            if (LineWidth > 0)
                LineEnded = true;
        }
        break;
    case 'Z':
        Tags.Hidden = true;
        break;
    default:
        break;
    }
}

void THTMLRenderer::CloseTag(const QString& tag, const QString& upper, bool measuring)
{
    (void)tag;
    TFont* font = Canvas->Font();
    const QChar c = upper[2];
    const QChar d = upper.size() > 3 ? upper[3] : QChar();
    const bool drawing = !measuring;
    switch (c.unicode()) {
    case 'A': {
        if (drawing) {
            const bool hovered = Hover && Tags.AnchorNum == HoverHyperLink;
            if (!Hover || hovered) {
                SetStyleBit(font, fsUnderline, false);
                if (HoverColor != clNone)
                    SetBrushColor(Canvas, Tags.AnchorSavedBrush);
                if (HoverFontColor != clNone)
                    font->SetColor(Tags.AnchorSavedColor);
            }
            if (!KeepColors)
                font->SetColor(BaseFont.Color());
        }
        Tags.InAnchor = false;
        if (AnchorHit && HitPass()) {
            HitRect = Rect(AnchorStart.X, AnchorStart.Y, RunRect.Left, LineRect.Bottom);
            HitAnchor = Tags.AnchorNum;
            AnchorHit = false;
        }
        if (Tags.AnchorNum == FocusAnchor + 1 && Tags.FocusOpen) {
            Tags.FocusRect.Right = RunRect.Left;
            Tags.FocusRect.Bottom = RunRect.Bottom - TextVAdjust();
            Tags.FocusRect.Top = Tags.FocusRect.Bottom - GhHeight();
            TRect r = Tags.FocusRect;
            InflateRect(r, 1, 0);
            if (TextLayer(measuring))
                Canvas->DrawFocusRect(r);
            Tags.FocusOpen = false;
        }
        break;
    }
    case 'B':
        if (d == u'>')
            SetStyleBit(font, fsBold, false);
        else
            font->SetColor(BaseFont.Color());
        break;
    case 'E':
        if (drawing)
            Tags.ErrorMark = false;
        break;
    case 'F':
        font->SetName(BaseFont.Name());
        font->SetSize(BaseFont.Size());
        if (!KeepColors && drawing) {
            font->SetColor(BaseFont.Color());
            SetBrushColor(Canvas, Tags.FontSavedBrush);
        }
        break;
    case 'H':
        if (d == u'I') {
            font->SetStyle(Tags.HiSavedStyle);
            if (drawing) {
                font->SetColor(Tags.HiSavedColor);
                SetBrushColor(Canvas, Tags.HiSavedBrush);
            }
        }
        break;
    case 'I':
        SetStyleBit(font, fsItalic, false);
        break;
    case 'L':
        LineEnded = true;
        break;
    case 'O':
        if (upper == QLatin1String("</O>") || Tags.ListLevel == 0)
            Tags.CarriedOffset = 0;
        else {
            // In every pass: the items after it are measured as they are drawn.
            --Tags.ListLevel;
            Tags.Ordered = false;
        }
        break;
    case 'P':
        LineEnded = true;
        LineClosesParagraph = true;
        // It ends the innermost coloured paragraph still open, whose brush comes back; a P
        // without a colour saved nothing, and the brush around it stays as it is.
        if (Tags.Paragraphs) {
            const std::shared_ptr<const TOpenParagraph> closed = Tags.Paragraphs;
            Tags.Paragraphs = closed->Outer;
            Tags.ParaBackground = closed->Background;
            SetBrushColor(Canvas, closed->Brush);
        } else if (drawing)
            Tags.ParaBackground = false;
        break;
    case 'R':
        Tags.Rotated = false;
        SetRotation(false, 0);
        break;
    case 'S':
        if (d == u'T')
            SetStyleBit(font, upper.size() > 5 && upper[5] == u'O' ? fsBold : fsStrikeOut, false);
        else if (d == u'U') {
            Tags.Sub = false;
            Tags.Sup = false;
        } else if (d == u'P') {
            SetBrushColor(Canvas, Tags.SpanSavedBrush);
            Canvas->Brush()->SetStyle(bsClear);
        } else if (d == u'H')
            Tags.Shadow = false;
        else
            SetStyleBit(font, fsStrikeOut, false);
        break;
    case 'U':
        if (upper == QLatin1String("</U>") || Tags.ListLevel == 0)
            SetStyleBit(font, fsUnderline, false);
        else
            --Tags.ListLevel;
        break;
    case 'Z':
        Tags.Hidden = false;
        break;
    default:
        break;
    }
}

void THTMLRenderer::FontTag(const QString& tag, bool measuring)
{
    TFont* font = Canvas->Font();
    const bool drawing = !measuring;
    const QString attributes = tag.mid(5);
    const QString upper = AsciiUpper(attributes);
    Tags.FontSavedBrush = BrushColorOf(Canvas);
    const QString face = AttrValue(upper, upper, QStringLiteral("FACE"));
    if (!face.isEmpty())
        font->SetName(face);
    if (HasAttr(upper, QStringLiteral("COLOR")) && drawing && !KeepColors) {
        if (!Tags.InAnchor)
            BaseFont.SetColor(font->Color());
        const QString value = AttrValue(upper, upper, QStringLiteral("COLOR"));
        if (!value.isEmpty())
            font->SetColor(HTMLColorValue(value));
    }
    if (HasAttr(upper, QStringLiteral("BGCOLOR")) && drawing && !KeepColors) {
        const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
        SetBrushColor(Canvas, value.isEmpty() ? clNone : HTMLColorValue(value));
    }
    const QString style = AttrValue(upper, upper, QStringLiteral("STYLE"));
    if (HasAttr(upper, QStringLiteral("STYLE"))) {
        const QString key = QStringLiteral("FONT-SIZE:");
        const int pt = int(style.indexOf(QLatin1String("PT")));
        if (style.startsWith(key) && pt >= 0)
            font->SetSize(ClampPixels(StrToIntQuiet(style.mid(key.size(), pt - key.size()))));
    } else if (HasAttr(upper, QStringLiteral("SIZE"))) {
        const int n = StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("SIZE")));
        static const int add[] = {1, 2, 4, 6, 8};
        if (n >= 1 && n <= 5)
            font->SetSize(BaseFont.Size() + add[n - 1]);
        else if (!FormScaled)
            font->SetHeight(-RoundEven(double(n) * 96.0 / 72.0));
        else if (DPIScale != -1.0f)
            font->SetHeight(-RoundEven(n * double(DPIScale) * 96.0 / 72.0));
        else
            font->SetHeight(-RoundEven(double(n) * GetDeviceCaps(Canvas->Handle(), LOGPIXELSX) / 72.0));
    }
}

void THTMLRenderer::ParagraphTag(const QString& upper, bool measuring)
{
    const bool drawing = !measuring;
    if (upper.size() < 2 || !upper.endsWith(u'>'))
        return;
    const QString align = AttrValue(upper, upper, QStringLiteral("ALIGN"));
    if (align.contains(QLatin1String("RIGHT")))
        Tags.Align = alRightAlign;
    if (align.contains(QLatin1String("LEFT")))
        Tags.Align = alLeftAlign;
    if (align.contains(QLatin1String("CENTER")))
        Tags.Align = alCenterAlign;
    if (HasAttr(upper, QStringLiteral("INDENT")))
        Tags.ParaIndent = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("INDENT"))));
    if (HasAttr(upper, QStringLiteral("LINE-HEIGHT"))) {
        const double factor = StrToFloatQuiet(AttrValue(upper, upper, QStringLiteral("LINE-HEIGHT")));
        // 0 means 1.0; so does a factor no line can have (negative, or not a number).
        Tags.LineHeightFactor = factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
    }
    const QString floatValue = AttrValue(upper, upper, QStringLiteral("FLOAT"));
    if (floatValue == QLatin1String("LEFT") || floatValue == QLatin1String("RIGHT")) {
        Tags.ParaFloat = true;
        Tags.ParaFloatPos = Point(LineRect.Left, LineRect.Top);
    }
    if (HasAttr(upper, QStringLiteral("BGCOLOR")) && !KeepColors && drawing) {
        const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
        const TColor color = value.isEmpty() ? clNone : HTMLColorValue(value);
        // A paragraph that starts in the middle of a line is filled from where it starts: the
        // line's text before it is already painted and stays visible.
        // A right-aligned line's last blank may lie past the right edge: nothing is left to fill.
        const int left = RunRect.Left > LineStartLeft || LineHasText ? RunRect.Left : DrawRect.Left;
        const TRect band = Rect(left, LineRect.Top, DrawRect.Right, LineRect.Bottom);
        const bool fill = band.Left < band.Right;
        const bool backgroundBefore = Tags.ParaBackground;
        Tags.ParaBackground = true;
        if (!HasAttr(upper, QStringLiteral("BGCOLORTO"))) {
            // Only a coloured paragraph saves the brush its end tag brings back, one for each
            // such paragraph open: a P inside it saves nothing, so the paragraph's colour ends
            // with the next end tag, and the colour around it comes back.
            Tags.Paragraphs = std::make_shared<const TOpenParagraph>(
                TOpenParagraph{BrushColorOf(Canvas), backgroundBefore, Tags.Paragraphs});
            SetBrushColor(Canvas, color);
            Canvas->Pen()->SetColor(color);
            if (fill && BackgroundsLayer(measuring))
                Canvas->Rectangle(band);
        } else {
            const QString toValue = AttrValue(upper, upper, QStringLiteral("BGCOLORTO"));
            const TColor to = toValue.isEmpty() ? clNone : HTMLColorValue(toValue);
            Canvas->Pen()->SetColor(color);
            if (fill && BackgroundsLayer(measuring))
                DrawSteppedGradient(Canvas, color, to, true,
                                    Rect(band.Left, band.Top, band.Right, band.Bottom + 2), 64, clNone);
            Canvas->Brush()->SetStyle(bsClear);
        }
    }
}

void THTMLRenderer::PaintBodyBackgrounds(QStringView text)
{
    if (CheckOnly || MeasureOnly || KeepColors)
        return;
    // The tags as the line layout cuts them: from a "<" to the first ">" after it.
    const TColor brush = BrushColorOf(Canvas);
    const TColor pen = Canvas->Pen()->Color();
    for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', open + 1)) {
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        const QString tag = text.mid(open, close - open + 1).toString();
        const QString upper = AsciiUpper(tag);
        if (upper.size() >= 3 && upper[1] == u'B' && upper[2] == u'O')
            BodyLayers(tag, upper, blBackground);
        open = close;
    }
    SetBrushColor(Canvas, brush);
    Canvas->Pen()->SetColor(pen);
}

void THTMLRenderer::BodyTag(const QString& tag, const QString& upper, bool measuring)
{
    if (measuring || KeepColors)
        return;
    // The brush in both layers; the pictures at the text with the text.
    if (PaintLayer == plBackgrounds) {
        if (HasAttr(upper, QStringLiteral("BGCOLOR")))
            BodyColor(upper, blAtText);
        return;
    }
    BodyLayers(tag, upper, blAtText);
}

void THTMLRenderer::BodyLayers(const QString& tag, const QString& upper, TBodyLayer layer)
{
    // The colour goes first so that it does not cover the pictures. Picture sources keep the
    // letter case they were written in: file names are case-sensitive here.
    if (HasAttr(upper, QStringLiteral("BGCOLOR")))
        BodyColor(upper, layer);
    const QString background = AttrValue(upper, tag, QStringLiteral("BACKGROUND"));
    if (!background.isEmpty())
        BodyPicture(background, bcTopLeft, layer);
    const QString topLeft = AttrValue(upper, tag, QStringLiteral("BGTOPLEFT"));
    if (!topLeft.isEmpty())
        BodyPicture(topLeft, bcTopLeft, layer);
    const QString topRight = AttrValue(upper, tag, QStringLiteral("BGTOPRIGHT"));
    if (!topRight.isEmpty())
        BodyPicture(topRight, bcTopRight, layer);
}

void THTMLRenderer::BodyPicture(const QString& src, TBodyCorner corner, TBodyLayer layer)
{
    if (layer == blBackground) {
        TiledBodyPicture(src, corner);
        return;
    }
    const QString srcUpper = AsciiUpper(src);
    const int top = LineRect.Top;
    if (srcUpper.contains(QLatin1String("IDX:")) && Images) {
        const int index = StrToIntQuiet(src.mid(4));
        if (index >= 0 && index < Images->Count()) {
            const int width = ScaleImages ? RoundEven(Images->Width() * ImageScale) : Images->Width();
            const int height = ScaleImages ? RoundEven(Images->Height() * ImageScale) : Images->Height();
            const int x = corner == bcTopRight ? LineRect.Right - width : RunRect.Left;
            if (!ScaleImages)
                Images->Draw(Canvas, x, top, index, true);
            else {
                TBitmap bitmap;
                Images->GetBitmap(index, &bitmap);
                Canvas->StretchDraw(Rect(x, top, x + width, top + height), &bitmap);
            }
        }
    }
    const bool smallShell = srcUpper.contains(QLatin1String("SSYS:"));
    if (smallShell || srcUpper.contains(QLatin1String("LSYS:"))) {
        TSize size{};
        if (corner == bcTopLeft)
            DrawShellIcon(Canvas, RunRect.Left, top, size, ImageScale, ScaleImages, true, !smallShell, src.mid(5));
        else if (Images)
            DrawShellIcon(Canvas, LineRect.Right - Images->Width(), top, size, ImageScale, ScaleImages, true,
                          !smallShell, src.mid(5));
    }
}

void THTMLRenderer::TiledBodyPicture(const QString& src, TBodyCorner corner)
{
    TGraphic* picture = SourcePicture(src);
    if (!picture || picture->Empty() || picture->Width() <= 0 || picture->Height() <= 0)
        return;
    const int width = picture->Width(), height = picture->Height();
    // Tiled from the rectangle's top-left corner, or stacked down its right edge, inside the
    // rectangle only; the clip in force before comes back afterwards.
    HDC dc = Canvas->Handle();
    HRGN previous = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, previous) == 1;
    IntersectClipRect(dc, DrawRect.Left, DrawRect.Top, DrawRect.Right, DrawRect.Bottom);
    // Only the tiles that meet what shows (the clip, now within the rectangle), placed in 64
    // bits: a far or huge rectangle costs no more than the tiles on the target, and no count
    // runs past the int range.
    const TRect visible = Canvas->ClipRect();
    qint64 firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    const bool across = corner == bcTopLeft;
    if (TilesMeeting(DrawRect.Top, DrawRect.Bottom, height, visible.Top, visible.Bottom, firstRow, lastRow)
        && (!across
            || TilesMeeting(DrawRect.Left, DrawRect.Right, width, visible.Left, visible.Right, firstColumn, lastColumn))) {
        for (qint64 row = firstRow; row <= lastRow; ++row) {
            const int y = int(DrawRect.Top + row * height);
            if (!across)
                Canvas->Draw(int(qint64(DrawRect.Right) - width), y, picture);
            else
                for (qint64 column = firstColumn; column <= lastColumn; ++column)
                    Canvas->Draw(int(DrawRect.Left + column * width), y, picture);
        }
    }
    SelectClipRgn(dc, hadClip ? previous : nullptr);
    DeleteObject(previous);
}

TGraphic* THTMLRenderer::SourcePicture(const QString& src)
{
    TGraphic* picture = nullptr;
    if (!src.contains(u':') && Container)
        picture = Container->FindPicture(src);
    if (src.contains(QLatin1String("://")) && ImageCache) {
        if (!ImageCache->FindPicture(src)) {
            THTMLPicture* added = ImageCache->AddPicture();
            added->SetID(src);
            added->SetAsynch(false);
            added->LoadFromURL(src);
        }
        picture = ImageCache->FindPicture(src);
    }
    return picture;
}

void THTMLRenderer::BodyColor(const QString& upper, TBodyLayer layer)
{
    const QString value = AttrValue(upper, upper, QStringLiteral("BGCOLOR"));
    const TColor color = value.isEmpty() ? clNone : HTMLColorValue(value);
    // At the text the tag only sets the brush the text that follows is drawn on.
    if (layer == blAtText) {
        SetBrushColor(Canvas, HasAttr(upper, QStringLiteral("BGCOLORTO")) ? clNone : color);
        return;
    }
    if (!HasAttr(upper, QStringLiteral("BGCOLORTO"))) {
        SetBrushColor(Canvas, color);
        const TColor pen = Canvas->Pen()->Color();
        Canvas->Pen()->SetColor(color);
        Canvas->Rectangle(DrawRect.Left - 2, DrawRect.Top, DrawRect.Right, DrawRect.Bottom);
        Canvas->Pen()->SetColor(pen);
    } else {
        const QString toValue = AttrValue(upper, upper, QStringLiteral("BGCOLORTO"));
        const TColor to = toValue.isEmpty() ? clNone : HTMLColorValue(toValue);
        QString dir = AttrValue(upper, upper, QStringLiteral("DIR"));
        if (dir.isEmpty())
            dir = QStringLiteral("H");
        Canvas->Pen()->SetColor(color);
        DrawSteppedGradient(Canvas, color, to, dir == QLatin1String("H"), DrawRect, 64, clNone);
        Canvas->Brush()->SetStyle(bsClear);
    }
}

bool THTMLRenderer::ListItemTag(const QString& upper, bool measuring)
{
    TColor bulletColor = clNone;
    QString type;
    if (upper.contains(u'>')) {
        type = AttrValue(upper, upper, QStringLiteral("TYPE"));
        const QString color = AttrValue(upper, upper, QStringLiteral("COLOR"));
        if (!color.isEmpty())
            bulletColor = HTMLColorValue(color);
    }
    if (LISeen) {
        StopLine = true;
        return false;
    }
    LineWidth += IndentUnit * Tags.ListLevel;
    LISeen = true;
    RunRect.Left += IndentUnit * (Tags.ListLevel - 1);
    // An ordered item's number moves its text by the number's width less 12 pixels: the line
    // is measured with that move, so its text fits where it is painted.
    const bool numbered = type.isEmpty() && Tags.Ordered && !Tags.Hidden;
    const QString number = QString::number(Tags.OrdCounter) + QStringLiteral(". ");
    int numberShift = 0;
    if (numbered) {
        TFont* font = Canvas->Font();
        const QString name = font->Name();
        font->SetName(QStringLiteral("Symbol"));
        numberShift = Canvas->TextWidth(number) - 12;
        font->SetName(name);
        if (!SecondPass)
            LineWidth += numberShift;
    }
    if (TextLayer(measuring) && !Tags.Hidden) {
        const int x = RunRect.Left;
        const int top = RunRect.Top;
        if (type == QLatin1String("SQUARE") || type == QLatin1String("CIRCLE")) {
            const TColor brush = BrushColorOf(Canvas);
            Canvas->Pen()->SetColor(bulletColor);
            SetBrushColor(Canvas, bulletColor);
            if (type == QLatin1String("SQUARE"))
                Canvas->Rectangle(x, top + 2, x + 8, top + 10);
            else
                Canvas->Ellipse(x, top + 2, x + 8, top + 10);
            SetBrushColor(Canvas, brush);
        }
        if (!type.isEmpty())
            Canvas->Brush()->SetStyle(bsClear);
        else {
            TFont* font = Canvas->Font();
            const TColor color = font->Color();
            const QString name = font->Name();
            if (bulletColor != clNone)
                font->SetColor(bulletColor);
            font->SetName(QStringLiteral("Symbol"));
            if (Tags.Ordered) {
                TRect r = RunRect;
                DrawText(Canvas->Handle(), number, -1, &r, 0);
                ++Tags.OrdCounter;
            } else {
                TRect r = RunRect;
                DrawText(Canvas->Handle(), Tags.ListLevel % 2 == 1 ? QString(QChar(0xB7)) : QStringLiteral("o"), -1, &r, 0);
            }
            font->SetName(name);
            font->SetColor(color);
        }
    }
    RunRect.Left += IndentUnit + numberShift;
    return true;
}

bool THTMLRenderer::ImageTag(const QString& tag, const QString& upper, bool measuring)
{
    const QString src = AttrValue(upper, tag, QStringLiteral("SRC"));
    const QString srcUpper = AsciiUpper(src);
    const int askedWidth = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("WIDTH"))));
    const int askedHeight = ClampPixels(StrToIntQuiet(AttrValue(upper, upper, QStringLiteral("HEIGHT"))));
    const QString align = AttrValue(upper, upper, QStringLiteral("ALIGN"));
    const QString floatValue = AttrValue(upper, upper, QStringLiteral("FLOAT"));
    ++Tags.PictureCounter;
    int x = RunRect.Left;
    const int top = LineRect.Top;
    // A picture floating left beside one that floats left already is placed after it.
    if (floatValue == QLatin1String("LEFT"))
        x = ClampPixels(0LL + DrawRect.Left + LineFloatLeft);
    // A picture after a run cut at the line's right edge, or after a run not drawn for starting
    // at that edge, lies past it: it is neither drawn nor hit. An offset may move the pictures
    // after such a run back into the line.
    const auto shown = [&] { return !LineCut && x < EdgeRunLeft; };
    bool drawn = TextLayer(measuring) && shown();
    const int th = GhHeight();
    int layoutWidth = 0, layoutHeight = 0, drawWidth = 0, drawHeight = 0;
    // How far below the line's top a picture lower than the text is drawn, aligned with the text.
    int pictureOffset = 0;

    // 1. Image list.
    if (srcUpper.contains(QLatin1String("IDX:"))) {
        const int index = StrToIntQuiet(src.mid(4));
        if (Images && index >= 0 && index < Images->Count()) {
            layoutWidth = drawWidth = Images->Width();
            layoutHeight = drawHeight = Images->Height();
            int offset = 0;
            if (Images->Height() < th) {
                if (align == QLatin1String("MIDDLE"))
                    offset = (th - Images->Height()) / 2;
                else if (align != QLatin1String("TOP"))
                    offset = th - Images->Height();
            }
            if (!ScaleImages)
                pictureOffset = offset;
            if (drawn) {
                if (!ScaleImages)
                    Images->Draw(Canvas, x, top + offset, index, true);
                else {
                    TBitmap bitmap;
                    Images->GetBitmap(index, &bitmap);
                    Canvas->StretchDraw(Rect(x, top, x + RoundEven(Images->Width() * ImageScale),
                                             top + RoundEven(Images->Height() * ImageScale)),
                                        &bitmap);
                }
            }
        }
    }
    // 2. Shell icons.
    const bool smallShell = srcUpper.contains(QLatin1String("SSYS:"));
    if (smallShell || srcUpper.contains(QLatin1String("LSYS:"))) {
        TSize size{};
        DrawShellIcon(Canvas, x, top, size, ImageScale, ScaleImages, drawn, !smallShell, src.mid(5));
        layoutWidth = drawWidth = size.cx;
        layoutHeight = drawHeight = size.cy;
    }
    // 3. and 4. Container and URL pictures.
    TGraphic* picture = SourcePicture(src);
    if (picture && !picture->Empty() && picture->Width() > 0 && picture->Height() > 0) {
        auto* html = dynamic_cast<THTMLPicture*>(picture);
        const int pw = picture->Width(), ph = picture->Height();
        if (askedWidth > 0 && askedHeight > 0) {
            drawWidth = askedWidth;
            drawHeight = askedHeight;
        } else if (askedWidth > 0) {
            drawWidth = askedWidth;
            drawHeight = RoundEven(double(ph) * askedWidth / pw);
        } else if (askedHeight > 0) {
            drawWidth = RoundEven(double(pw) * askedHeight / ph);
            drawHeight = askedHeight;
        } else {
            drawWidth = pw;
            drawHeight = ph;
        }
        if (floatValue == QLatin1String("RIGHT")) {
            x = LineRect.Right - drawWidth;
            drawn = TextLayer(measuring) && shown();
        }
        const bool stretched = askedWidth > 0 || askedHeight > 0;
        if (!stretched && ph < th)
            pictureOffset =
                align == QLatin1String("MIDDLE") ? (th - ph) / 2 : align == QLatin1String("TOP") ? 0 : th - ph;
        if (drawn) {
            if (stretched) {
                if (html)
                    html->SetStretch(true);
                Canvas->StretchDraw(Rect(x, top, x + drawWidth, top + drawHeight), picture);
            } else {
                const int offset = pictureOffset;
                if (html && html->FrameCount() > 1) {
                    const TColor pen = Canvas->Pen()->Color();
                    const TColor brush = BrushColorOf(Canvas);
                    Canvas->Pen()->SetColor(Background);
                    SetBrushColor(Canvas, Background);
                    Canvas->Rectangle(x, top, x + html->MaxWidth(), top + html->MaxHeight());
                    Canvas->Pen()->SetColor(pen);
                    SetBrushColor(Canvas, brush);
                }
                if (html)
                    Canvas->Draw(x + html->FrameXPos(), top + html->FrameYPos() + offset, picture);
                else
                    Canvas->Draw(x, top + offset, picture);
            }
        }
        if (askedWidth > 0 || askedHeight > 0) {
            if (DPIScale > 0) {
                layoutWidth = RoundEven(double(DPIScale) * drawWidth);
                layoutHeight = RoundEven(double(DPIScale) * drawHeight);
            } else {
                layoutWidth = MulDiv(drawWidth, GetDeviceCaps(Canvas->Handle(), LOGPIXELSX), 96);
                layoutHeight = MulDiv(drawHeight, GetDeviceCaps(Canvas->Handle(), LOGPIXELSY), 96);
            }
        } else if (html) {
            layoutWidth = html->MaxWidth();
            layoutHeight = html->MaxHeight();
        } else {
            layoutWidth = pw;
            layoutHeight = ph;
        }
    }

    // Hit test on a picture inside an anchor, where the picture is painted.
    if (HitPass() && shown() && x < XPos && XPos < x + layoutWidth && top < YPos && YPos < top + layoutHeight &&
        Tags.InAnchor && !Tags.HRef.isEmpty()) {
        HitPicture = true;
        AnchorHref = Tags.HRef;
        if (!Title.isEmpty())
            AnchorTitle = Title;
    }
    // Fit: a picture that does not fit in the rest of the line goes to the next one.
    const int room = LineRoom();
    // A floating picture goes to the next line when the line's text already lies where it
    // would be painted: at the left edge, or under its place at the right.
    const bool floatsOverText = LineWidth > 0 && layoutWidth > 0 &&
        (floatValue == QLatin1String("LEFT") ||
         (floatValue == QLatin1String("RIGHT") && room < LineWidth + layoutWidth + 2));
    if (!SecondPass && (floatsOverText || (!GlueNext && room < LineWidth + layoutWidth && layoutWidth < room))) {
        StopLine = true;
        --Tags.PictureCounter;
        return false;
    }
    NoteFit(ClampPixels(0LL + LineWidth + layoutWidth));
    LineWidth += layoutWidth + 2;
    RunRect.Left += layoutWidth + 2;
    if (layoutWidth > 0) {
        LineHoldsItem = true;
        GlueNext = false;
    }
    // The line holds the picture where it is drawn: one lower than the text is drawn down to the
    // text's foot (or its middle), and a line that holds no text is as high as that.
    const int band = layoutHeight > 0 ? ClampPixels(0LL + pictureOffset + layoutHeight) : 0;
    if (band > LineHeight)
        LineHeight = band;
    // Text placement next to the picture.
    if (align.startsWith(QLatin1String("TOP")))
        VAdjust = LineHeight > th ? LineHeight - th : 0;
    else if (align.startsWith(QLatin1String("MIDDLE")))
        VAdjust = LineHeight > th ? (LineHeight - th) / 2 : 0;
    const bool wraps = HasAttr(upper, QStringLiteral("WRAP"));
    if (wraps) {
        LineHeight = th;
        VAdjust = 0;
    }
    // The second pass sets the line height back also when it hit-tests, so that the lines
    // are found where they are painted; its text stands at the bottom of the band the line
    // takes beside the picture. The float's bottom is kept in the rectangle's coordinates, as
    // the lines' tops it is compared with.
    if (floatValue == QLatin1String("LEFT")) {
        VAdjust = SecondPass ? 0 : LineHeight - th;
        Tags.FloatLeftWidth = ClampPixels(0LL + x - DrawRect.Left + drawWidth + 2);
        Tags.FloatBottom = std::max(Tags.FloatBottom, GrowPixels(top, drawHeight));
        LineFloats = true;
        if (SecondPass)
            LineHeight = th;
    } else if (floatValue == QLatin1String("RIGHT")) {
        VAdjust = SecondPass || LineHeight <= th ? 0 : LineHeight - th;
        Tags.FloatRightWidth = ClampPixels(0LL + DrawRect.Right - x + 2);
        Tags.FloatBottom = std::max(Tags.FloatBottom, GrowPixels(top, drawHeight));
        LineFloats = true;
        if (SecondPass)
            LineHeight = th;
        // Nothing more fits on the line: it is as wide as the area. Runs that stay on it
        // without word wrap end before the picture.
        LineWidth = ClampPixels(0LL + DrawRect.Right - DrawRect.Left);
        LineRect.Right = std::min(LineRect.Right, x - 2);
        RunRect.Right = std::min(RunRect.Right, LineRect.Right);
    } else if (!wraps && band > FloatLineHeight)
        FloatLineHeight = band;
    return true;
}

} // namespace HTMLRendering
