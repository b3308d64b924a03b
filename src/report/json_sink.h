#pragma once

// Where an evaluation's JSON goes. The shapes are written once (evaluation_json.h); a sink
// encodes them: as text for the record here (the core takes no JSON library), as the
// library's values for the command line's output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlr {

class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void BeginObject() = 0;
    virtual void BeginArray() = 0;
    virtual void End() = 0;
    virtual void Key(std::string_view key) = 0;
    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int(std::int64_t value) = 0;
    // Null when not finite; a float as its "%.9g" text, which reads back to the same float.
    virtual void Double(double value) = 0;
    virtual void Float(float value) = 0;
    // UTF-8, or Latin-1 bytes taken as such (Utf8Text).
    virtual void String(std::string_view text) = 0;

    // j["key"].Double(x)
    JsonSink& operator[](std::string_view key) {
        Key(key);
        return *this;
    }
};

// JSON text appended to a string: strings as valid UTF-8 with every control character
// escaped, numbers in the C locale (doubles as the shortest text that reads back to them).
class JsonTextSink final : public JsonSink {
public:
    explicit JsonTextSink(std::string& out) : out_(out) {}
    void BeginObject() override;
    void BeginArray() override;
    void End() override;
    void Key(std::string_view key) override;
    void Null() override;
    void Bool(bool value) override;
    void Int(std::int64_t value) override;
    void Double(double value) override;
    void Float(float value) override;
    void String(std::string_view text) override;

private:
    void Open(char opener, char closer);
    void BeforeValue();
    void Quoted(std::string_view text);

    std::string& out_;
    struct Level {
        char closer;
        bool empty;
    };
    // The shapes nest a few levels deep: kept in place, not allocated a record at a time.
    std::array<Level, 16> open_{};
    std::size_t depth_ = 0;
    bool afterKey_ = false;
};

} // namespace qlr
