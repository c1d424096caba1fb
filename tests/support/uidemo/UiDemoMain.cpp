// uidemo: shows a scene of the styled UI library, answering the commands of
// UiDemoCommands.h, or writes its picture (--screenshot). Exit codes: 0 done, 1 the libraries could not start or the
// picture could not be written, 2 bad command line (the usage goes to standard
// error).
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoCommands.h"

#include "app/ProgramStartup.h"
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // The command line is read before anything starts, so bad input costs nothing. Qt gets
    // none of it: its own "-style" option would take --style away.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const std::optional<TUiDemoOptions> options = ParseUiDemoArguments(arguments, error);
    if (!options) {
        std::fprintf(stderr, "uidemo: %s\n%s", qPrintable(error), qPrintable(UiDemoUsage()));
        return 2;
    }

    UseProgramFontConfiguration();
    PrepareProgramInBackground();
    int qtArgc = 1;
    QApplication qtApplication(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("uidemo"));
    QString missing;
    if (!StartUiDemo(missing)) {
        std::fprintf(stderr, "uidemo: %s\n", qPrintable(missing));
        return EXIT_FAILURE;
    }
    int result = EXIT_SUCCESS;
    {
        TForm* form = FindUiDemoScene(options->Scene)->Build(options->Settings);
        Application->SetMainForm(form);
        form->Show();
        if (options->Screenshot.isEmpty()) {
            // No window manager activates the form under a bare X server: it asks for the
            // keyboard focus itself, so keys typed at once reach it.
            form->activateWindow();
            TUiDemoCommands commands(form, FindUiDemoScene(options->Scene)->State);
            commands.ReadStandardInput();
            if (options->Places)
                PostAfterFirstPaint(form, [form] {
                    std::printf("%sshown\n", qPrintable(UiDemoPlaces(form)));
                    std::fflush(stdout);
                });
            result = QApplication::exec();
        } else if (!UiDemoFormPicture(form).save(options->Screenshot, "PNG")) {
            std::fprintf(stderr, "uidemo: cannot write \"%s\"\n", qPrintable(options->Screenshot));
            result = EXIT_FAILURE;
        }
        Application->SetMainForm(nullptr);
        Free(form);
    }
    FinishUiDemo();
    return result;
}
