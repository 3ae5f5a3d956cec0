#!/usr/bin/env bash
# Installs what is missing, builds, makes the empty practice database if there is none,
# and starts the trainer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
if [ ! -f program/db/StCkDb.vqd ]; then
  build/tools/keyvora-make-db program
fi
exec program/keyvora "$@"
