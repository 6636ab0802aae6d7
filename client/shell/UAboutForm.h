#pragma once

#include <QDialog>

// "Про программу...": the program's title, version and the libraries it runs on.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
};
