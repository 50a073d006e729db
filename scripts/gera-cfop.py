#!/usr/bin/env python3
"""Gera a tabela de CFOP que o programa leva consigo.

Origem: data/referencia/cfop.csv, os Códigos Fiscais de Operações e Prestações
(CFOP) do Anexo do Convênio s/nº de 15 de dezembro de 1970 (SINIEF), na redação
do Ajuste SINIEF 07/2001 e dos Ajustes SINIEF que o alteraram depois, entre eles
os que incluíram os códigos de ato cooperativo (remessa e fixação de preço:
1131, 1132, 1135, 5131, 5132 e as devoluções 1213, 1214, 5213 a 5215;
fornecimento: 1159, 5159, 5160 e as devoluções 1215, 1216, 5216; com os pares
2xxx e 6xxx), do Recof-Sped (1129, 1212, 3129, 3212, 5129, 5212, 7129, 7212 e
os pares 2xxx e 6xxx), da armazenagem de combustível (1665, 1666, 2665, 2666)
e da venda de combustível a consumidor de outra unidade da Federação (6667),
e o grupo dos sistemas de integração e parceria rural com os títulos do Ajuste
SINIEF 20/19 (operações internas: 1451 a 1456 e 5451 a 5456) e do Ajuste SINIEF
09/20 (interestaduais: 2451 a 2456 e 6451 a 6456).
O 6405 não existe na tabela oficial e não entra.

O que o arquivo tem: um código por linha, só os códigos de lançamento (os
títulos de grupo, como 1.100, 1.150 e 1.450, ficam de fora);
as descrições são os títulos dos códigos, sem as notas explicativas. Quando o
CONFAZ publicar mudanças, edite o cfop.csv e rode este script de novo.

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
    titulo = cod.endswith("00") or cod[1:] == "450"
    if not (cod.isdigit() and len(cod) == 4 and cod[0] in "123567" and not titulo):
        sys.exit("linha %d: código inválido: %r" % (n, cod))
    if cod in codigos:
        sys.exit("linha %d: código repetido: %s" % (n, cod))
    if not descr.strip() or '"' in descr or ";" in descr:
        sys.exit("linha %d: descrição vazia ou com ; ou aspas" % n)
    codigos.add(cod)

with open(os.path.join(pasta, "CFOPPadrao.cpp"), "w", encoding="utf-8", newline="\n") as f:
    f.write("// Gerado por scripts/gera-cfop.py a partir de data/referencia/cfop.csv (CFOP\n")
    f.write("// do Convênio s/nº de 1970, SINIEF, e seus ajustes; o que leva está no script): não\n")
    f.write("// editar à mão.\n")
    f.write('#include "data/QuorDBReferencia.h"\n\n')
    f.write("namespace {\n// %d códigos.\nconst char CFOPs[] =\n" % len(codigos))
    for l in texto.splitlines(True):
        f.write('    "%s"\n' % l.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n"))
    f.write(";\n}  // namespace\n\n")
    f.write("QByteArray CFOPPadrao()\n{\n")
    f.write("    return QByteArray::fromRawData(CFOPs, qsizetype(sizeof(CFOPs) - 1));\n}\n")
print("%d códigos" % len(codigos))
