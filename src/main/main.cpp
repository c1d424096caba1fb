// Wirelook: the companion program of the I2C bus scanner board.
#include "app/ProgramStartup.h"
#include "app/Unit1.h"
#include "app/frmSchematicU.h"
#include "platform/core/Application.h"
#include "platform/gdiplus/GdiPlusStartup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    UseProgramFontConfiguration();
    PrepareProgramInBackground();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wirelook"));
    // libgdiplus loads on the start-up thread while the application object is made; without
    // it nothing can be drawn.
    QString missing;
    if (!InitializePlatformGdiPlus(&missing)) {
        std::fprintf(stderr, "wirelook: %s\n", missing.toLocal8Bit().constData());
        return EXIT_FAILURE;
    }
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
