// Wirelook: the companion program of the I2C bus scanner board.
#include "app/ProgramStartup.h"
#include "app/Unit1.h"
#include "app/frmSchematicU.h"
#include "platform/core/Application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    UseProgramFontConfiguration();
    PrepareProgramInBackground();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wirelook"));
    InitializeProgram();
    int result = 0;
    {
        TForm1* form = BuildForm1(nullptr);
        Application->SetMainForm(form);
        form->Show();
        result = QApplication::exec();
        delete form->frmSchematic;
        Free(form);
    }
    FinalizeProgram();
    return result;
}
