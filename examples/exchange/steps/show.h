// Prints a record, field by field. What fields there are, and of what kind, is taken from the record's table, so that
// there is no second list of them here. Passwords are masked.
#pragma once

#include "host/console.h"
#include "host/printable.h"
#include "transport/channel.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <tuple>

namespace exchange {

namespace kind = vyn_connector::common::kind;

// What a field stands for in this conversation: Label<&Credentials::userName>{"device"}. The records number most of
// their fields, and leave the meaning to those who exchange them.
template <auto Member>
struct Label {
    using InDomain = typename vyn_connector::common::RowOf<Member>::InDomain;
    const char* text;
};

// A URL in which the password is masked: "http://jo:********@proxy:3128". It may lack its scheme.
inline std::string WithoutPassword(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t colon = url.find(':', scheme == std::string::npos ? 0 : scheme + 3);
    const std::size_t at = url.rfind('@');
    if (colon == std::string::npos || at == std::string::npos || at < colon) return url;
    return url.substr(0, colon + 1) + "********" + url.substr(at);
}

template <typename... Labels>
class RecordPrinter {
public:
    RecordPrinter(Console& console, const std::tuple<Labels...>& labels) : console_(console), labels_(labels) {}

    template <typename Record>
    void Fields(const Record& record, int indent)
    {
        vyn_connector::common::ForEachRow<Record>([&](auto row) {
            using Row = decltype(row);
            if constexpr (vyn_connector::common::isField<Row>)
                Field(typename Row::Kind{}, Heading{row.name, LabelOf<typename Row::InDomain>(), indent},
                      Row::InDomain::Of(record));
        });
    }

private:
    struct Heading {
        std::string_view name;
        std::string_view label;
        int indent;
    };

    template <typename Value>
    void Field(kind::InPlace, const Heading& heading, const Value& value)
    {
        Print(heading, ToText(value));
    }
    template <std::size_t Max>
    void Field(kind::Text<Max>, const Heading& heading, const std::string& value)
    {
        Print(heading, ToText(heading.name, value));
    }
    template <typename Kind, typename Value>
    void Field(kind::Secret<Kind>, const Heading& heading, const Value&)
    {
        Print(heading, masked);
    }
    void Field(kind::Blob, const Heading& heading, const std::vector<std::uint8_t>& value)
    {
        Print(heading, ToText(value));
    }
    template <std::uint64_t Max, typename Kind, typename Value>
    void Field(kind::Set<Max, Kind>, const Heading& heading, const Value& values)
    {
        Print(heading, ToText(values));
    }
    template <std::size_t Count, std::size_t Max, typename Value>
    void Field(kind::EventTexts<Count, Max>, const Heading& heading, const Value& values)
    {
        Print(heading, ToText(values));
    }
    template <typename Value>
    void Field(kind::Nested, const Heading& heading, const Value& value)
    {
        Print(heading, "");
        Fields(value, heading.indent + 2);
    }
    template <typename Kind, typename Value>
    void Field(kind::Optional<Kind>, const Heading& heading, const std::optional<Value>& value)
    {
        if (value)
            Field(Kind{}, heading, *value);
        else
            Print(heading, "(absent)");
    }
    template <std::uint64_t Max, typename Value>
    void Field(kind::List<Max>, const Heading& heading, const Value& values)
    {
        Items(heading, values);
    }
    template <std::size_t Max>
    void Field(kind::Entries<Max>, const Heading& heading, const vyn_connector::VynSubscriptions& subscriptions)
    {
        Print(heading, "");
        for (const auto& [severity, eventTypes] : subscriptions)
            Print({"severity " + ToText(severity), "", heading.indent + 2}, ToText(eventTypes));
    }

    // An item is printed on one line.
    template <typename Item>
    void Items(const Heading& heading, const std::vector<Item>& items)
    {
        Print(heading, items.empty() ? "(none)" : "");
        for (const Item& item : items) {
            std::vector<std::string> texts;
            vyn_connector::common::ForEachRow<Item>([&](auto row) {
                using Row = decltype(row);
                texts.push_back(Shown(typename Row::Kind{}, row.name, Row::InDomain::Of(item)));
            });
            console_.Line(fmt::format("{:{}}{}", "", heading.indent + 2, fmt::join(texts, ": ")));
        }
    }

    static constexpr const char* masked = "********";

    template <typename Kind, typename Value>
    static std::string Shown(Kind, std::string_view name, const Value& value)
    {
        if constexpr (vyn_connector::common::isSecret<Kind>)
            return masked;
        else if constexpr (std::is_same_v<Value, std::string>)
            return ToText(name, value);
        else
            return ToText(value);
    }

    static std::string ToText(std::string_view name, const std::string& value)
    {
        return ToText(name == "address" || value.find("://") != std::string::npos ? WithoutPassword(value) : value);
    }
    template <typename Value>
    static std::string ToText(const Value& value)
    {
        if constexpr (std::is_enum_v<Value>)
            return fmt::format("{}", static_cast<std::underlying_type_t<Value>>(value));
        else
            return fmt::format("{}", value);
    }
    static std::string ToText(const std::string& value) { return value.empty() ? "(empty)" : value; }
    static std::string ToText(const std::vector<std::uint8_t>& value)
    {
        return fmt::format("({})", Amount(value.size(), "byte"));
    }
    static std::string ToText(const vyn_connector::VynUpdateIdentifier& value)
    {
        std::string text;
        for (const std::byte byte : value)
            text += fmt::format("{:02x}", static_cast<unsigned>(byte));
        return text;
    }
    static std::string ToText(const wem::types::Timestamp& value)
    {
        return fmt::format("{:%F %T} UTC", fmt::gmtime(static_cast<std::time_t>(value.count / 1'000'000'000)));
    }
    static std::string ToText(const std::unordered_set<std::string>& values)
    {
        std::vector<std::string> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? "(none)" : fmt::format("{}", fmt::join(sorted, ", "));
    }

    // Empty where the step has none for this field.
    template <typename InDomain>
    std::string_view LabelOf() const
    {
        std::string_view found;
        const auto take = [&](const auto& label) {
            if (std::is_same_v<typename std::decay_t<decltype(label)>::InDomain, InDomain>) found = label.text;
        };
        std::apply([&](const auto&... label) { (take(label), ...); }, labels_);
        return found;
    }

    void Print(const Heading& heading, std::string_view value)
    {
        constexpr std::size_t valueColumn = 34;
        const std::string name =
            heading.label.empty() ? std::string(heading.name) : fmt::format("{:<8} {}", heading.name, heading.label);
        console_.Field(fmt::format("{:{}}{}{}", "", heading.indent, name, value.empty() ? "" : " "), valueColumn,
                       value);
    }

    Console& console_;
    const std::tuple<Labels...>& labels_;
};

template <typename Record>
void ShowSizes(Console& console, const Received<Record>& received)
{
    console.Line(fmt::format("{}: {} on the wire, {} in the arena", Codec<Record>::name,
                             Amount(received.wireBytes, "byte"), received.arenaBytes));
}

template <typename Record, typename... Labels>
void Show(Console& console, const Received<Record>& received, const std::tuple<Labels...>& labels = {})
{
    ShowSizes(console, received);
    RecordPrinter(console, labels).Fields(received.record, 2);
}

} // namespace exchange
