#include "Application.h"
#include "Unit1.h"

#include <QIcon>

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dossaro.png")));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
