/*
 * Builds the fixed-size schematic window and fills in its picture on the first show.
 * BuildFrmSchematic leaves Image1 without a graphic, and DoShow takes that as the sign to load it.
 */
#include "app/frmSchematicU.h"

#include "app/FormBuilder.h"
#include "app/QvFormSR.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/ExtCtrls.h"

#include <QImage>

namespace {

constexpr int SchematicWidth = 889;
constexpr int SchematicHeight = 663;

} // namespace

TfrmSchematic::TfrmSchematic(TComponent* owner) : TForm(owner) {}

void TfrmSchematic::DoShow()
{
    // Later shows find the graphic in place and skip the loading.
    if (Image1 && Image1->Picture()->Graphic() == nullptr)
        Image1->Picture()->LoadFromFile(QStringLiteral(":/resources/schematic.png"));
    TForm::DoShow();
}

TfrmSchematic* BuildFrmSchematic(TComponent* owner)
{
    // Registers the compiled-in Qt resources, which a static library does not do by itself; the
    // ":/resources" path needs it.
    Q_INIT_RESOURCE(AppAssets);
    auto* form = new TfrmSchematic(owner);
    TFormBuilder builder(form, QStringLiteral("frmSchematic"));
    form->SetCaption(QStringLiteral("Basic schematic"));
    form->SetBorderStyle(bsSingle);
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, SchematicWidth, SchematicHeight);
    form->setFixedSize(SchematicWidth, SchematicHeight);
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    form->Image1 = builder.Place<TImage>(QStringLiteral("Image1"), form, 0, 0, SchematicWidth, SchematicHeight);
    form->Image1->SetAlign(alClient);

    form->QvFormSR1 = builder.Make<TQvFormSR>(QStringLiteral("QvFormSR1"));
    builder.Finish();
    return form;
}
