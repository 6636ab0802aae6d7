#include "platform/widgets/MoneyString.h"

#include <QStringList>
#include <array>

namespace vorta::widgets {

namespace {

using Words = std::array<const char16_t*, 9>;
using Forms = std::array<const char16_t*, 3>;

// One language's lists. The thousands and the last group take the female units (they fit the
// currency "грн."), millions and billions the male ones.
struct WordLists
{
    Words female;
    Words male;
    Words teens;
    Words tens;
    Words hundreds;
    Forms thousand;
    Forms million;
    Forms billion;
    Forms currency;
    Forms subCurrency;
    const char16_t* minus;
};

// The apostrophe of the Ukrainian words is the grave accent (code 96), as the documents
// have always printed it.
const WordLists kUkrainian{
    {u"одна", u"дві", u"три", u"чотири", u"п`ять", u"шість", u"сім", u"вісім", u"дев`ять"},
    {u"один", u"два", u"три", u"чотири", u"п`ять", u"шість", u"сім", u"вісім", u"дев`ять"},
    {u"одинадцять", u"дванадцять", u"тринадцять", u"чотирнадцять", u"п`ятнадцять", u"шістнадцять",
     u"сімнадцять", u"вісімнадцять", u"дев`ятнадцять"},
    {u"десять", u"двадцять", u"тридцять", u"сорок", u"п`ятдесят", u"шістдесят", u"сімдесят",
     u"вісімдесят", u"дев`яносто"},
    {u"сто", u"двісті", u"триста", u"чотиристо", u"п`ятсот", u"шістсот", u"сімсот", u"вісімсот",
     u"дев`ятсот"},
    {u"тисяча", u"тисячі", u"тисяч"},
    {u"мільйон", u"мільйони", u"мільйонів"},
    {u"мільярд", u"мільярди", u"мільярдів"},
    {u"грн.", u"грн.", u"грн."},
    {u"коп.", u"коп.", u"коп."},
    u"Мінус"};

const WordLists kRussian{
    {u"одна", u"две", u"три", u"четыре", u"пять", u"шесть", u"семь", u"восемь", u"девять"},
    {u"один", u"два", u"три", u"четыре", u"пять", u"шесть", u"семь", u"восемь", u"девять"},
    {u"одиннадцать", u"двенадцать", u"тринадцать", u"четырнадцать", u"пятнадцать", u"шестнадцать",
     u"семнадцать", u"восемнадцать", u"девятнадцать"},
    {u"десять", u"двадцать", u"тридцать", u"сорок", u"пятьдесят", u"шестьдесят", u"семьдесят",
     u"восемьдесят", u"девяносто"},
    {u"сто", u"двести", u"триста", u"четыреста", u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот",
     u"девятьсот"},
    {u"тысяча", u"тысячи", u"тысяч"},
    {u"миллион", u"миллиона", u"миллионов"},
    {u"миллиард", u"миллиарда", u"миллиардов"},
    {u"грн.", u"грн.", u"грн."},
    {u"коп.", u"коп.", u"коп."},
    u"Минус"};

// The form of a counted word: 11-19 the third, else by the last digit 1 / 2-4 / the rest.
QString form(const Forms& forms, qint64 n)
{
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 19)
        return QString::fromUtf16(forms[2]);
    if (last == 1)
        return QString::fromUtf16(forms[0]);
    if (last >= 2 && last <= 4)
        return QString::fromUtf16(forms[1]);
    return QString::fromUtf16(forms[2]);
}

// A group of up to three digits: hundreds, tens and units (or one word for 10 to 19).
void appendGroup(QStringList& out, int n, const Words& units, const WordLists& w)
{
    if (n >= 100)
        out << QString::fromUtf16(w.hundreds[n / 100 - 1]);
    const int rest = n % 100;
    if (rest >= 11 && rest <= 19) {
        out << QString::fromUtf16(w.teens[rest - 11]);
        return;
    }
    if (rest >= 10)
        out << QString::fromUtf16(w.tens[rest / 10 - 1]);
    if (rest % 10 != 0)
        out << QString::fromUtf16(units[rest % 10 - 1]);
}

} // namespace

QString MoneyString::outOfRangeMessage()
{
    return QStringLiteral("Сумма вне допустимого диапазона");
}

std::optional<QString> MoneyString::toWords(qint64 tenThousandths, Language language)
{
    const WordLists& w = language == Language::Ukrainian ? kUkrainian : kRussian;
    const bool negative = tenThousandths < 0;
    // Magnitudes beyond the range are refused before negating could overflow.
    constexpr qint64 kLimit = 1'000'000'000'000LL;
    if (tenThousandths <= -kLimit * 10000 || tenThousandths >= kLimit * 10000)
        return std::nullopt;
    const qint64 magnitude = negative ? -tenThousandths : tenThousandths;
    qint64 whole = magnitude / 10000;
    // Hundredths rounded half away from zero; a hundred of them carries into the whole part.
    qint64 hundredths = (magnitude % 10000 + 50) / 100;
    if (hundredths == 100) {
        hundredths = 0;
        ++whole;
    }
    if (whole >= kLimit)
        return std::nullopt;

    QStringList parts;
    if (whole > 0) {
        const struct
        {
            qint64 scale;
            const Forms* name;
            const Words* units;
        } groups[] = {{1'000'000'000, &w.billion, &w.male},
                      {1'000'000, &w.million, &w.male},
                      {1'000, &w.thousand, &w.female}};
        qint64 rest = whole;
        for (const auto& g : groups) {
            const int n = int(rest / g.scale);
            rest %= g.scale;
            if (n == 0)
                continue;
            appendGroup(parts, n, *g.units, w);
            parts << form(*g.name, n);
        }
        if (rest > 0)
            appendGroup(parts, int(rest), w.female, w);
        parts << form(w.currency, whole);
    }
    if (hundredths > 0)
        parts << QStringLiteral("%1 %2")
                     .arg(hundredths, 2, 10, QLatin1Char('0'))
                     .arg(form(w.subCurrency, hundredths));
    if (parts.isEmpty())
        return QString();
    if (negative)
        parts.prepend(QString::fromUtf16(w.minus));
    QString text = parts.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text;
}

} // namespace vorta::widgets
