/*
 * Pairs enum values with the words that stand for them in template XML, so that reading and
 * writing cannot drift apart. The writer goes from value to word with word(), the reader from word
 * to value with value(), and both scan the same table. The words are part of the stored format:
 * changing one makes templates already written with it unreadable.
 */
#pragma once

#include "platform/report/Template.h"

#include <QLatin1StringView>
#include <array>
#include <optional>
#include <utility>

namespace vorta::report {

// The element and attribute words of the template format, shared by its reader and writer.
namespace names {

// Values of the band's kind attribute. A new enumerator needs its own row and a larger array size,
// since word() has no other way to name it.
inline constexpr std::array<std::pair<Band::Kind, QLatin1StringView>, 9> kBands = {{
    {Band::Kind::ReportTitle, QLatin1StringView("reportTitle")},
    {Band::Kind::PageHeader, QLatin1StringView("pageHeader")},
    {Band::Kind::GroupHeader, QLatin1StringView("groupHeader")},
    {Band::Kind::MasterData, QLatin1StringView("masterData")},
    {Band::Kind::DetailData, QLatin1StringView("detailData")},
    {Band::Kind::GroupFooter, QLatin1StringView("groupFooter")},
    {Band::Kind::MasterFooter, QLatin1StringView("masterFooter")},
    {Band::Kind::PageFooter, QLatin1StringView("pageFooter")},
    {Band::Kind::Summary, QLatin1StringView("summary")},
}};

// Unlike the words of the other tables, these are element names: a text object is written as a
// text element inside its band.
inline constexpr std::array<std::pair<ReportObject::Kind, QLatin1StringView>, 8> kObjects = {{
    {ReportObject::Kind::Text, QLatin1StringView("text")},
    {ReportObject::Kind::Line, QLatin1StringView("line")},
    {ReportObject::Kind::Rectangle, QLatin1StringView("rectangle")},
    {ReportObject::Kind::RoundRectangle, QLatin1StringView("roundRectangle")},
    {ReportObject::Kind::Ellipse, QLatin1StringView("ellipse")},
    {ReportObject::Kind::Picture, QLatin1StringView("picture")},
    {ReportObject::Kind::RichText, QLatin1StringView("richText")},
    {ReportObject::Kind::CheckBox, QLatin1StringView("checkBox")},
}};

inline constexpr std::array<std::pair<RunParameter::Kind, QLatin1StringView>, 4> kParameters = {{
    {RunParameter::Kind::Date, QLatin1StringView("date")},
    {RunParameter::Kind::Number, QLatin1StringView("number")},
    {RunParameter::Kind::Text, QLatin1StringView("text")},
    {RunParameter::Kind::List, QLatin1StringView("list")},
}};

inline constexpr std::array<std::pair<ReportObject::HAlign, QLatin1StringView>, 4> kHAligns = {{
    {ReportObject::HAlign::Left, QLatin1StringView("left")},
    {ReportObject::HAlign::Center, QLatin1StringView("center")},
    {ReportObject::HAlign::Right, QLatin1StringView("right")},
    {ReportObject::HAlign::Justify, QLatin1StringView("justify")},
}};

inline constexpr std::array<std::pair<ReportObject::VAlign, QLatin1StringView>, 3> kVAligns = {{
    {ReportObject::VAlign::Top, QLatin1StringView("top")},
    {ReportObject::VAlign::Middle, QLatin1StringView("middle")},
    {ReportObject::VAlign::Bottom, QLatin1StringView("bottom")},
}};

// Objects of other report engines that this one does not draw yet; named in the refusal.
inline constexpr std::array<QLatin1StringView, 3> kRefused = {
    QLatin1StringView("crossTab"), QLatin1StringView("chart"), QLatin1StringView("ole")};

// The writer's direction. A value with no row comes out as the first word of the table, so a band
// kind without one would be stored as reportTitle.
template <typename E, std::size_t N>
QLatin1StringView word(const std::array<std::pair<E, QLatin1StringView>, N>& table, E value)
{
    for (const auto& [v, w] : table)
        if (v == value)
            return w;
    return table[0].second;
}

// The reader's direction. The match is exact and case-sensitive: "pageHeader" is found,
// "PageHeader" is not. An empty result leaves the refusal, with its message, to the caller.
template <typename E, std::size_t N>
std::optional<E> value(const std::array<std::pair<E, QLatin1StringView>, N>& table,
                       QStringView word)
{
    for (const auto& [v, w] : table)
        if (word == w)
            return v;
    return std::nullopt;
}

} // namespace names

} // namespace vorta::report
