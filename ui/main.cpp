#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/Unit1.h"

#include <QIcon>

#include <clocale>

int main(int argc, char* argv[])
{
    // The system's error reasons in the user's language; the program's own texts stay French.
    std::setlocale(LC_ALL, "");
    if (AnswerInformationOption(argc, argv)) {
        return 0;
    }
    Application application(argc, argv);
    const auto given = FoldersGiven(argc, argv);
    if (!given) {
        return 2;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dossaro.png")));
    TForm1 Form1;
    Form1.show();
    // Once the window shows, so that a warning about a folder is seen above it.
    for (const auto& [letter, folder] : {std::pair{'A', given->A}, std::pair{'B', given->B}}) {
        if (!folder.isEmpty()) {
            Form1.chooseGiven(letter, folder);
        }
    }
    return QApplication::exec();
}
