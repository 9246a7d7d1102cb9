#pragma once

#include <QString>

#include <string_view>
#include <type_traits>

namespace orvo {

// What a tool installs itself into (host/toolhost.h).
class ToolHost;

// A tool window's identity. Each tool declares its own in its folder, in the
// namespace Tool, so that a window reads as Tool::Diary wherever it is named:
//   namespace orvo::Tool { inline constexpr ToolId Diary{"Diary", "亲密日记薄"}; }
struct ToolId {
    const char *name;    // unique among the tools
    const char *caption; // the window's caption (UTF-8)
    friend bool operator==(const ToolId &a, const ToolId &b) { return std::string_view(a.name) == b.name; }
};

// The mode a tool's window is opened in (or, for a single window that is
// already open, switched to): one of the tool's own mode enums, carried by
// the router to the tool's entry.
class ToolMode {
public:
    constexpr ToolMode() = default;
    template <typename Mode>
    requires std::is_enum_v<Mode>
    constexpr ToolMode(Mode mode) : m_value(static_cast<int>(mode)) {}
    template <typename Mode> constexpr Mode as() const { return static_cast<Mode>(m_value); }
    constexpr int value() const { return m_value; }
    friend constexpr bool operator==(ToolMode, ToolMode) = default;

private:
    int m_value = 0;
};

// The caption of a tool's window.
inline QString toolCaption(ToolId tool)
{
    return QString::fromUtf8(tool.caption);
}

} // namespace orvo
