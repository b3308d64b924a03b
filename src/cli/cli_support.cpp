#include "cli_support.h"

#include "flux/file_io.h"
#include "gt/c_format.h"
#include "gt/conversions.h"
#include "system/system.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace qlr::cli {
namespace {

bool OnlyBlanksFrom(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            return false;
        }
    }
    return true;
}

std::string Quoted(std::string_view option, const std::string& text, const char* what) {
    return std::string(option) + ": '" + text + "' is not " + what;
}

} // namespace

float ParseDecimalOption(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    const auto value = ReadDecimal(text, &used);
    if (!value || !OnlyBlanksFrom(text, used)) {
        throw UsageError(Quoted(option, text, "a number"));
    }
    // inf, nan and numbers beyond the 32-bit float (1e39) cannot be a measurement.
    if (!std::isfinite(*value)) {
        throw UsageError(Quoted(option, text, "a finite number in the 32-bit range"));
    }
    return *value;
}

std::int32_t ParseIntegerOption(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    const auto value = ReadInteger(text, &used);
    if (!value || !OnlyBlanksFrom(text, used)) {
        throw UsageError(Quoted(option, text, "an integer in the 32-bit range"));
    }
    return *value;
}

void RequireOneLine(const char* option, const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw UsageError(std::string(option) + ": '" + text +
                             "' contains a line break or another control character");
        }
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::string reason;
    std::optional<std::string> bytes =
        qlr::ReadWholeFile(system::Utf8Path(path), &reason, kMaxInputBytes);
    if (!bytes) {
        throw FileError("cannot read " + path + ": " + reason);
    }
    return std::move(*bytes);
}

nlohmann::ordered_json FloatJson(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The text itself travels in the one JSON type we never use otherwise (binary), and
    // JsonText writes it as the number. No reading back through the system's sscanf,
    // which MinGW's does not round correctly.
    std::string text;
    AppendGeneral(text, static_cast<double>(value), 9);
    return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

namespace {

void AppendJson(std::string& out, const nlohmann::ordered_json& value) {
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        out.append(bytes.begin(), bytes.end());
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            AppendJson(out, item);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i) {
                out += ',';
            }
            AppendJson(out, value[i]);
        }
        out += ']';
        return;
    }
    default:
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

nlohmann::ordered_json DoubleJson(double value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    return value;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += FormatC("\\x%02x", byte);
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

} // namespace qlr::cli
