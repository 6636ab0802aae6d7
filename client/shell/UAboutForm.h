#pragma once

#include <QDialog>
#include <QString>

// "Про программу...": the program's title, version and the libraries it runs on.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    // The product's title line, as the window heads it and reports print it (COPYRIGHT).
    static QString TitleLine() { return QStringLiteral("Vorta 1.1 ® Selvar"); }

    explicit TAboutForm(QWidget* parent = nullptr);
};
