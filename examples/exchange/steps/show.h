// Prints a received record, field by field, as a view of the message that it came in shows it.
#pragma once

#include "host/console.h"
#include "host/printable.h"
#include "transport/channel.h"

#include <common/record_format.h>

#include <string>
#include <string_view>
#include <tuple>

namespace exchange {

// What a field stands for in this conversation: Label<&Credentials::userName>{"device"}. The records number most of
// their fields, and leave the meaning to those who exchange them.
template <auto Member>
struct Label {
    const char* text;

    bool IsOf(const void* member) const { return member == vyn_connector::common::MemberId<Member>(); }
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

template <typename Record>
void ShowSizes(Console& console, const Received<Record>& received)
{
    console.Line(fmt::format("{}: {} on the wire, {} in the arena", Codec<Record>::name,
                             Amount(sizeof(received.wire), "byte"), received.arena.size()));
}

template <typename Record, typename... Labels>
void Show(Console& console, const Received<Record>& received, const std::tuple<Labels...>& labels = {})
{
    constexpr std::size_t valueColumn = 34;
    const auto labelOf = [&labels](const void* member) {
        std::string_view found;
        std::apply([&](const auto&... label) { ((found = label.IsOf(member) ? label.text : found), ...); }, labels);
        return found;
    };
    const auto shown = [](std::string_view name, const std::string& text) {
        return name == "address" || text.find("://") != std::string::npos ? WithoutPassword(text) : text;
    };

    ShowSizes(console, received);
    vyn_connector::common::ForEachLine(received.View(), [&](const vyn_connector::common::RecordLine& line) {
        const std::string_view label = labelOf(line.member);
        const std::string name = label.empty() ? shown("", line.name) : fmt::format("{:<8} {}", line.name, label);
        console.Field(fmt::format("{:{}}{}{}", "", 2 + 2 * line.depth, name, line.value.empty() ? "" : " "),
                      valueColumn, shown(line.name, line.value));
    });
}

} // namespace exchange
