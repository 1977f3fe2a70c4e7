#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages when any is missing.
# OpenBLAS comes in three builds: the pthread one (libopenblas-pthread-dev) for the library's host
# steps, the serial one's static library (libopenblas-serial-dev), linked into the
# simulated GPU as its device BLAS, and the OpenMP one, which a test selects for the
# program beside the other two.
set -euo pipefail
packages=(cmake ninja-build g++ gfortran libopenblas-pthread-dev libopenblas-serial-dev libopenblas0-openmp
          libboost-dev libboost-thread-dev libgtest-dev libgmock-dev libbenchmark-dev pkg-config doxygen
          groff-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
