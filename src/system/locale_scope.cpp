// The C locale for the scope of a number's formatting or reading, whatever the process's
// locale: POSIX switches the thread's locale, Windows its per-thread setlocale. And the
// user's locale for the system's error texts, loaded only when one is needed.

#include "system.h"

#include <atomic>
#include <clocale>
#include <cstring>

#include <locale.h>

namespace qlr::system {

namespace {

std::atomic<bool> g_userLanguageForErrors{false};

} // namespace

void UseUserLanguageForErrors() {
    g_userLanguageForErrors = true;
}

const char* ErrorText(int code) {
    if (g_userLanguageForErrors) {
        static const bool loaded = [] {
            std::setlocale(LC_CTYPE, "");
#ifdef LC_MESSAGES
            std::setlocale(LC_MESSAGES, "");
#endif
            return true;
        }();
        static_cast<void>(loaded);
    }
    return std::strerror(code);
}

#ifdef _WIN32
CLocaleScope::CLocaleScope() {
    // Switching costs two setlocale calls (slow, under Wine about 65 us each): skipped when
    // the locale already has C's decimal point, the only thing of a locale that the
    // program's formats (no grouping flag) read or write.
    const lconv* numbers = std::localeconv();
    if (numbers && numbers->decimal_point && std::strcmp(numbers->decimal_point, ".") == 0) {
        return;
    }
    switched_ = true;
    previousMode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* current = std::setlocale(LC_ALL, nullptr);
    previousName_ = current ? current : "C";
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope() {
    if (!switched_) {
        return;
    }
    std::setlocale(LC_ALL, previousName_.c_str());
    _configthreadlocale(previousMode_);
}
#else
namespace {

locale_t CLocale() {
    // Made once and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

CLocaleScope::CLocaleScope() : previousLocale_(uselocale(CLocale())) {}

CLocaleScope::~CLocaleScope() {
    uselocale(static_cast<locale_t>(previousLocale_));
}
#endif

} // namespace qlr::system
