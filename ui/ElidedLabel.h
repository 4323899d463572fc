#pragma once

#include <QLabel>

// A label that wraps its text onto a fixed room of lines (one unless told), cuts what goes beyond in the
// middle of its last line, where a path is least telling, and shows the whole text in its tooltip. It
// never widens its window, and its height stays that of its room whatever its text, so that the window
// does not jump as the text changes.
class ElidedLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int lines READ lines WRITE setLines)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full; }
    int lines() const { return room; }
    void setLines(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    int roomHeight() const;

    QString full;
    int room = 1;
};
