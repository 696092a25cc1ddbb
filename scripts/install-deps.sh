#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and fuzzing need.
# Idempotent: asks dpkg first and runs `apt-get update` once, only when something is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache ca-certificates python3
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libasio-dev libcurl4-openssl-dev libre2-dev libpcre2-dev
  libeditorconfig-dev libidn2-dev libunistring-dev libyaml-dev
  clang libclang-rt-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
# --no-install-recommends: libasio-dev would otherwise pull in the Boost headers.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
