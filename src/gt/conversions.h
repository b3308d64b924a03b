#pragma once

// How the form turns its texts into the setup's numbers and back. Reading follows
// sscanf ("%lf", "%ld"): leading blanks skipped, trailing text ignored. Showing follows
// printf ("%.*g" with precision 6, "%ld"). All in the C locale.

#include "messages.h"
#include "test_setup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlr {

// What the flux retrieval puts in a flux field the observatory did not publish.
inline constexpr char kNoData[] = "no data";
inline constexpr int kDecimalPrecision = 6;

// The number at the start of text, narrowed to float; nullopt when there is none.
// consumed, when given, receives the count of characters the number took (blanks
// before it included).
std::optional<float> ReadDecimal(std::string_view text, std::size_t* consumed = nullptr);

// The integer at the start of text; nullopt when there is none, or when it does not
// fit the 32-bit field.
std::optional<std::int32_t> ReadInteger(std::string_view text, std::size_t* consumed = nullptr);

std::string ShowDecimal(float value);
std::string ShowInteger(std::int32_t value);

// atoi's reading: blanks, one sign, digits up to the first non-digit; 0 without a
// digit. Values beyond the 32-bit range saturate.
std::int32_t AtoiValue(std::string_view text);

// Refreshes the flux numbers from the flux texts: a text of exactly "no data" keeps its
// number (the retrieval stored 0 with it); any other text is read as atoi reads it.
void RefreshFluxValues(const std::array<std::string, kFluxCount>& texts,
                       std::array<std::int32_t, kFluxCount>& values);

} // namespace qlr
