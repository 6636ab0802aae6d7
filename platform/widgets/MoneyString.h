#pragma once

#include <QString>
#include <optional>

namespace vorta::widgets {

// An amount of money in words, as printed on documents: "Одна тисяча двісті тридцять чотири грн.
// 56 коп.". The amount is an exact decimal of four places (units of 1/10000), so that no binary
// rounding creeps into the hundredths.
class MoneyString
{
public:
    enum class Language { Ukrainian, Russian };

    // The words, the first letter upper-cased; empty for zero. nullopt when the whole part is
    // 10^12 or more (outOfRangeMessage() says so).
    static std::optional<QString> toWords(qint64 tenThousandths, Language language);

    static QString outOfRangeMessage();
};

} // namespace vorta::widgets
