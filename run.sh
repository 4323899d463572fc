#!/usr/bin/env bash
# Installs what is missing, builds, and starts Dossaro.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
exec build/ui/dossaro
