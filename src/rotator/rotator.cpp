#include "rotator.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qlr::rotator {
namespace {

std::optional<double> Number(const std::string& line) {
    double value = 0;
    const char* end = line.data() + line.size();
    const auto [at, status] = std::from_chars(line.data(), end, value);
    if (status != std::errc() || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

std::optional<int> ReportCode(const std::string& line) {
    constexpr char kPrefix[] = "RPRT ";
    if (line.rfind(kPrefix, 0) != 0) {
        return std::nullopt;
    }
    int code = 0;
    const char* from = line.data() + sizeof kPrefix - 1;
    const char* end = line.data() + line.size();
    const auto [at, status] = std::from_chars(from, end, code);
    if (status != std::errc() || at != end) {
        return std::nullopt;
    }
    return code;
}

bool RotctldRotator::Report(const std::string& command, std::string& error) {
    if (!transport_.SendLine(command, error)) {
        return false;
    }
    std::string line;
    if (!transport_.ReadLine(line, timeout_, error)) {
        error = "no answer to '" + command + "' from the rotator: " + error;
        return false;
    }
    const std::optional<int> code = ReportCode(line);
    if (!code) {
        error = "the rotator answered '" + line + "' to '" + command + "'";
        return false;
    }
    if (*code != 0) {
        error = "the rotator refused '" + command + "' (" + line +
                (*code == -1 ? ": outside its limits?)" : ")");
        return false;
    }
    return true;
}

bool RotctldRotator::Point(const Pointing& to, std::string& error) {
    return Report("P " + Fixed(to.azimuthDeg) + " " + Fixed(to.elevationDeg), error);
}

std::optional<Pointing> RotctldRotator::Position(std::string& error) {
    if (!transport_.SendLine("p", error)) {
        return std::nullopt;
    }
    std::string az;
    std::string el;
    if (!transport_.ReadLine(az, timeout_, error)) {
        error = "no answer to 'p' from the rotator: " + error;
        return std::nullopt;
    }
    if (const std::optional<int> code = ReportCode(az)) {
        error = "the rotator could not say where it points (" + az + ")";
        return std::nullopt;
    }
    if (!transport_.ReadLine(el, timeout_, error)) {
        error = "the rotator gave no elevation: " + error;
        return std::nullopt;
    }
    const std::optional<double> a = Number(az);
    const std::optional<double> e = Number(el);
    if (!a || !e) {
        error = "the rotator answered '" + az + "', '" + el + "' to 'p', not a position";
        return std::nullopt;
    }
    return Pointing{*a, *e};
}

bool RotctldRotator::Stop(std::string& error) {
    return Report("S", error);
}

} // namespace qlr::rotator
