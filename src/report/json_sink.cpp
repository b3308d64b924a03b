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
    // The writer's own names (letters, digits, "_"): nothing to escape. `,"key":` in one
    // append: a campaign writes a hundred of them a row.
    char text[64];
    std::size_t n = 0;
    if (!open_.empty() && !open_.back().empty) {
        text[n++] = ',';
    }
    if (!open_.empty()) {
        open_.back().empty = false;
    }
    if (key.size() + 4 > sizeof text) {
        out_.append(text, n);
        out_ += '"';
        out_.append(key);
        out_ += "\":";
    } else {
        text[n++] = '"';
        key.copy(text + n, key.size());
        n += key.size();
        text[n++] = '"';
        text[n++] = ':';
        out_.append(text, n);
    }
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
    // The shortest text that reads back to the same double ("4.34", not the "%.17g"
    // 4.3399999999999999): the same value in a third of the time, and as gt --json shows it.
    char text[32];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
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
