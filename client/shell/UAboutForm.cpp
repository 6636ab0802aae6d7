/*
 * Fills a small dialog from top to bottom with the title line, a short description with the Qt
 * version, and an OK button that closes it.
 */
#include "client/shell/UAboutForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"Про программу..."_s);
    auto* layout = new QVBoxLayout(this);
    // The title goes into rich text, so it is escaped to keep characters such as & or < literal.
    auto* title = new QLabel(u"<h2>%1</h2>"_s.arg(TitleLine().toHtmlEscaped()), this);
    title->setObjectName(u"TitleLabel"_s);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // qVersion() gives the version of the Qt library loaded at run time.
    auto* text = new QLabel(
        u"Программа учета торговли и склада.\n\nQt %1, Firebird 3"_s.arg(QString::fromLatin1(qVersion())),
        this);
    text->setObjectName(u"InfoLabel"_s);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
