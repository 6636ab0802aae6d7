/*
 * Shows the help file in one reusable, non-modal window. ShowHelp creates or reuses the window and
 * passes the request to OpenContext, which loads the file and jumps to the anchor named after the
 * context number. A missing file gives a message in the browser instead.
 */
#include "client/shell/UHelpForm.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

THelpForm::THelpForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"HelpForm"_s);
    setWindowTitle(u"Справка"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(u"HelpBrowser"_s);
    Browser->setOpenExternalLinks(false);
    layout->addWidget(Browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

QString THelpForm::AnchorName(int context)
{
    return u"context-%1"_s.arg(context);
}

THelpForm* THelpForm::ShowHelp(const QString& file, int context, QWidget* parent)
{
    // The window deletes itself on closing; QPointer then turns null, and the next call creates a
    // new one.
    static QPointer<THelpForm> window;
    if (!window)
        window = new THelpForm(parent);
    window->OpenContext(file, context);
    // A help window stays open beside the program; it is not modal.
    window->show();
    window->raise();
    return window;
}

void THelpForm::OpenContext(const QString& file, int context)
{
    m_context = context;
    if (!QFileInfo::exists(file)) {
        Browser->setPlainText(u"Файл справки не найден: %1"_s.arg(file));
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    // Context 840 becomes the fragment "context-840"; context 0 adds none, so the file opens at
    // its start.
    if (context != 0)
        url.setFragment(AnchorName(context));
    // The help file is HTML under its traditional name, so its type is given explicitly.
    Browser->setSource(url, QTextDocument::HtmlResource);
    if (context != 0)
        Browser->scrollToAnchor(AnchorName(context));
}
