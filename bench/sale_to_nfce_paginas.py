#!/usr/bin/env python3
# Páginas gravadas em cada parte de uma venda, por tabela e índice.
#
# Lê a pasta que bench_sale_to_nfce --fotos PASTA deixa (o arquivo do banco
# copiado em cada divisa das partes e o mapa das tabelas e índices) e, para
# cada parte (fechamento, montagem com assinatura, gravação da resposta),
# conta as páginas que mudaram de uma foto para a seguinte pelo que cada uma
# guarda: dados de uma tabela, folha (ou nível) de um índice, página de
# ponteiros, raiz de índices, BLOB, ou as do próprio banco (cabeçalho,
# transações, inventário de páginas, geradores). Cada página que mudou numa
# parte foi gravada ao menos uma vez nela; o contador do bench conta também
# a mesma página gravada de novo.
#
# Uso: bench/sale_to_nfce_paginas.py PASTA
import collections
import os
import struct
import sys

FOTOS = ["0_antes", "1_fechada", "2_transmitindo", "3_gravada"]
PARTES = ["fechamento", "montagem e assinatura", "gravação da resposta"]

# Tipos de página do Firebird (ODS 12) que não dizem a tabela.
TIPOS = {1: "cabeçalho do banco", 2: "inventário de páginas", 3: "transações (TIP)", 8: "BLOB",
         9: "geradores", 10: "SCN"}


def le_mapa(pasta):
    tabelas, indices = {}, {}
    with open(os.path.join(pasta, "tabelas.tsv"), encoding="utf-8") as f:
        for linha in f:
            campos = linha.rstrip("\n").split("\t")
            if len(campos) != 4:
                continue
            tipo, tabela, indice, nome = campos[0], int(campos[1]), int(campos[2]), campos[3]
            if tipo == "R":
                tabelas[tabela] = nome
            elif tipo == "I":
                indices[(tabela, indice)] = nome
    return tabelas, indices


def descreve(pagina, tabelas, indices):
    tipo = pagina[0]
    tabela = lambda n: tabelas.get(n, "tabela %d" % n)
    if tipo == 5:  # dados: dpg_relation depois de pag e dpg_sequence
        return "dados " + tabela(struct.unpack_from("<H", pagina, 20)[0])
    if tipo == 7:  # índice: btr_relation, btr_length, btr_id, btr_level
        rel = struct.unpack_from("<H", pagina, 28)[0]
        ident, nivel = pagina[32], pagina[33]
        nome = indices.get((rel, ident), "índice %d" % ident)
        return "índice %s.%s%s" % (tabela(rel), nome, "" if nivel == 0 else " (nível %d)" % nivel)
    if tipo == 4:  # ponteiros: ppg_relation depois de ppg_sequence, ppg_next e ppg_count
        return "ponteiros " + tabela(struct.unpack_from("<H", pagina, 26)[0])
    if tipo == 6:  # raiz dos índices: irt_relation logo depois de pag
        return "raiz dos índices " + tabela(struct.unpack_from("<H", pagina, 16)[0])
    return TIPOS.get(tipo, "tipo %d" % tipo)


def main():
    if len(sys.argv) != 2:
        sys.exit("uso: sale_to_nfce_paginas.py PASTA (a de bench_sale_to_nfce --fotos PASTA)")
    pasta = sys.argv[1]
    tabelas, indices = le_mapa(pasta)
    fotos = []
    for nome in FOTOS:
        with open(os.path.join(pasta, nome), "rb") as f:
            fotos.append(f.read())
    # hdr_page_size, logo depois do cabeçalho comum de 16 bytes da página 0.
    tamanho = struct.unpack_from("<H", fotos[0], 16)[0]
    total = 0
    for parte, antes, depois in zip(PARTES, fotos, fotos[1:]):
        conta = collections.Counter()
        paginas = max(len(antes), len(depois)) // tamanho
        for p in range(paginas):
            a = antes[p * tamanho:(p + 1) * tamanho]
            d = depois[p * tamanho:(p + 1) * tamanho]
            if a != d:
                conta[descreve(d if len(d) == tamanho else a, tabelas, indices)] += 1
        soma = sum(conta.values())
        total += soma
        print("== %s: %d páginas" % (parte, soma))
        for chave, n in sorted(conta.items(), key=lambda kv: (-kv[1], kv[0])):
            print("%4d  %s" % (n, chave))
    print("== venda inteira: %d páginas" % total)


if __name__ == "__main__":
    main()
