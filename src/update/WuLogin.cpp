/*
 * Builds the login dialog in code and hands back what was typed. BuildWuLoginForm creates the
 * form, paints its banner into a bitmap and gives the two buttons their modal results.
 * ShowLoginForm keeps the form for a single call, waits in ShowModal and reads the edits only when
 * the result is mrOk.
 */
#include "update/WuLogin.h"

#include "platform/core/Application.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormBuilder.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

// The bitmap, Image1 and the gradient share this size, and the width equals that of the form. The
// key is drawn at fixed coordinates around y = 30, the middle of the 60 pixels.
constexpr int BannerWidth = 320;
constexpr int BannerHeight = 60;

// The banner at the top: a blue band with a key and the dialog's purpose.
void PaintBanner(QImage& image)
{
    QPainter painter(&image);
    QLinearGradient band(0, 0, BannerWidth, 0);
    band.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    band.setColorAt(1, QColor(0x6A, 0x9F, 0xD8));
    painter.fillRect(image.rect(), band);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QPointF(30, 30), 9, 9);
    // The shaft starts at x = 39, where the ring ends: centre 30 plus radius 9.
    painter.drawLine(QPointF(39, 30), QPointF(60, 30));
    painter.drawLine(QPointF(54, 30), QPointF(54, 37));
    painter.drawLine(QPointF(60, 30), QPointF(60, 37));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    // The text runs from x = 76 for 320 - 80 = 240 pixels, which leaves 4 free at the right edge.
    painter.drawText(QRect(76, 0, BannerWidth - 80, BannerHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Update server login"));
}

} // namespace

TWuLoginForm::TWuLoginForm(TComponent* owner) : TForm(owner) {}

TWuLoginForm* BuildWuLoginForm(TComponent* owner)
{
    auto* form = new TWuLoginForm(owner);
    TFormBuilder builder(form, QStringLiteral("WuLoginForm"));
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 320, 189);
    form->setFixedSize(320, 189);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    form->Font()->SetSize(8);

    form->Image1 = builder.Place<TImage>(QStringLiteral("Image1"), form, 0, 0, BannerWidth, BannerHeight);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(BannerWidth, BannerHeight);
    PaintBanner(*bitmap->Image());
    form->Image1->Picture()->SetGraphic(bitmap.get());

    form->Edit1 = builder.Place<TEdit>(QStringLiteral("Edit1"), form, 104, 80, 193, 21);
    form->Edit2 = builder.Place<TEdit>(QStringLiteral("Edit2"), form, 104, 112, 193, 21);
    form->Edit2->SetPasswordChar(u'*');
    form->Label1 = builder.Place<TLabel>(QStringLiteral("Label1"), form, 16, 80, 80, 13);
    form->Label1->SetCaption(QStringLiteral("&User name: "));
    // The "&" makes Alt+U move the focus to Edit1, so the edits have to exist before their labels
    // are set up.
    form->Label1->SetFocusControl(form->Edit1);
    form->Label2 = builder.Place<TLabel>(QStringLiteral("Label2"), form, 16, 112, 80, 13);
    form->Label2->SetCaption(QStringLiteral("&Password:"));
    form->Label2->SetFocusControl(form->Edit2);
    form->Button1 = builder.Place<TButton>(QStringLiteral("Button1"), form, 144, 152, 75, 25);
    form->Button1->SetCaption(QStringLiteral("OK"));
    form->Button1->SetDefault(true);
    // A modal result ends ShowModal without a click handler; Enter triggers this button and Esc
    // the Cancel button.
    form->Button1->SetModalResult(mrOk);
    form->Button2 = builder.Place<TButton>(QStringLiteral("Button2"), form, 224, 152, 75, 25);
    form->Button2->SetCaption(QStringLiteral("Cancel"));
    form->Button2->SetCancel(true);
    form->Button2->SetModalResult(mrCancel);
    builder.Finish();
    return form;
}

bool ShowLoginForm(const QString& caption, QString& user, QString& password)
{
    // The pointer frees the form, and the password in its edit, on each return, although
    // Application is named as owner.
    std::unique_ptr<TWuLoginForm> form(BuildWuLoginForm(Application));
    form->SetCaption(caption);
    if (form->ShowModal() != mrOk)
        return false;
    user = form->Edit1->Text();
    password = form->Edit2->Text();
    return true;
}
