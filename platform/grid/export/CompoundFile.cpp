/*
 * Packs one stream into a compound file held in memory. It pads the data, settles how many sectors
 * each table needs, fills the tables and joins the parts behind the header. Sector numbers count
 * from the end of the header, so the order in which the parts are joined must match the numbers
 * computed before.
 */
#include "platform/grid/export/CompoundFile.h"

#include <QList>
#include <QtEndian>

namespace vorta::gridexport {

namespace {

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniCutoff = 4096;
constexpr int kHeaderDifat = 109;
constexpr int kPerSector = kSector / 4;

// Writes the low byte first on any host. The caller must keep the position inside the buffer.
void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e(128, '\0');
    // At most 31 characters, which leaves room for the terminator in the 64-byte name field. The
    // length stored below is in bytes and counts the terminator: "Root Entry" gives (10 + 1) * 2 =
    // 22.
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        put16(e, static_cast<int>(i * 2), n[i].unicode());
    put16(e, 64, name.isEmpty() ? 0 : static_cast<quint16>((n.size() + 1) * 2));
    e[66] = static_cast<char>(type);
    e[67] = 1; // black: a one-node tree needs no balancing
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray CompoundFile::write(const QString& streamName, const QByteArray& stream)
{
    QByteArray data = stream;
    // Padding a short stream to the cutoff keeps it in ordinary sectors, so no mini stream is
    // needed. 100 bytes become 4096, or 8 sectors. The directory later records the padded length.
    if (data.size() < kMiniCutoff)
        data.append(QByteArray(kMiniCutoff - data.size(), '\0'));
    const quint32 streamSectors = static_cast<quint32>((data.size() + kSector - 1) / kSector);
    data.append(QByteArray(static_cast<int>(streamSectors) * kSector - data.size(), '\0'));

    // Layout: stream sectors, one directory sector, FAT sectors, DIFAT sectors. The FAT
    // must also describe its own sectors and the DIFAT's, hence the fixed point.
    const quint32 dirSector = streamSectors;
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Repeats until the counts agree with themselves. For 127 stream sectors the first total is
    // 129, which needs 2 FAT sectors; the next total is 130, which still needs 2, and the loop
    // ends.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + kPerSector - 1) / kPerSector;
        // The header lists the first 109 FAT sectors. Each DIFAT sector lists 127 more, its last
        // slot being the link, so 110 FAT sectors need one DIFAT sector.
        const quint32 needDifat = needFat > kHeaderDifat
                                      ? (needFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1)
                                      : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QList<quint32> fat(static_cast<qsizetype>(fatSectors) * kPerSector, kFree);
    // Each entry names the sector that follows it in the stream, and the last one ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirSector] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifatSector;

    QByteArray header(kSector, '\0');
    const uchar signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, sizeof signature);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // The sector size as a power of two: 2 to the 9th is 512, so this must change together with
    // kSector.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fatSectors);
    put32(header, 48, dirSector);
    put32(header, 56, kMiniCutoff);
    put32(header, 60, kEndOfChain);
    put32(header, 64, 0);
    put32(header, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + i * 4, static_cast<quint32>(i) < fatSectors ? firstFat + i : kFree);

    // The child number 1 is the position of the stream's entry, which therefore has to come
    // directly after the root.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += directoryEntry(streamName, 2, kNoStream, 0, static_cast<quint32>(data.size()));
    // Four entries of 128 bytes fill the sector, so two empty ones are added.
    while (directory.size() < kSector) {
        QByteArray empty = directoryEntry(QString(), 0, kNoStream, 0, 0);
        put32(empty, 116, 0);
        directory += empty;
    }

    QByteArray fatBytes(static_cast<int>(fatSectors) * kSector, '\0');
    for (qsizetype i = 0; i < fat.size(); ++i)
        put32(fatBytes, static_cast<int>(i * 4), fat[i]);

    QByteArray difat(static_cast<int>(difatSectors) * kSector, '\0');
    // Continues where the header's list stopped, and runs on across all the DIFAT sectors.
    quint32 next = kHeaderDifat;
    for (quint32 s = 0; s < difatSectors; ++s) {
        const int base = static_cast<int>(s) * kSector;
        for (int i = 0; i < kPerSector - 1; ++i, ++next)
            put32(difat, base + i * 4, next < fatSectors ? firstFat + next : kFree);
        put32(difat, base + (kPerSector - 1) * 4,
              s + 1 < difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }
    return header + data + directory + fatBytes + difat;
}

} // namespace vorta::gridexport
