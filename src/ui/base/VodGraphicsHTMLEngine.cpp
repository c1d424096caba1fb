#include "ui/base/VodGraphicsHTMLEngine.h"

#include "ui/base/VodUtils.h"

void RenderMarkupTextCall(TVodGraphics* AGraphics, TVodMarkupTextCall& ACall)
{
    const QString text = TVodUtils::HTMLStrip(ACall.Text);
    const TRectF r = AGraphics->Context()->CalculateText(text, ACall.Rect, ACall.WordWrap);
    ACall.Width = r.Width();
    ACall.Height = r.Height();
    ACall.LineCount = 1;
    if (!ACall.MeasureOnly && !ACall.TestAnchor)
        AGraphics->Context()->DrawText(text, ACall.Rect, ACall.WordWrap, gtaLeading, gtaLeading, gttNone, 0);
}

QString HighlightMarkupText(const QString& AText, const QString&, const QString&, bool) { return AText; }
