#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only when one is missing.
# Sourced by ./run and ./test.

qlr_packages=(
    cmake g++ ninja-build qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    ca-certificates clang-format locales fonts-dejavu-core liberfa-dev
)

qlr_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

qlr_install_missing() {
    local missing=() p
    for p in "${qlr_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        qlr_as_root apt-get update -qq
        qlr_as_root env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# The tests check that numbers do not change under a locale with a decimal comma.
qlr_ensure_german_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        echo "Generating the de_DE.UTF-8 locale for the tests"
        qlr_as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen ||
            echo 'de_DE.UTF-8 UTF-8' | qlr_as_root tee -a /etc/locale.gen >/dev/null
        qlr_as_root locale-gen >/dev/null
    fi
}

qlr_configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

qlr_build() {
    qlr_configure "$@"
    cmake --build "$1"
}
