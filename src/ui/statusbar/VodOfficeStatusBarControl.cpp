// The Office status bar control and its panels.
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "platform/os/Shell.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

constexpr unsigned kTimerID = 111;

// Only web and mail addresses go to the shell: anything else (file:, javascript:, custom
// schemes) is the application's business.
bool IsShellAddress(const QString& address)
{
    const QString a = address.trimmed().toLower();
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://")) ||
           a.startsWith(QLatin1String("mailto:"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TVodOfficeStatusPanel
// ---------------------------------------------------------------------------------------

TVodOfficeStatusPanel::TVodOfficeStatusPanel(TCollection* collection)
    : TCollectionItem(nullptr), FProgress(std::make_unique<TProgressStyle>())
{
    FProgress->OnRepaint = [this] {
        if (TVodOfficeStatusBar* bar = Bar())
            bar->InvalidatePanel(Index());
    };
    SetCollection(collection);
}

TVodOfficeStatusPanel::~TVodOfficeStatusPanel() = default;

TVodOfficeStatusBar* TVodOfficeStatusPanel::Bar() const
{
    auto* panels = dynamic_cast<TVodOfficeStatusPanels*>(Collection());
    return panels ? panels->StatusBar() : nullptr;
}

void TVodOfficeStatusPanel::Changed(bool allItems)
{
    if (TVodOfficeStatusBar* bar = Bar()) {
        if (allItems)
            bar->PanelsChanged();
        else
            bar->UpdatePanel(Index());
    }
}

void TVodOfficeStatusPanel::SetText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    if (TVodOfficeStatusBar* bar = Bar()) {
        bar->Invalidate();
        if (FAutoSize)
            bar->AutoSizePanels();
    }
}

void TVodOfficeStatusPanel::SetStyle(TVodOfficeStatusPanelStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetWidth(int value)
{
    if (FWidth == value)
        return;
    FWidth = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetAppearanceStyle(TPanelAppearanceStyle value)
{
    if (FAppearanceStyle == value)
        return;
    FAppearanceStyle = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetButton(bool value)
{
    if (FButton == value)
        return;
    FButton = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetHTMLOffsetX(int value)
{
    FHTMLOffsetX = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetHTMLOffsetY(int value)
{
    FHTMLOffsetY = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetVAlignment(TVerticalPanelAlignment value)
{
    if (FVAlignment == value)
        return;
    FVAlignment = value;
    Changed(true);
}

void TVodOfficeStatusPanel::SetProgress(const TProgressStyle* value)
{
    FProgress->Assign(value);
    Changed(true);
}

void TVodOfficeStatusPanel::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (value)
        if (TVodOfficeStatusBar* bar = Bar())
            bar->AutoSizePanels();
}

void TVodOfficeStatusPanel::StepIt()
{
    if (FProgress->Position() < FProgress->Max())
        FProgress->SetPosition(FProgress->Position() + 1);
}

TRect TVodOfficeStatusPanel::Rect() const
{
    TVodOfficeStatusBar* bar = Bar();
    return bar ? bar->GetPanelRect(Index()) : TRect{-1, -1, -1, -1};
}

QString TVodOfficeStatusPanel::DisplayName() const
{
    return FText.isEmpty() ? TCollectionItem::DisplayName() : FText;
}

void TVodOfficeStatusPanel::Assign(const TPersistent* source)
{
    const auto* o = dynamic_cast<const TVodOfficeStatusPanel*>(source);
    if (!o) {
        TCollectionItem::Assign(source);
        return;
    }
    SetText(o->FText);
    SetWidth(o->FWidth);
    SetAlignment(o->FAlignment);
    SetStyle(o->FStyle);
    SetProgress(o->FProgress.get());
    SetAppearanceStyle(o->FAppearanceStyle);
    SetAutoSize(o->FAutoSize);
    SetMinWidth(o->FMinWidth);
    SetVAlignment(o->FVAlignment);
    SetPanelTag(o->FTag);
}

TVodOfficeStatusPanels::TVodOfficeStatusPanels(TVodOfficeStatusBar* bar)
    : TCollection(bar, QStringLiteral("TVodOfficeStatusPanel"),
                  [](TCollection* c) { return new TVodOfficeStatusPanel(c); }),
      FStatusBar(bar)
{
}

// ---------------------------------------------------------------------------------------
// TVodOfficeStatusBar
// ---------------------------------------------------------------------------------------

TVodOfficeStatusBar::TVodOfficeStatusBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csAcceptsControls);
    FInternalOfficeStatusBarStyler = new TCustomVodOfficeStatusBarStyler(this);
    FInternalOfficeStatusBarStyler->SetName(QStringLiteral("InternalStyler"));
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    SetColor(clBtnFace);
    SetHeight(19);
    SetAlign(alBottom);
    FPanels = std::make_unique<TVodOfficeStatusPanels>(this);
    SetParentFont(false);
    ShellOpener = [](const QString& address) { return ShellOpen(address); };
    SetTimer(kTimerID, 100);
    if (IsDesigning() && !(owner && owner->IsLoading()))
        SetUIStyle(FindFormStyle(owner, tsOffice2019White));
}

TVodOfficeStatusBar::~TVodOfficeStatusBar()
{
    KillTimer(kTimerID);
    FPanels.reset();
    if (FOfficeStatusBarStyler) {
        try {
            FOfficeStatusBarStyler->RemoveControl(this);
        } catch (...) {
        }
    }
    FInternalOfficeStatusBarStyler->RemoveControl(this);
    DestroyComponents();
}

void TVodOfficeStatusBar::SetSimplePanel(bool value)
{
    if (FSimplePanel == value)
        return;
    FSimplePanel = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetSimpleText(const QString& value)
{
    if (FSimpleText == value)
        return;
    FSimpleText = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetShowSplitter(bool value)
{
    if (FShowSplitter == value)
        return;
    FShowSplitter = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetSizeGrip(bool value)
{
    if (FSizeGrip == value)
        return;
    FSizeGrip = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetStretchPanel(int value)
{
    if (value < -1 || value >= PanelCount())
        return;
    FStretchPanel = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetAntiAlias(TAntiAlias value)
{
    FAntiAlias = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetStyler(TCustomVodOfficeStatusBarStyler* value)
{
    if (value == FOfficeStatusBarStyler && value)
        return;
    if (FOfficeStatusBarStyler)
        FOfficeStatusBarStyler->RemoveControl(this);
    else
        FInternalOfficeStatusBarStyler->RemoveControl(this);
    FOfficeStatusBarStyler = value;
    if (value)
        value->FreeNotification(this);
    FCurrentOfficeStatusBarStyler = value ? value : FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    Invalidate();
}

void TVodOfficeStatusBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove || IsDestroying() || component != FOfficeStatusBarStyler || !component)
        return;
    FOfficeStatusBarStyler = nullptr;
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    SetComponentStyle(FVodStyle);
    Invalidate();
}

void TVodOfficeStatusBar::RemoveStyler() { SetStyler(nullptr); }

void TVodOfficeStatusBar::SetUIStyle(TVodStyle value)
{
    FVodStyle = value;
    SetComponentStyle(value);
}

void TVodOfficeStatusBar::SetComponentStyle(TVodStyle AStyle)
{
    SetComponentStyleAndAppColor(AStyle, clNone);
}

void TVodOfficeStatusBar::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor)
{
    if (FOfficeStatusBarStyler)
        return;
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    TVodOfficeStatusBarOfficeStyler temporary(nullptr);
    temporary.SetComponentStyleAndAppColor(AStyle, AppColor);
    FInternalOfficeStatusBarStyler->Assign(&temporary);
    Invalidate();
}

float TVodOfficeStatusBar::DpiFactor() const
{
    return ControlDPIScale(const_cast<TVodOfficeStatusBar*>(this), Canvas());
}

int TVodOfficeStatusBar::FixedPanelsWidth(float f) const
{
    int o = 0;
    for (int i = 0; i < PanelCount(); ++i)
        if (i != FStretchPanel)
            o += int(Round(f * FPanels->GetItem(i)->Width()));
    return o;
}

TRect TVodOfficeStatusBar::GetPanelRect(int index) const
{
    if (index < 0 || index >= PanelCount())
        return TRect{-1, -1, -1, -1};
    const float f = DpiFactor();
    const int o = FixedPanelsWidth(f);
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        const int left = x;
        int right;
        if (i == FStretchPanel)
            right = std::max(Width() - o + x, x);
        else if (i == PanelCount() - 1)
            right = std::max(Width() - 1, x);
        else
            right = x + int(Round(f * FPanels->GetItem(i)->Width()));
        x = right;
        if (i == index)
            return TRect{left, 1, right, Height() - 1};
    }
    return TRect{-1, -1, -1, -1};
}

int TVodOfficeStatusBar::GetPanel(int x) const
{
    for (int i = 0; i < PanelCount(); ++i) {
        const TRect r = GetPanelRect(i);
        if (x >= r.Left && x <= r.Right)
            return i;
    }
    return -1;
}

void TVodOfficeStatusBar::UpdatePanel(int /*index*/) { Invalidate(); }

void TVodOfficeStatusBar::InvalidatePanel(int /*index*/) { Invalidate(); }

void TVodOfficeStatusBar::PanelsChanged() { Invalidate(); }

bool TVodOfficeStatusBar::CanShowSizeGrip() const
{
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    if (!form)
        return false;
    for (int i = 0; i < form->ControlCount(); ++i)
        if (form->Controls(i)->ClassName() == QLatin1String("TVodToolBarPager"))
            return true;
    return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

bool TVodOfficeStatusBar::IsSizeGripVisible() const
{
    if (!FSizeGrip || !CanShowSizeGrip())
        return false;
    auto* form = static_cast<TCustomForm*>(Parent());
    return form->WindowState() != wsMaximized;
}

void TVodOfficeStatusBar::Loaded()
{
    TCustomControl::Loaded();
    FOldCursor = Cursor();
    if (Height() % 2 == 0)
        SetHeight(Height() + 1);
    UpdateTimedPanels();
    AutoSizePanels();
}

void TVodOfficeStatusBar::WMTimer(unsigned /*id*/)
{
    UpdateTimedPanels();
    ++FTimerCount;
    if (FTimerCount > 10)
        FTimerCount = 0;
}

void TVodOfficeStatusBar::UpdateTimedPanels()
{
    if (IsDestroying())
        return;
    for (int i = 0; i < PanelCount(); ++i) {
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        if (p->Style() == psHTML && p->Text().toUpper().contains(QLatin1String("<BLINK")) &&
            (FTimerCount == 5 || FTimerCount == 10)) {
            const QString saved = p->Text();
            p->SetText(QString());
            p->SetText(saved);
        }
    }
}

void TVodOfficeStatusBar::AutoSizePanels()
{
    Canvas()->SetFont(Font());
    for (int i = 0; i < PanelCount(); ++i) {
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        if (!p->AutoSize() || p->Style() != psHTML)
            continue;
        QString href, plain, title;
        int xs = 0, ys = 0, count = 0, hit = 0;
        TRect hr;
        DrawHTMLText(Canvas(), p->Text(), TRect{0, 0, 1000, 100}, nullptr, 0, 0, -1, -1, 1, true, false, false,
                     false, FTimerCount > 5, false, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080,
                     href, plain, title, xs, ys, count, hit, hr, nullptr, nullptr, 0, bdLeftToRight, clHighlight,
                     clHighlightText, 0, -1.0f);
        p->SetWidth(std::max(p->MinWidth(), xs + 10));
    }
}

void TVodOfficeStatusBar::Paint()
{
    PaintPanels();
    if (IsSizeGripVisible())
        DrawSizeGrip(Width() - 3 - 15, Height() - 1);
    TCanvas* c = Canvas();
    const TColor border = FCurrentOfficeStatusBarStyler->BorderColor();
    if (!FMetro) {
        c->Pen()->SetColor(border);
        c->MoveTo(0, 0);
        c->LineTo(0, Height() - 1);
        c->LineTo(Width() - 1, Height() - 1);
        c->LineTo(Width() - 1, 0);
        c->Pen()->SetColor(MixPanelColors(border, 0xFFFFFF, 80));
        c->MoveTo(0, 0);
        c->LineTo(Width(), 0);
    }
    if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone) {
        c->Pen()->SetColor(FOfficeStatusBarStyler->BorderColor());
        c->MoveTo(0, 0);
        c->LineTo(Width(), 0);
    }
}

void TVodOfficeStatusBar::PaintPanels()
{
    if (FSimplePanel) {
        DrawSimpleText();
        return;
    }
    const float f = DpiFactor();
    const int o = FixedPanelsWidth(f);
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        TRect r{x, 0, 0, Height() - 1};
        if (i == FStretchPanel) {
            r.Right = std::max(Width() - o + x, x);
            x += r.Right - r.Left;
        } else if (i == PanelCount() - 1 && FStretchPanel == -1) {
            r.Right = std::max(Width(), x);
            x = r.Right;
        } else {
            r.Right = x + int(Round(f * FPanels->GetItem(i)->Width()));
            x = r.Right;
        }
        if (r.Left == 0)
            r.Left = 1;
        if (r.Right == Width() - 1)
            r.Right = Width() - 2;
        DrawPanel(FPanels->GetItem(i), r);
    }
}

void TVodOfficeStatusBar::DrawSimpleText()
{
    TCanvas* c = Canvas();
    const TVistaBackground* light = FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    DrawVistaGradient(c, TRect{0, 0, Width(), Height()}, light->Color(), light->ColorTo(), light->ColorMirror(),
                      light->ColorMirrorTo(), clNone);
    c->Font()->SetColor(light->TextColor());
    c->Brush()->SetStyle(bsClear);
    QString href, plain, title;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    DrawHTMLText(c, FSimpleText, TRect{2, 2, Width() - 1, Height() - 1}, nullptr, 0, 0, -1, -1, 1, false, false,
                 false, false, FTimerCount > 5, FURLStyle == usNone, false, FFormScaled, 1.0, FURLColor, clNone,
                 clNone, 0x808080, href, plain, title, xs, ys, count, hit, hr, nullptr, nullptr, 0, bdLeftToRight,
                 clHighlight, clHighlightText, 0, -1.0f);
}

void TVodOfficeStatusBar::DrawSizeGrip(int L, int B)
{
    TCanvas* c = Canvas();
    auto dot = [c](int x1, int y1, int x2, int y2, TColor color) {
        c->Pen()->SetColor(color);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(color);
        c->Rectangle(x1, y2, x2, y1);
    };
    static const int offsets[6][2] = {{5, 2}, {9, 2}, {13, 2}, {13, 6}, {13, 10}, {9, 6}};
    if (!FMetro) {
        const TColor light = MixPanelColors(FCurrentOfficeStatusBarStyler->PanelAppearanceDark()->Color(), 0xFFFFFF, 50);
        for (const auto& d : offsets)
            dot(L + d[0], B - d[1], L + d[0] + 2, B - d[1] - 2, light);
    }
    for (const auto& d : offsets)
        dot(L + d[0] - 1, B - d[1] - 1, L + d[0] + 1, B - d[1] - 3, FCurrentOfficeStatusBarStyler->BorderColor());
}

void TVodOfficeStatusBar::DrawPanelBackground(TVodOfficeStatusPanel* panel, const TRect& q)
{
    const TVistaBackground* a = panel->AppearanceStyle() == psDark
                                    ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                    : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    const int index = panel->Index();
    const bool down = panel->Button() && index == FDownPanelIndex;
    const bool hot = panel->Button() && index == FHotPanelIndex;
    TRect g = q;
    if (index > 0 && FShowSplitter)
        g.Left += 2;
    if (down)
        DrawVistaGradient(Canvas(), g, a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(),
                          a->ColorMirrorDownTo(), a->BorderColorDown());
    else if (hot)
        DrawVistaGradient(Canvas(), g, a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(),
                          a->BorderColorHot());
    else
        DrawVistaGradient(Canvas(), g, a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(),
                          a->BorderColor());
    if (index > 0 && FShowSplitter && !FMetro) {
        const TColor c = a->ColorTo();
        const int L = q.Left, M = q.Top + (q.Bottom - q.Top) / 2;
        const TColor k1 = MixPanelColors(c, 0xFFFFFF, 70), k2 = MixPanelColors(c, 0xFFFFFF, 10),
                     k3 = MixPanelColors(c, 0xFFFFFF, 50);
        DrawBandGradient(Canvas(), k1, c, false, TRect{L, q.Top, L + 1, M + 1}, 40);
        DrawBandGradient(Canvas(), c, k1, false, TRect{L, M, L + 1, q.Bottom}, 40);
        DrawBandGradient(Canvas(), k3, k2, false, TRect{L + 1, q.Top, L + 2, M + 1}, 40);
        DrawBandGradient(Canvas(), k2, k3, false, TRect{L + 1, M, L + 2, q.Bottom}, 40);
    }
    if (FMetro && index > 0) {
        Canvas()->Pen()->SetColor(FCurrentOfficeStatusBarStyler->BorderColor());
        Canvas()->MoveTo(q.Left, q.Top);
        Canvas()->LineTo(q.Left, q.Bottom + 1);
    }
}

void TVodOfficeStatusBar::DrawPanel(TVodOfficeStatusPanel* panel, const TRect& r)
{
    if (r.Left >= r.Right || r.Top >= r.Bottom || !FCurrentOfficeStatusBarStyler || IsDestroying())
        return;
    TRect q = r;
    if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone && !FMetro) {
        q.Top += 1;
        q.Bottom -= 1;
    }
    if (FMetro) {
        q.Left -= 1;
        q.Right += 1;
    }
    DrawPanelBackground(panel, q);
    q.Left += 2;
    q.Right -= 2;
    if (panel->Index() == PanelCount() - 1 && IsSizeGripVisible())
        q.Right -= 15;
    if (q.Left >= q.Right)
        return;
    const TVistaBackground* a = panel->AppearanceStyle() == psDark
                                    ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                    : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    TCanvas* c = Canvas();
    c->SetFont(Font());
    c->Font()->SetStyle(a->TextStyle());
    const int index = panel->Index();
    const TColor stateText = panel->Button() && index == FDownPanelIndex ? a->TextColorDown()
                             : panel->Button() && index == FHotPanelIndex ? a->TextColorHot()
                                                                           : a->TextColor();
    c->Font()->SetColor(stateText);
    c->Brush()->SetStyle(bsClear);
    if (!panel->Enabled())
        c->Font()->SetColor(0x808080);
    const TAlignment A = panel->Alignment();
    QString href, plain, title;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    switch (panel->Style()) {
    case psHTML: {
        TRect t = q;
        t.Left += panel->HTMLOffsetX();
        auto measure = [&] {
            DrawHTMLText(c, panel->Text(), t, nullptr, 0, 0, -1, -1, 1, true, false, false, false, FTimerCount > 5,
                         false, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, href, plain, title, xs,
                         ys, count, hit, hr, nullptr, nullptr, 0, bdLeftToRight, clHighlight, clHighlightText, 0,
                         -1.0f);
        };
        if (A != taLeftJustify) {
            measure();
            if (xs < t.Width()) {
                if (A == taRightJustify)
                    t.Left = t.Right - xs - panel->HTMLOffsetX();
                else
                    t.Left += (t.Width() - xs) / 2;
            }
        }
        measure();
        if (ys < t.Height()) {
            if (panel->VAlignment() == vpaCenter)
                t.Top += (t.Height() - ys) / 2;
            else if (panel->VAlignment() == vpaBottom)
                t.Top = t.Bottom - ys;
        }
        DrawHTMLText(c, panel->Text(), t, nullptr, 0, 0, -1, -1, 1, false, false, false, false, FTimerCount > 5,
                     FURLStyle == usNone, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, href, plain,
                     title, xs, ys, count, hit, hr, nullptr, nullptr, 0, bdLeftToRight, clHighlight, clHighlightText,
                     0, -1.0f);
        break;
    }
    case psProgress: {
        TProgressStyle* p = panel->Progress();
        TGaugeSettings s;
        s.Level0Color = p->Level0Color();
        s.Level0ColorTo = p->Level0ColorTo();
        s.Level1Color = p->Level1Color();
        s.Level1ColorTo = p->Level1ColorTo();
        s.Level2Color = p->Level2Color();
        s.Level2ColorTo = p->Level2ColorTo();
        s.Level3Color = p->Level3Color();
        s.Level3ColorTo = p->Level3ColorTo();
        s.Level1Perc = p->Level1Perc();
        s.Level2Perc = p->Level2Perc();
        s.ShowBorder = p->ShowBorder();
        s.Stacked = p->Stacked();
        s.ShowPercentage = p->ShowPercentage();
        s.CompletionSmooth = p->CompletionSmooth();
        s.ShowGradient = p->ShowGradient();
        s.IsPercent = p->Indication() == piPercentage;
        c->Font()->SetColor(stateText);
        s.Font = c->Font();
        s.Steps = 11;
        s.BackgroundColor = p->BackGround();
        s.BorderColor = p->BorderColor();
        s.Position = p->Position();
        s.Suffix = p->Suffix();
        s.Prefix = p->Prefix();
        s.Text = panel->Text();
        DrawPanelGauge(c, q, ProgressPercent(p->Position(), p->Min(), p->Max()), s);
        break;
    }
    default: {
        UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        if (A == taRightJustify)
            format |= DT_RIGHT;
        else if (A == taCenter)
            format |= DT_CENTER;
        if (panel->VAlignment() == vpaCenter)
            format |= DT_VCENTER;
        else if (panel->VAlignment() == vpaBottom)
            format |= DT_BOTTOM;
        q.Left += 2;
        q.Right -= 2;
        TRect measured;
        DrawPanelText(c, A, format, q, panel->Text(), c->Font(), Enabled(), true, FAntiAlias, true, measured);
        break;
    }
    }
}

void TVodOfficeStatusBar::AnchorAt(int x, int y, QString& address, QString& title)
{
    address.clear();
    title.clear();
    QString text;
    TRect r;
    if (FSimplePanel) {
        text = FSimpleText;
        r = TRect{1, 1, Width() - 1, Height() - 1};
    } else {
        const int i = GetPanel(x);
        if (i < 0)
            return;
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        r = GetPanelRect(i);
        r.Left += p->HTMLOffsetX() + 2;
        r.Top += p->HTMLOffsetY() + 2;
        r.Right -= 2;
        if (i == PanelCount() - 1 && IsSizeGripVisible())
            r.Right -= 15;
        text = p->Text();
        QString h, pl, t;
        int xs = 0, ys = 0, count = 0, hit = 0;
        TRect hr;
        if (p->Alignment() != taLeftJustify) {
            DrawHTMLText(Canvas(), text, r, nullptr, 0, 0, -1, -1, 1, true, false, false, false, false, false, true,
                         FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, h, pl, t, xs, ys, count, hit, hr,
                         nullptr, nullptr, 0, bdLeftToRight, clHighlight, clHighlightText, 0, -1.0f);
            if (xs < r.Width()) {
                if (p->Alignment() == taRightJustify)
                    r.Left = r.Right - xs - p->HTMLOffsetX();
                else
                    r.Left += (r.Width() - xs) / 2;
            }
        }
    }
    QString h, pl, t;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    if (DrawHTMLText(Canvas(), text, r, nullptr, x, y, -1, -1, 1, true, false, false, true, true, false, true,
                     FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, h, pl, t, xs, ys, count, hit, hr, nullptr,
                     nullptr, 0, bdLeftToRight, clHighlight, clHighlightText, 0, -1.0f)) {
        address = h;
        title = t;
    }
}

void TVodOfficeStatusBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    const int i = GetPanel(x);
    if (i < 0) {
        if (FDownPanelIndex >= 0) {
            FDownPanelIndex = -1;
            Invalidate();
        }
    } else if (i != FDownPanelIndex) {
        FDownPanelIndex = -1;
        if (FPanels->GetItem(i)->Button() && y > 0 && y < Height())
            FDownPanelIndex = i;
        Invalidate();
    }
    if (button == mbLeft && OnPanelClick)
        OnPanelClick(this, i);
    if (button == mbRight && OnPanelRightClick)
        OnPanelRightClick(this, i);
    QString address, title;
    AnchorAt(x, y, address, title);
    if (address.isEmpty())
        return;
    if (IsShellAddress(address) && ShellOpener)
        ShellOpener(address);
    else if (OnAnchorClick)
        OnAnchorClick(this, address);
}

void TVodOfficeStatusBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FDownPanelIndex >= 0) {
        FDownPanelIndex = -1;
        Invalidate();
    }
}

void TVodOfficeStatusBar::MouseMove(TShiftState shift, int x, int y)
{
    QString address, title;
    AnchorAt(x, y, address, title);
    const int i = GetPanel(x);
    if (i != FMousePanel)
        FMousePanel = i;
    if (i < 0) {
        if (FHotPanelIndex >= 0) {
            FHotPanelIndex = -1;
            Invalidate();
        }
    } else if (i != FHotPanelIndex) {
        FHotPanelIndex = -1;
        if (FPanels->GetItem(i)->Button() && y > 0 && y < Height())
            FHotPanelIndex = i;
        Invalidate();
    }
    if (!address.isEmpty()) {
        if (Cursor() == crDefault || address != FAnchor) {
            FAnchor = address;
            SetCursor(crHandPoint);
            if (OnAnchorEnter)
                OnAnchorEnter(this, address);
        }
    } else if (Cursor() == crHandPoint && FOldCursor != crHandPoint) {
        SetCursor(crDefault);
        if (OnAnchorExit)
            OnAnchorExit(this, QString());
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TVodOfficeStatusBar::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    FDownPanelIndex = -1;
    FHotPanelIndex = -1;
    Invalidate();
}

void RegisterVodOfficeStatusBar()
{
    RegisterClass<TVodOfficeStatusPanel, TCollectionItem>()
        .Property("Text", &TVodOfficeStatusPanel::Text, &TVodOfficeStatusPanel::SetText)
        .Enum("Style", "TVodOfficeStatusPanelStyle",
              {"psHTML", "psText", "psOwnerDraw", "psTime", "psDate", "psNumLock", "psCapsLock", "psScrollLock",
               "psProgress", "psImage", "psImageList", "psAnimation", "psEllipsText", "psFileEllipsText"},
              &TVodOfficeStatusPanel::Style, &TVodOfficeStatusPanel::SetStyle)
        .Property("Width", &TVodOfficeStatusPanel::Width, &TVodOfficeStatusPanel::SetWidth)
        .Property("MinWidth", &TVodOfficeStatusPanel::MinWidth, &TVodOfficeStatusPanel::SetMinWidth)
        .Property("AutoSize", &TVodOfficeStatusPanel::AutoSize, &TVodOfficeStatusPanel::SetAutoSize)
        .Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
              &TVodOfficeStatusPanel::Alignment, &TVodOfficeStatusPanel::SetAlignment)
        .Enum("VAlignment", "TVerticalPanelAlignment", {"vpaTop", "vpaCenter", "vpaBottom"},
              &TVodOfficeStatusPanel::VAlignment, &TVodOfficeStatusPanel::SetVAlignment)
        .Enum("AppearanceStyle", "TPanelAppearanceStyle", {"psLight", "psDark"},
              &TVodOfficeStatusPanel::AppearanceStyle, &TVodOfficeStatusPanel::SetAppearanceStyle)
        .Property("Button", &TVodOfficeStatusPanel::Button, &TVodOfficeStatusPanel::SetButton)
        .Property("Enabled", &TVodOfficeStatusPanel::Enabled, &TVodOfficeStatusPanel::SetEnabled)
        .Property("HTMLOffsetX", &TVodOfficeStatusPanel::HTMLOffsetX, &TVodOfficeStatusPanel::SetHTMLOffsetX)
        .Property("HTMLOffsetY", &TVodOfficeStatusPanel::HTMLOffsetY, &TVodOfficeStatusPanel::SetHTMLOffsetY)
        .Property("Tag", &TVodOfficeStatusPanel::PanelTag, &TVodOfficeStatusPanel::SetPanelTag);
    RegisterClass<TVodOfficeStatusBar, TCustomControl>()
        .Component()
        .Property("SimplePanel", &TVodOfficeStatusBar::SimplePanel, &TVodOfficeStatusBar::SetSimplePanel)
        .Property("SimpleText", &TVodOfficeStatusBar::SimpleText, &TVodOfficeStatusBar::SetSimpleText)
        .Property("ShowSplitter", &TVodOfficeStatusBar::ShowSplitter, &TVodOfficeStatusBar::SetShowSplitter)
        .Property("SizeGrip", &TVodOfficeStatusBar::SizeGrip, &TVodOfficeStatusBar::SetSizeGrip)
        .Property("StretchPanel", &TVodOfficeStatusBar::StretchPanel, &TVodOfficeStatusBar::SetStretchPanel)
        .Color("URLColor", &TVodOfficeStatusBar::URLColor, &TVodOfficeStatusBar::SetURLColor)
        .Object("Styler", "TCustomVodOfficeStatusBarStyler", &TVodOfficeStatusBar::Styler,
                &TVodOfficeStatusBar::SetStyler)
        .Event("OnPanelClick", "TPanelClick", &TVodOfficeStatusBar::OnPanelClick)
        .Event("OnAnchorClick", "TAnchorClick", &TVodOfficeStatusBar::OnAnchorClick);
}
