#!/usr/bin/env python3
"""Gera a tabela de municípios que o programa leva consigo.

Entrada: a lista do IBGE (TSV: código de 7 dígitos, nome, nome do estado),
por padrão data/referencia/municipios-ibge.tsv (copiado por scripts/copia-dados.sh).
Saídas:
  data/referencia/municipios.csv     no formato de ".\\data\\municipios.csv"
                                     (cabeçalho; ";"; CODIGO;NOME;UF)
  data/referencia/MunicipiosPadrao.cpp  a mesma tabela dentro do programa,
                                     gravada em ".\\data" quando falta lá.

Uso: scripts/gera-municipios.py [arquivo.tsv]
"""
import csv
import os
import sys

UF = {
    "Acre": "AC", "Alagoas": "AL", "Amapá": "AP", "Amazonas": "AM", "Bahia": "BA",
    "Ceará": "CE", "Distrito Federal": "DF", "Espírito Santo": "ES", "Goiás": "GO",
    "Maranhão": "MA", "Mato Grosso": "MT", "Mato Grosso do Sul": "MS",
    "Minas Gerais": "MG", "Pará": "PA", "Paraíba": "PB", "Paraná": "PR",
    "Pernambuco": "PE", "Piauí": "PI", "Rio de Janeiro": "RJ",
    "Rio Grande do Norte": "RN", "Rio Grande do Sul": "RS", "Rondônia": "RO",
    "Roraima": "RR", "Santa Catarina": "SC", "São Paulo": "SP", "Sergipe": "SE",
    "Tocantins": "TO",
}

raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
entrada = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, "data", "referencia", "municipios-ibge.tsv")

linhas = []
with open(entrada, encoding="utf-8") as f:
    leitor = csv.reader(f, delimiter="\t")
    next(leitor)  # cabeçalho
    for r in leitor:
        if not r:
            continue
        codigo, nome, estado = r[0].strip(), r[1].strip(), r[2].strip()
        if not (codigo.isdigit() and len(codigo) == 7):
            sys.exit("código inválido: %r" % codigo)
        if estado not in UF:
            sys.exit("estado desconhecido: %r" % estado)
        if ";" in nome or '"' in nome:
            nome = '"' + nome.replace('"', '""') + '"'
        linhas.append((int(codigo), nome, UF[estado]))
linhas.sort()

texto = "CODIGO;NOME;UF\n" + "".join("%d;%s;%s\n" % l for l in linhas)
pasta = os.path.join(raiz, "data", "referencia")
os.makedirs(pasta, exist_ok=True)
with open(os.path.join(pasta, "municipios.csv"), "w", encoding="utf-8", newline="") as f:
    f.write(texto)

with open(os.path.join(pasta, "MunicipiosPadrao.cpp"), "w", encoding="utf-8", newline="\n") as f:
    f.write("// Gerado por scripts/gera-municipios.py a partir de data/referencia/municipios.csv:\n")
    f.write("// não editar à mão.\n")
    f.write('#include "data/QuorDBReferencia.h"\n\n')
    f.write("namespace {\n// %d municípios.\nconst char Municipios[] =\n" % len(linhas))
    for l in texto.splitlines(True):
        f.write('    "%s"\n' % l.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n"))
    f.write(";\n}  // namespace\n\n")
    f.write("QByteArray MunicipiosPadrao()\n{\n")
    f.write("    return QByteArray::fromRawData(Municipios, qsizetype(sizeof(Municipios) - 1));\n}\n")
print("%d municípios" % len(linhas))
