#!/usr/bin/env python3
"""Gera a tabela de CFOP que o programa leva consigo.

Origem: data/referencia/cfop.csv, a tabela oficial dos Códigos Fiscais de
Operações e Prestações (CFOP), anexo do Convênio s/nº de 15 de dezembro de
1970 (SINIEF), na redação dada pelo Ajuste SINIEF 07/2001 e pelos ajustes
que o alteraram depois; pública, publicada pelo CONFAZ e repetida nos
regulamentos do ICMS dos estados. O arquivo foi transcrito da tabela oficial,
um código por linha, só com os códigos de lançamento (os títulos de grupo
terminados em "00" ficam de fora); as descrições são os títulos dos códigos,
sem as notas explicativas. Quando o CONFAZ publicar mudanças, edite o
cfop.csv e rode este script de novo.

Entrada: data/referencia/cfop.csv (cabeçalho; ";"; COD;DESCR), no formato de
".\\data\\CFOP.txt".
Saída: data/referencia/CFOPPadrao.cpp, a mesma tabela dentro do programa,
gravada em ".\\data\\CFOP.txt" quando falta lá.

Uso: scripts/gera-cfop.py
"""
import os
import sys

raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
pasta = os.path.join(raiz, "data", "referencia")
with open(os.path.join(pasta, "cfop.csv"), encoding="utf-8") as f:
    texto = f.read()

linhas = texto.splitlines()
if not linhas or linhas[0] != "COD;DESCR":
    sys.exit("cabeçalho esperado: COD;DESCR")
codigos = set()
for n, l in enumerate(linhas[1:], 2):
    cod, _, descr = l.partition(";")
    if not (cod.isdigit() and len(cod) == 4 and cod[0] in "123567" and not cod.endswith("00")):
        sys.exit("linha %d: código inválido: %r" % (n, cod))
    if cod in codigos:
        sys.exit("linha %d: código repetido: %s" % (n, cod))
    if not descr.strip() or '"' in descr or ";" in descr:
        sys.exit("linha %d: descrição vazia ou com ; ou aspas" % n)
    codigos.add(cod)

with open(os.path.join(pasta, "CFOPPadrao.cpp"), "w", encoding="utf-8", newline="\n") as f:
    f.write("// Gerado por scripts/gera-cfop.py a partir de data/referencia/cfop.csv (tabela\n")
    f.write("// oficial de CFOP do Convênio s/nº de 1970, SINIEF; origem no script): não\n")
    f.write("// editar à mão.\n")
    f.write('#include "data/QuorDBReferencia.h"\n\n')
    f.write("namespace {\n// %d códigos.\nconst char CFOPs[] =\n" % len(codigos))
    for l in texto.splitlines(True):
        f.write('    "%s"\n' % l.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n"))
    f.write(";\n}  // namespace\n\n")
    f.write("QByteArray CFOPPadrao()\n{\n")
    f.write("    return QByteArray::fromRawData(CFOPs, qsizetype(sizeof(CFOPs) - 1));\n}\n")
print("%d códigos" % len(codigos))
