#pragma once

#include <QDialog>

class QTextBrowser;

// The program's help window: shows the help file beside the program at a context number.
class THelpForm : public QDialog
{
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Opens (or raises) the one help window on file at context (0: the contents).
    static THelpForm* ShowHelp(const QString& file, int context, QWidget* parent);
    // The anchor of a context number in the help file.
    static QString AnchorName(int context);

    void OpenContext(const QString& file, int context);
    int Context() const { return m_context; }
    QTextBrowser* Browser = nullptr;

private:
    int m_context = 0;
};
