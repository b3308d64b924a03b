#pragma once

// The evaluation's shapes (report/evaluation_json.h) as the library's JSON values, so that
// gt, batch and auto print what the record holds, in the command line's number format.

#include "gt/evaluation.h"
#include "report/evaluation_json.h"

#include <nlohmann/json.hpp>

namespace qlr::cli {

class JsonValueSink final : public JsonSink {
public:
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

    nlohmann::ordered_json Take() { return std::move(root_); }

private:
    nlohmann::ordered_json& Put(nlohmann::ordered_json value);

    nlohmann::ordered_json root_;
    std::vector<nlohmann::ordered_json*> open_;
    std::string key_;
};

// JsonOf([&](JsonSink& j) { WriteSteps(j, result); })
template <class Write> nlohmann::ordered_json JsonOf(Write&& write) {
    JsonValueSink sink;
    write(static_cast<JsonSink&>(sink));
    return sink.Take();
}

// Adds "warnings" (array), "published" (Moon and Cas-A) and "uncertainty".
void AddJudgement(nlohmann::ordered_json& out, const Judged& judged);

} // namespace qlr::cli
