// The "styles" scene: a row per toolbar style.
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/Forms.h"
#include "ui/controls/VodGlowButton.h"

namespace {

constexpr int kRowHeight = 40, kNameWidth = 160, kSceneWidth = 860, kMargin = 6;

// One style's row: its name on the left, then the samples.
class TStyleRow : public TCustomControl {
public:
    TStyleRow(TComponent* owner, const QString& style)
        : TCustomControl(owner)
        , FStyle(style)
    {
    }

    void Paint() override
    {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(ClientRect());
        canvas->Font()->SetColor(clBlack);
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(kMargin, (Height() - canvas->TextHeight(FStyle)) / 2, FStyle);
    }

private:
    QString FStyle;
};

} // namespace

QStringList UiDemoStyleNames()
{
    return {QStringLiteral("bsOffice2003Blue"), QStringLiteral("bsOffice2003Silver"),
        QStringLiteral("bsOffice2003Olive"), QStringLiteral("bsOffice2003Classic"), QStringLiteral("bsOffice2007Luna"),
        QStringLiteral("bsOffice2007Obsidian"), QStringLiteral("bsWindowsXP"), QStringLiteral("bsWhidbeyStyle"),
        QStringLiteral("bsCustom"), QStringLiteral("bsOffice2007Silver"), QStringLiteral("bsOfficeXP"),
        QStringLiteral("bsWindowsVista"), QStringLiteral("bsWindows7"), QStringLiteral("bsTerminal"),
        QStringLiteral("bsOffice2010Blue"), QStringLiteral("bsOffice2010Silver"), QStringLiteral("bsOffice2010Black"),
        QStringLiteral("bsWindows8"), QStringLiteral("bsOffice2013White"), QStringLiteral("bsOffice2013LightGray"),
        QStringLiteral("bsOffice2013Gray"), QStringLiteral("bsWindows10"), QStringLiteral("bsOffice2016White"),
        QStringLiteral("bsOffice2016Gray"), QStringLiteral("bsOffice2016Black"), QStringLiteral("bsOffice2019White"),
        QStringLiteral("bsOffice2019Gray"), QStringLiteral("bsOffice2019Black")};
}

TForm* BuildStylesScene(const TUiDemoSettings& settings)
{
    const QStringList styles = settings.Style.isEmpty() ? UiDemoStyleNames() : QStringList{settings.Style};
    auto* form = new TForm(nullptr);
    form->SetName(QStringLiteral("StylesScene"));
    form->SetCaption(QStringLiteral("Toolbar styles"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? QSize(kSceneWidth, int(styles.size()) * kRowHeight) : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());
    int top = 0;
    for (const QString& style : styles) {
        auto* row = new TStyleRow(form, style);
        row->SetName(QStringLiteral("Row_") + style);
        row->SetParent(form);
        row->SetBounds(0, top, kSceneWidth, kRowHeight);
        int left = kNameWidth;
        for (const QString& caption : {QStringLiteral("Normal"), QStringLiteral("Hot"), QStringLiteral("Down")}) {
            auto* button = new TVodGlowButton(form);
            button->SetName(QStringLiteral("Glow%1_%2").arg(caption, style));
            button->SetParent(row);
            button->SetCaption(caption);
            button->SetBounds(left, kMargin, 72, kRowHeight - 2 * kMargin);
            left += 78;
        }
        top += kRowHeight;
    }
    return form;
}
