#!/usr/bin/env bash
# Páginas das impressões fiscais (DANFCe, DANFE, DACTE ...) como imagens PNG, para ver
# a olho: roda os testes das impressões, que gravam os PDFs dos exemplos na
# pasta pedida, e converte cada página com o pdftoppm.
#   scripts/impressos-png.sh PASTA_SAIDA
# Variáveis: BUILD_DIR (padrão build), MONTAR=0 para usar os testes já montados,
# DPI (padrão 110).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "uso: $0 PASTA_SAIDA" >&2
  exit 2
fi
SAIDA="$(realpath -m "$1")"
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$RAIZ/build}"
case "$BUILD" in /*) ;; *) BUILD="$RAIZ/$BUILD" ;; esac

if [ "${MONTAR:-1}" != "0" ]; then
  cmake --build "$BUILD" -j3 --target test_fiscal_printouts
fi
mkdir -p "$SAIDA"
BALVEX_IMPRESSOS_SAIDA="$SAIDA" QT_QPA_PLATFORM=offscreen "$BUILD/test_fiscal_printouts" >/dev/null
for pdf in "$SAIDA"/*.pdf; do
  pdftoppm -r "${DPI:-110}" -png "$pdf" "${pdf%.pdf}"
done
ls "$SAIDA"/*.png
