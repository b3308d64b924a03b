/*
 * Builds an ordered JSON tree from a stream of sink calls, and uses such streams to add a
 * judgement to an output object. Each value passes through Put, which makes it the root, stores it
 * under the last key or appends it to the innermost open array. Inside an object, Key must
 * therefore precede its value, and each Begin needs an End.
 */
#include "evaluation_json.h"

#include "cli_support.h"
#include "gt/utf8_text.h"

namespace qlr::cli {

nlohmann::ordered_json& JsonValueSink::Put(nlohmann::ordered_json value) {
    if (open_.empty()) {
        root_ = std::move(value);
        return root_;
    }
    nlohmann::ordered_json& into = *open_.back();
    if (into.is_object()) {
        return into[key_] = std::move(value);
    }
    into.push_back(std::move(value));
    return into.back();
}

void JsonValueSink::BeginObject() {
    // The stored pointer stays valid because a parent gains no new element until this child has
    // ended.
    open_.push_back(&Put(nlohmann::ordered_json::object()));
}

void JsonValueSink::BeginArray() {
    open_.push_back(&Put(nlohmann::ordered_json::array()));
}

void JsonValueSink::End() {
    open_.pop_back();
}

void JsonValueSink::Key(std::string_view key) {
    key_.assign(key);
}

void JsonValueSink::Null() {
    Put(nullptr);
}

void JsonValueSink::Bool(bool value) {
    Put(value);
}

void JsonValueSink::Int(std::int64_t value) {
    Put(value);
}

void JsonValueSink::Double(double value) {
    Put(DoubleJson(value));
}

void JsonValueSink::Float(float value) {
    Put(FloatJson(value));
}

void JsonValueSink::String(std::string_view text) {
    Put(Utf8Text(text));
}

void AddJudgement(nlohmann::ordered_json& out, const Judged& judged) {
    out["warnings"] = JsonOf([&](JsonSink& j) { WriteStrings(j, judged.warnings); });
    // Without published data the key is left out, not set to null.
    if (judged.published) {
        out["published"] = JsonOf([&](JsonSink& j) { WritePublished(j, *judged.published); });
    }
    out["uncertainty"] = JsonOf([&](JsonSink& j) { WriteUncertainty(j, judged.budget); });
}

} // namespace qlr::cli
