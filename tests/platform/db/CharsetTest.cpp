/*
 * Checks conversion between code page bytes and text: what a set holds survives decoding and
 * encoding, what it lacks is reported through `ok`, and an unknown name gives the set NONE.
 */
#include "platform/db/Charset.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

TEST(Charset, SingleByteSetsRoundTripEveryCharacterTheyHold)
{
    for (const char* name : {"WIN1251", "WIN1252", "KOI8R", "DOS866"}) {
        const Charset cs = Charset::forName(QString::fromLatin1(name));
        QByteArray all;
        // Starts at 1, leaving out the zero byte; index i therefore holds byte i + 1.
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        const QString text = cs.decode(all);
        bool ok = false;
        const QByteArray back = cs.encode(text, &ok);
        // Bytes the code page leaves unused decode to U+FFFD and cannot come back.
        for (int i = 0; i < all.size(); ++i) {
            if (text[i] != QChar(0xFFFD)) {
                EXPECT_EQ(back[i], all[i]) << name << " byte " << i + 1;
            }
        }
    }
}

TEST(Charset, KnownBytesAndRefusedCharacters)
{
    const Charset win = Charset::forName(QStringLiteral("win1251"));
    EXPECT_EQ(win.name(), QStringLiteral("WIN1251"));
    // The literal is split because \xB9 would otherwise take the following 1 as another hex digit.
    EXPECT_EQ(win.encode(QStringLiteral("Ёжик №1")), QByteArray("\xA8\xE6\xE8\xEA \xB9"
                                                                "1"));
    bool ok = true;
    win.encode(QStringLiteral("日本"), &ok);
    EXPECT_FALSE(ok);
    // `ok` is false from the call above, so this one has to set it.
    EXPECT_EQ(Charset::forName(QStringLiteral("UTF8")).encode(QStringLiteral("日本"), &ok),
              QStringLiteral("日本").toUtf8());
    EXPECT_TRUE(ok);
    EXPECT_EQ(Charset::forName(QStringLiteral("nonsense")).name(), QStringLiteral("NONE"));
    EXPECT_EQ(Charset::forId(52).name(), QStringLiteral("WIN1251"));
}

} // namespace
} // namespace vorta::db
