#include "json_sink.h"

#include "gt/c_format.h"
#include "gt/utf8_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qlr {

void JsonTextSink::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (!open_.back().empty) {
            out_ += ',';
        }
        open_.back().empty = false;
    }
}

void JsonTextSink::BeginObject() {
    BeforeValue();
    out_ += '{';
    open_.push_back({'}', true});
}

void JsonTextSink::BeginArray() {
    BeforeValue();
    out_ += '[';
    open_.push_back({']', true});
}

void JsonTextSink::End() {
    out_ += open_.back().closer;
    open_.pop_back();
}

void JsonTextSink::Key(std::string_view key) {
    BeforeValue();
    // The writer's own names (letters, digits, "_"): nothing to escape.
    out_ += '"';
    out_.append(key);
    out_ += "\":";
    afterKey_ = true;
}

void JsonTextSink::Null() {
    BeforeValue();
    out_ += "null";
}

void JsonTextSink::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonTextSink::Int(std::int64_t value) {
    BeforeValue();
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonTextSink::Double(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    AppendGeneral(out_, value, 17);
}

void JsonTextSink::Float(float value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    AppendGeneral(out_, static_cast<double>(value), 9);
}

void JsonTextSink::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
}

void JsonTextSink::Quoted(std::string_view text) {
    out_ += '"';
    // Most texts are plain printable ASCII (names, numbers, stamps): taken as they are; a
    // campaign writes a few dozen of them a row.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7f; ++c) {
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        }
        return plain;
    }();
    std::size_t i = 0;
    while (i < text.size() && kPlain[static_cast<unsigned char>(text[i])]) {
        ++i;
    }
    if (i == text.size()) {
        out_.append(text);
        out_ += '"';
        return;
    }
    for (const char c : Utf8Text(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (u < 0x20 || u == 0x7f) {
            out_ += FormatC("\\u%04x", u);
        } else {
            out_ += c;
        }
    }
    out_ += '"';
}

} // namespace qlr
