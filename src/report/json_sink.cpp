#include "json_sink.h"

#include "gt/c_format.h"
#include "gt/utf8_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace qlr {
namespace {

// The texts of numbers written lately, by their bits: a campaign's records repeat most of
// their numbers row after row (the antenna, the frequency, the air, the budget), and
// formatting a double is most of a record's cost. The text is a function of the bits alone.
class RecentNumbers {
public:
    template <typename Format> void Append(std::string& out, std::uint64_t bits, Format format) {
        Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)];
        if (entry.size != 0 && entry.bits == bits) {
            out.append(entry.text, entry.size);
            return;
        }
        const std::size_t at = out.size();
        format(out);
        const std::size_t size = out.size() - at;
        if (size <= sizeof entry.text) {
            entry.bits = bits;
            entry.size = static_cast<std::uint8_t>(size);
            std::memcpy(entry.text, out.data() + at, size);
        }
    }

private:
    static constexpr int kBits = 8;
    struct Entry {
        std::uint64_t bits = 0;
        std::uint8_t size = 0; // 0: empty
        char text[31] = {};
    };
    std::array<Entry, std::size_t{1} << kBits> entries_{};
};

RecentNumbers& RecentDoubles() {
    thread_local RecentNumbers numbers;
    return numbers;
}

RecentNumbers& RecentFloats() {
    thread_local RecentNumbers numbers;
    return numbers;
}

} // namespace

void JsonTextSink::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0) {
        if (!open_[depth_ - 1].empty) {
            out_ += ',';
        }
        open_[depth_ - 1].empty = false;
    }
}

void JsonTextSink::Open(char opener, char closer) {
    if (depth_ == open_.size()) {
        throw std::logic_error("JSON nested too deep for the record's writer");
    }
    BeforeValue();
    out_ += opener;
    open_[depth_++] = {closer, true};
}

void JsonTextSink::BeginObject() {
    Open('{', '}');
}

void JsonTextSink::BeginArray() {
    Open('[', ']');
}

void JsonTextSink::End() {
    out_ += open_[--depth_].closer;
}

void JsonTextSink::Key(std::string_view key) {
    // The writer's own names (letters, digits, "_"): nothing to escape. `,"key":` in one
    // append: a campaign writes a hundred of them a row.
    char text[64];
    std::size_t n = 0;
    if (depth_ > 0) {
        if (!open_[depth_ - 1].empty) {
            text[n++] = ',';
        }
        open_[depth_ - 1].empty = false;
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
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    RecentDoubles().Append(out_, bits, [value](std::string& out) {
        char text[32];
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    });
}

void JsonTextSink::Float(float value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    RecentFloats().Append(out_, bits, [value](std::string& out) {
        AppendGeneral(out, static_cast<double>(value), 9);
    });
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
