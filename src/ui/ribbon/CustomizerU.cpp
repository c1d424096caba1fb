#include "ui/ribbon/CustomizerU.h"

#include "ui/ribbon/VodToolBarCustomizer.h"

TCustomizerForm::TCustomizerForm(TComponent* owner)
    : TForm(owner)
{
    SetBounds(0, 0, 387, 363);
}

void TCustomizerForm::SetToolBarCustomizer(TVodToolBarCustomizer* value)
{
    FToolBarCustomizer = value;
}

void TCustomizerForm::Configure()
{
}

bool TCustomizerForm::Modified() const
{
    return false;
}

void TCustomizerForm::SaveToIniFile()
{
}
