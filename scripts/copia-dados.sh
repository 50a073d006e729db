#!/usr/bin/env bash
# Copia para dentro do repositório os dados que o programa leva consigo:
#  - data/schemas/       esquemas XSD oficiais da NF-e/NFC-e (PL_010b 1.30 e
#                        eventos), do CT-e (PL_CTe_400) e do MDF-e (PL_MDFe_300),
#                        publicados pelas autoridades fiscais; nunca editados;
#  - data/icp-brasil-ca/ certificados públicos das AC da ICP-Brasil, que
#                        autenticam os servidores das autorizadoras;
#  - data/referencia/    municípios do IBGE (municipios-ibge.tsv), a lista
#                        oficial dos endereços dos serviços da NF-e
#                        (nfe-webservices.json) e os endereços do CT-e das
#                        autorizadoras próprias de MG, MS, MT e PR, com a
#                        versão do SOAP de cada uma (cte-4.00-mg-ms-mt-pr.csv).
#                        Os scripts gera-servicos-*.py fazem deles as tabelas
#                        de serviços embutidas no programa.
# Origem: a pasta de dados compartilhados da equipe, por padrão ../shared ao
# lado do repositório (ou a pasta dada como primeiro argumento). Só este
# script lê essa pasta; a montagem e os testes usam a cópia do repositório.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
origem="${1:-$raiz/../shared}"
if [ ! -d "$origem/schemas" ] || [ ! -d "$origem/data" ]; then
  echo "Pasta de origem sem schemas/ e data/: $origem" >&2
  exit 1
fi
rm -rf "$raiz/data/schemas" "$raiz/data/icp-brasil-ca"
mkdir -p "$raiz/data/schemas" "$raiz/data/referencia"
cp -R "$origem/schemas/NFe" "$origem/schemas/CTe" "$origem/schemas/MDFe" "$origem/schemas/README.md" "$raiz/data/schemas/"
cp -R "$origem/data/icp-brasil-ca" "$raiz/data/icp-brasil-ca"
cp "$origem/data/municipios-ibge.tsv" "$origem/data/nfe-webservices.json" "$raiz/data/referencia/"
cp "$origem/data/servicos/cte-4.00-mg-ms-mt-pr.csv" "$raiz/data/referencia/"
echo "Dados copiados de $origem"
