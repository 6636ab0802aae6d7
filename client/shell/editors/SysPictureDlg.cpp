/*
 * Lets the user view, load, paste or clear a picture that is stored as bytes plus a file
 * extension, where the extension alone decides how the bytes are decoded. Loading, pasting and
 * clearing change only the dialog's own members and the preview. After the dialog is accepted,
 * StoreTo works out from those members what the caller gets back. The overload for fields wraps
 * the one for byte arrays and writes only what differs. A null byte array and an empty one mean
 * different things throughout.
 */
#include "client/shell/editors/SysPictureDlg.h"

#include "client/shell/editors/TPicturePreview.h"
#include "client/shell/editors/TWmfDecoder.h"
#include "platform/db/Field.h"
#include "platform/ui/Ui.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <stdexcept>

int BackFileType(const QString& Ext)
{
    if (Ext == QLatin1String(".BMP"))
        return 1;
    if (Ext == QLatin1String(".ICO"))
        return 2;
    if (Ext == QLatin1String(".WMF"))
        return 3;
    if (Ext == QLatin1String(".JPG") || Ext == QLatin1String(".JPEG"))
        return 4;
    return -1;
}

QImage DecodePicture(const QByteArray& Bytes, int Kind)
{
    QImage image;
    switch (Kind) {
    case 1:
        image = QImage::fromData(Bytes, "BMP");
        break;
    case 2:
        image = QImage::fromData(Bytes, "ICO");
        break;
    case 3:
        image = TWmfDecoder::decode(Bytes);
        break;
    case 4:
        image = QImage::fromData(Bytes, "JPEG");
        break;
    // Leaves before the null check below, so an unknown kind gives a blank picture and not an
    // exception.
    default:
        return {};
    }
    if (image.isNull())
        throw std::runtime_error("Неверный формат рисунка");
    return image;
}

bool CallPictureDlg(QByteArray& Picture, QString& PictureExt, QWidget* Parent)
{
    TPictureDlg dialog(Picture, PictureExt, Parent);
    if (vorta::ui::exec(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreTo(Picture, PictureExt);
    return true;
}

// Works on copies of both values, so a cancelled dialog leaves the fields untouched.
bool CallPictureDlg(vorta::db::Field* Picture, vorta::db::Field* PictureExt, QWidget* Parent)
{
    const QVariant stored = Picture->value();
    QByteArray bytes = stored.isNull() ? QByteArray() : stored.toByteArray();
    QString ext = PictureExt->isNull() ? QString() : PictureExt->asString();
    const QByteArray oldBytes = bytes;
    const QString oldExt = ext;
    if (!CallPictureDlg(bytes, ext, Parent))
        return false;
    // Qt treats a null string and an empty one as equal, so the null states are compared as well.
    // Without that, going from NULL to an empty extension, or back, would not be written.
    if (ext != oldExt || ext.isNull() != oldExt.isNull())
        PictureExt->setValue(ext.isNull() ? QVariant() : QVariant(ext));
    // The same holds for byte arrays; null bytes are stored as NULL.
    if (bytes != oldBytes || bytes.isNull() != oldBytes.isNull())
        Picture->setValue(bytes.isNull() ? QVariant() : QVariant(bytes));
    return true;
}

// Throws when the stored bytes do not decode, so a dialog with a broken picture is never shown.
// The stored picture goes only to the preview: m_newBytes stays null, which is how StoreTo knows
// that nothing new was loaded.
TPictureDlg::TPictureDlg(const QByteArray& Picture, const QString& PictureExt, QWidget* Parent)
    : QDialog(Parent), m_preview(new TPicturePreview(this)),
      m_ext(PictureExt.isNull() ? QString() : PictureExt)
{
    setObjectName(QStringLiteral("PictureDlg"));
    setWindowTitle(QStringLiteral("Рисунок"));
    m_preview->setObjectName(QStringLiteral("Image"));
    m_preview->setFixedSize(320, 240);
    if (!Picture.isNull())
        m_preview->setPicture(DecodePicture(Picture, BackFileType(m_ext.toUpper())));

    auto* load = new QPushButton(QStringLiteral("Загрузить..."), this);
    load->setObjectName(QStringLiteral("LoadBtn"));
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    clear->setObjectName(QStringLiteral("ClearBtn"));
    auto* ok = new QPushButton(QStringLiteral("&Запись"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(load, &QPushButton::clicked, this, &TPictureDlg::LoadBtnClick);
    connect(clear, &QPushButton::clicked, this, &TPictureDlg::ClearBtnClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Window shortcuts see the keys before the focused control does.
    for (const QKeySequence& key :
         {QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_V)}) {
        auto* paste = new QShortcut(key, this);
        paste->setContext(Qt::WindowShortcut);
        connect(paste, &QShortcut::activated, this, &TPictureDlg::PasteFromClipboard);
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_preview);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog has not been laid out yet, so it is centred by its size hint and not by its
    // current size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() -
             QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
}

void TPictureDlg::StoreTo(QByteArray& Picture, QString& PictureExt) const
{
    // New bytes are stored only together with an extension, since without one they could not be
    // decoded again.
    if (!m_ext.isEmpty() && !m_newBytes.isNull()) {
        PictureExt = m_ext;
        Picture = m_newBytes;
    } else if (m_cleared && m_ext.isEmpty() && m_fileName.isEmpty()) {
        // The extension becomes an empty string that is not null, while the picture becomes null.
        // After clearing a ".jpg" picture, the overload for fields therefore writes "" to the
        // extension column and NULL to the picture column.
        PictureExt = QLatin1String("");
        Picture = QByteArray();
    }
    // Otherwise nothing new was loaded and both fields stay as they were: bytes stored
    // under an empty extension are not erased by merely confirming.
}

void TPictureDlg::LoadBtnClick()
{
    const QString path = vorta::ui::openFileName(
        QStringLiteral("Загрузить рисунок"), {QStringLiteral("Рисунки (*.bmp *.jpg *.wmf *.emf)")},
        QString(), nullptr, this);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        vorta::ui::error(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(path, file.errorString()),
            this);
        return;
    }
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty file is still a loaded file
    const QString suffix = QFileInfo(path).suffix();
    // Only the part after the last dot counts: "photo.old.JPG" gives ".JPG". The case is kept for
    // storing and raised only for BackFileType.
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QImage image;
    try {
        // Decoded before any member changes, so a file that fails leaves the earlier picture,
        // extension and bytes in place.
        image = DecodePicture(bytes, BackFileType(ext.toUpper()));
    } catch (const std::runtime_error& e) {
        vorta::ui::error(QStringLiteral("Файл \"%1\": %2").arg(path, QString::fromUtf8(e.what())),
                         this);
        return;
    }
    m_preview->setPicture(image);
    m_ext = ext;
    m_fileName = path;
    m_newBytes = bytes;
    m_cleared = false;
}

void TPictureDlg::ClearBtnClick()
{
    m_preview->setPicture(QImage());
    m_ext.clear();
    m_fileName.clear();
    m_newBytes = QByteArray();
    // Tells a deliberate clearing from a dialog that was opened on an empty column and merely
    // confirmed. A later load or paste resets it.
    m_cleared = true;
}

void TPictureDlg::PasteFromClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return;
    // A pasted picture has no file: it is kept as a bitmap, a kind every reader of the
    // column decodes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The conversion to RGB32 drops transparency, so the bitmap is written without an alpha
    // channel.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    m_preview->setPicture(image);
    // Has to agree with the format written above, because the stored bytes are later decoded by
    // this extension: ".BMP" is kind 1.
    m_ext = QStringLiteral(".bmp");
    m_fileName.clear();
    m_newBytes = bytes;
    m_cleared = false;
}
