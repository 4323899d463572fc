#pragma once

#include <QByteArray>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>

namespace Ui {
class ExclusionsDialog;
}
class QPushButton;

// The exclusion rules of a pair of folders, edited as text, with what they would leave out of A counted as
// they are typed. OK keeps them for the pair's next runs; Cancel leaves the pair's rules as they were.
class ExclusionsDialog : public QDialog {
    Q_OBJECT

public:
    ExclusionsDialog(const QByteArray& folderA, const QByteArray& folderB, QWidget* parent = nullptr);
    ~ExclusionsDialog() override;

    void accept() override;

signals:
    // The count or the reason it cannot be made is shown: for the tests, which must not wait on a clock.
    void countShown();

private:
    void appendLines(const QStringList& lines);
    void rulesEdited();
    void countLeftOut();
    void stopCounting();

    std::unique_ptr<Ui::ExclusionsDialog> ui;
    std::string folderA;
    std::string folderB;
    QTimer countDelay;
    // Tells the count under way that the text it counts for has changed.
    std::shared_ptr<std::atomic<bool>> countStop;
};
