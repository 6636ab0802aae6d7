/*
 * Runs poppler's command-line tools on a PDF and turns what they print into a string or a number.
 * Each call starts a process of its own and waits for it, and nothing is kept between calls.
 */
#include "tests/platform/report/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace vorta::test {

namespace {

QString run(const QString& program, const QStringList& args)
{
    // Blocks for up to a minute. A tool that cannot start leaves nothing on standard output, so
    // pageCount then answers -1 and pageSize an empty string.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString PdfText::text(const QString& path, int page)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The closing dash sends the text to standard output, where run reads it, instead of to a
    // file.
    args << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

int PdfText::pageCount(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText::pageSize(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+ x [\\d.]+)"),
                           QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace vorta::test
