#!/usr/bin/env bash
# Captura de uma tela do programa, sem monitor (Xvfb):
#   scripts/screenshot.sh TELA SAIDA.png
# Monta o programa (montagem de desenvolvimento, onde BALVEX_TELA e
# BALVEX_CAPTURA valem), copia-o para uma pasta do programa temporária, roda a
# partida num banco novo, abre a tela do número dado e grava a imagem da janela.
# Variáveis: BUILD_DIR (padrão build), MONTAR=0 para usar o executável já montado,
# TAMANHO_TELA (padrão 1280x800) para o tamanho da tela virtual; BALVEX_ABA=n[,m]
# escolhe a aba (e a aba dentro dela) da tela aberta; BALVEX_ACAO=<item de menu>
# (MenuAtualizar: o Sobre) captura a janela que o item abre.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "uso: $0 TELA SAIDA.png" >&2
  exit 2
fi
TELA="$1"
SAIDA="$(realpath -m "$2")"
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$RAIZ/build}"
case "$BUILD" in /*) ;; *) BUILD="$RAIZ/$BUILD" ;; esac

if ! command -v xvfb-run >/dev/null 2>&1; then
  "$RAIZ/scripts/install-deps.sh"
fi

if [ "${MONTAR:-1}" = "1" ] || [ ! -x "$BUILD/balvex" ]; then
  GERADOR=""
  command -v ninja >/dev/null 2>&1 && GERADOR="-G Ninja"
  cmake -S "$RAIZ" -B "$BUILD" $GERADOR -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$BUILD" --target balvex -j "$(nproc)"
fi

PASTA="$(mktemp -d /tmp/balvex-captura-XXXXXX)"
trap 'rm -rf "$PASTA"' EXIT
cp "$BUILD/balvex" "$PASTA/balvex"

# Dia de hoje contado desde 30/12/1899 (como o Config.ini guarda datas): a
# partida não é a primeira do dia, então não oferece atualização nem baixa
# arquivos; o serviço aponta para um endereço local fechado.
HOJE_UTC=$(date -u -d "$(date +%F)" +%s)
DIAS=$(( HOJE_UTC / 86400 + 25569 ))
printf '[DADOS]\r\nApi Endereco=https://127.0.0.1:9\r\nUltima Verificacao Tabelas=%s\r\n' "$DIAS" > "$PASTA/Config.ini"

mkdir -p "$(dirname "$SAIDA")"
rm -f "$SAIDA"
cd "$PASTA"
BALVEX_TELA="$TELA" BALVEX_CAPTURA="$SAIDA" QT_QPA_PLATFORM=xcb \
  timeout 300 xvfb-run -a -s "-screen 0 ${TAMANHO_TELA:-1280x800}x24" "$PASTA/balvex"
if [ ! -s "$SAIDA" ]; then
  echo "a captura não foi gravada" >&2
  exit 1
fi
echo "$SAIDA"
