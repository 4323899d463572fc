#pragma once

#include <QApplication>
#include <QTranslator>

// The program's application object: names the program and keeps it going after an event handler fails.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // Shows an exception that escaped an event handler in an error box; the program then goes on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator qtTexts;
};
